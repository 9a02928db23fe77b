#include "dureza/blood_block.hpp"

#include "dureza/mavik_script.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"

namespace dureza {

void bloodBlockScript::fields(engine::Fields& f) { f.add("id", &bloodBlockScript::id); }

void bloodBlockScript::onPointerDown(engine::Vec2, int) {
    if (!mavik)
        if (engine::GameObject* o = world().findWithTag("Mavik")) mavik = o->getComponent<mavikScript>();
    if (!mavik) {
        engine::logError("bloodBlockScript: no mavikScript on an object tagged \"Mavik\"; the press on block ", id,
                         " is lost");
        return;
    }
    mavik->tap(id);
}

}  // namespace dureza
