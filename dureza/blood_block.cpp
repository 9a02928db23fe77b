#include "dureza/blood_block.hpp"

#include "core/main_script.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {
const GridBlock detached{};
}  // namespace

void bloodBlockScript::awake() {}

mavikScript* bloodBlockScript::controller() {
    if (!mavik)
        if (engine::GameObject* o = world().findWithTag("Mavik")) mavik = o->getComponent<mavikScript>();
    if (!mavik) engine::logError("bloodBlockScript: no mavikScript on an object tagged \"Mavik\"; block ", id, " is idle");
    return mavik.get();
}

const GridBlock& bloodBlockScript::model() const {
    if (mavikScript* m = mavik.get()) return m->grid().block(id);
    return detached;
}

// During the cold sleep every block is its own sleep block, whatever it is given;
// after the wake-up every level is 0.
void bloodBlockScript::colorChange(int number, int lvl) {
    if (mavikScript* m = controller()) {
        if (const core::mainScript* c = m->core()) {
            if (c->isSleep) number = 5 + id;
            if (c->over2030) lvl = 0;
        }
        m->grid().setNumber(id, number, lvl);
    }
    showLook();
}
void bloodBlockScript::showLook() {}
void bloodBlockScript::surfaceRiset() {}
void bloodBlockScript::surfaceUpdate() {}
void bloodBlockScript::jointsUpdate() {}
void bloodBlockScript::frame() {}
void bloodBlockScript::damageEffect() {}
Routine bloodBlockScript::_damageEffect() { co_return; }
void bloodBlockScript::onExploded(const BlockExplodedEvent&) {}
void bloodBlockScript::onRecreated() {}

void bloodBlockScript::onPointerDown(engine::Vec2, int) {
    if (mavikScript* m = controller()) m->tap(id);
}

void bloodBlockScript::onPointerEnter(engine::Vec2, int) {
    if (mavikScript* m = controller()) m->slide(id);
}

}  // namespace dureza
