#include "dureza/blood_block.hpp"

#include <algorithm>
#include <cmath>

#include "core/main_script.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

const GridBlock detached{};

constexpr float enteredY = -31;  // fully inside the kidney at or below this
constexpr float fadeSpan = 4;    // units above that over which a new block fades in
constexpr double pressedSeconds = 0.1;

// Where the overlay sits for each quarter turn, so the turned picture covers the block again.
constexpr engine::Vec2 quarterOffsets[4] = {{0, 0}, {0, 9}, {9, 9}, {9, 0}};

bool isBloodColor(int num) { return num >= 0 && num <= 3; }

void setAlpha(const Ref<engine::SpriteRenderer>& r, float alpha) {
    if (engine::SpriteRenderer* s = r.get()) s->color.a = alpha;
}

// Keeps the alpha: the fade-in owns it.
void setShade(engine::SpriteRenderer& r, float brightness) {
    r.color = {brightness, brightness, brightness, r.color.a};
}

void setScale(engine::GameObject& o, float s) {
    const engine::Vec3 old = o.localScale();
    o.setLocalScale({s, s, old.z});
}

}  // namespace

void bloodBlockScript::awake() {
    engine::GameObject& self = gameObject();
    std::string missing;
    auto note = [&](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };

    if (!spr) spr = self.getComponent<engine::SpriteRenderer>();
    if (!spr) note("its sprite");
    if (!surface)
        if (engine::GameObject* o = self.findChild("surface")) surface = o->getComponent<engine::SpriteRenderer>();
    if (!surface) note("\"surface\"");
    for (size_t d = 0; d < joints.size(); ++d) {
        const std::string name = "joint" + std::to_string(d);
        if (!joints[d])
            if (engine::GameObject* o = self.findChild(name)) joints[d] = o->getComponent<engine::SpriteRenderer>();
        if (!joints[d]) note("\"" + name + "\"");
    }
    if (!anim) anim = self.getComponent<engine::SpriteAnimator>();
    if (!anim) note("its animation player");
    if (!missing.empty())
        engine::logWarning("bloodBlockScript on '", self.path(), "': no ", missing, "; the block is drawn without them");
}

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

const std::string* bloodBlockScript::listSprite(const std::vector<std::string>& list, int index,
                                                const char* listName) {
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return &list[static_cast<size_t>(index)];
    if (reported_.insert(listName).second)
        engine::logError("bloodBlockScript: block ", id, ": ", listName, " has ", list.size(),
                         " entries, none for index ", index, "; that part is not drawn");
    return nullptr;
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

void bloodBlockScript::showLook() {
    mavikScript* m = mavik.get();
    if (!m) return;
    const GridBlock& b = model();
    if (!isBloodColor(b.num)) {
        // Ad and sleep blocks draw their own picture; their overlay is never shaded.
        if (surface) setShade(*surface.get(), 1);
        return;
    }
    if (spr) {
        const std::string* name = pressed ? listSprite(m->pushBlockSprites, b.num, "pushBlockSprites")
                                          : listSprite(m->blockSprites, b.num, "blockSprites");
        spr->setSprite(name ? *name : std::string());
    }
    // Higher levels darken the stain; a level-0 block keeps the shade it had.
    if (surface && b.level >= 1) setShade(*surface.get(), 1.0f - static_cast<float>(b.level - 1) / 12.0f);
}

void bloodBlockScript::surfaceRiset() {
    hibiNumber = engine::random().rangeInt(0, 4);
    toxinNumber = engine::random().rangeInt(0, 4);
    surfaceQuarter = engine::random().rangeInt(0, 4);
    if (!surface) return;
    engine::GameObject& o = surface->gameObject();
    o.setLocalRotation(-90.0f * static_cast<float>(surfaceQuarter));
    const engine::Vec2 offset = quarterOffsets[std::clamp(surfaceQuarter, 0, 3)];
    o.setLocalPosition({offset.x, offset.y, o.localPosition().z});
}

// Stains for the life a high level adds, nothing around full life of level 0, then
// cracks growing as the life runs out.
void bloodBlockScript::surfaceUpdate() {
    mavikScript* m = mavik.get();
    if (!m || !surface) return;
    const GridBlock& b = model();
    if (!isBloodColor(b.num)) return;  // the ad and sleep overlays are not ours to change
    double share = 1;
    if (b.maxLife > 0 && std::isfinite(b.life))
        share = static_cast<double>(b.life / b.maxLife);
    else if (reported_.insert("maxLife").second)
        engine::logError("bloodBlockScript: block ", id, " has the full life ", b.maxLife, "; drawn as unhurt");
    // Beyond 0..17 every value picks the same picture; the clamp keeps the rounding in range.
    const double scaled = std::clamp(share * static_cast<double>(b.level + 10), -1.0, 18.0);
    const int a = engine::roundToInt(scaled);
    const int hibi = std::clamp(hibiNumber, 0, 3), toxin = std::clamp(toxinNumber, 0, 3);
    const std::string* name = nullptr;
    if (a >= 11)
        name = listSprite(m->toxinSurfaceSprites, (17 - std::min(a, 17)) * 4 + toxin, "toxinSurfaceSprites");
    else if (a <= 8)
        name = listSprite(m->hibiSurfaceSprites, (8 - std::max(a, 0)) * 4 + hibi, "hibiSurfaceSprites");
    surface->setSprite(name ? *name : std::string());
}

void bloodBlockScript::jointsUpdate() {
    mavikScript* m = mavik.get();
    if (!m) return;
    const GridBlock& b = model();
    for (size_t d = 0; d < joints.size(); ++d) {
        const int shown = b.jointStatuses[d];
        engine::SpriteRenderer* joint = joints[d].get();
        if (shown == -1) {
            jointStatuses[d] = -1;
            if (joint) setScale(joint->gameObject(), 0);
            continue;
        }
        if (jointStatuses[d] == shown) continue;  // already showing that colour
        jointStatuses[d] = shown;
        if (!joint) continue;
        const std::string* name = pressed ? listSprite(m->pushJointSprites, shown, "pushJointSprites")
                                          : listSprite(m->jointSprites, shown, "jointSprites");
        joint->setSprite(name ? *name : std::string());
        setScale(joint->gameObject(), 1);
    }
}

void bloodBlockScript::frame() {
    const GridBlock& b = model();
    engine::GameObject& self = gameObject();
    // An exploding block stays drawn where it burst, though the model already gave it its new cell.
    if (!b.isExplotion) {
        const engine::Vec3 p = self.localPosition();
        // Drawn at whole units; the model keeps the exact height, so the fall keeps its fractions.
        self.setLocalPosition({cellX(b.column), static_cast<float>(engine::roundHalfEven(b.y)), p.z});
    }
    if (b.isFall && !wasFalling_ && spr) spr->sortingOrder = b.row + 5;
    wasFalling_ = b.isFall;

    // Fade-in from the entry line: nothing visible above -27, all of it from -31 down.
    const float alpha = b.y > enteredY ? std::clamp(1.0f - (b.y - enteredY) / fadeSpan, 0.0f, 1.0f) : 1.0f;
    setAlpha(spr, alpha);
    setAlpha(surface, alpha);
    for (const auto& joint : joints) setAlpha(joint, b.isExplotion ? 0.0f : alpha);
    jointsUpdate();
}

void bloodBlockScript::pressVisibleJoints(bool pushed) {
    mavikScript* m = mavik.get();
    if (!m) return;
    const int number = num();
    for (const auto& ref : joints) {
        engine::SpriteRenderer* joint = ref.get();
        if (!joint || !(joint->gameObject().localScale().x > 0.5f)) continue;
        const std::string* name = pushed ? listSprite(m->pushJointSprites, number, "pushJointSprites")
                                         : listSprite(m->jointSprites, number, "jointSprites");
        joint->setSprite(name ? *name : std::string());
    }
}

void bloodBlockScript::damageEffect() { startRoutine(_damageEffect(), "damageEffect"); }

Routine bloodBlockScript::_damageEffect() {
    pressed = true;
    showLook();
    pressVisibleJoints(true);
    surfaceUpdate();
    co_await engine::seconds(pressedSeconds);

    pressed = false;
    if (num() == IncomingQueue::adColor) co_return;
    // While it explodes the animation owns the block's sprite.
    if (!model().isExplotion) showLook();
    pressVisibleJoints(false);
}

void bloodBlockScript::onExploded(const BlockExplodedEvent& e) {
    lastExplosion = e;  // its particles still take the colour it burst with
    mavikScript* m = controller();
    if (!m) return;
    m->cleanToxin();
    toxinCreate(e.toxinParticles, true);
    startRoutine(addExp(e.money), "addExp");
    // The model already took the queue's front entry; this applies the sleep and 2030 rules and draws it.
    colorChange(num(), level());
    if (num() == IncomingQueue::adColor) adTime = 0;
    if (surface) surface->setSprite(std::string());
    if (anim) {
        anim->setEnabled(true);
        anim->playFromStart("explosion" + std::to_string(std::clamp(e.animation, 0, 2)));
    }
    for (const auto& joint : joints) setAlpha(joint, 0);
}

void bloodBlockScript::onRecreated() {
    if (anim) anim->setEnabled(false);
    showLook();
    setScale(gameObject(), 1);
    if (isBloodColor(num())) {
        surfaceRiset();
        surfaceUpdate();
    } else {
        adSetup();
    }
}

void bloodBlockScript::onPointerDown(engine::Vec2, int) {
    if (mavikScript* m = controller()) m->tap(id);
}

void bloodBlockScript::onPointerEnter(engine::Vec2, int) {
    if (mavikScript* m = controller()) m->slide(id);
}

}  // namespace dureza
