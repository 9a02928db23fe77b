/*
 * Lays down a blade of long grass when the mower's cutter touches it. The trigger accepts a blade
 * by object name and record, asks the mowing hour for the current row group and, on a match, marks
 * the blade dead and shows its cut state.
 */
#include "hours/morning/kusa_naga.hpp"

#include <string>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace hours {

void kusa_nagaScript::fields(engine::Fields& f) {
    f.add("kusaSprite", &kusa_nagaScript::kusaSprite).add("kusaAni", &kusa_nagaScript::kusaAni);
}

void car_cutScript::fields(engine::Fields& f) { f.add("script13", &car_cutScript::script13); }

// The interface is no component type, so a cast over the object's components finds it; the first
// match wins, and null means none.
const mowingHour* car_cutScript::hour() const {
    if (engine::GameObject* o = script13.get())
        for (const auto& c : o->components())
            if (const auto* h = dynamic_cast<const mowingHour*>(c.get())) return h;
    return nullptr;
}

void car_cutScript::onTriggerEnter(engine::Collider2D& other) {
    engine::GameObject& blade = other.gameObject();
    if (blade.name != "kusa_naga(Clone)") return;
    auto* record = blade.getComponent<kusa_nagaScript>();
    if (!record) return;
    const mowingHour* mowing = hour();
    if (!mowing) {
        engine::logError("car_cutScript on ", gameObject().path(), ": script13 is not the mowing hour; nothing is cut");
        return;
    }
    if (record->groupNum != mowing->groupNumber()) return;
    record->alive = false;
    if (engine::SpriteAnimator* a = record->kusaAni.get()) a->crossFade(std::to_string(record->num), 0);
    if (record->right) {
        // Mirrored and moved: a blade at x 20 ends at 31.
        blade.setLocalScale({-1, 1, 1});
        const engine::Vec3 p = blade.position();
        blade.setPosition({p.x + kFall, p.y, 0});
    }
}

}  // namespace hours
