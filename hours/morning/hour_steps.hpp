#pragma once
// The step markers of the morning hours: "<routine> <step>" (plus a suffix
// such as the cow being milked) in the trace, so tests find every step.
#include <string>

#include "core/camera_target.hpp"
#include "engine/game_object.hpp"
#include "engine/trace.hpp"

namespace hours {

inline void stepMarker(const engine::GameObject& scene, const std::string& routine, int step,
                       const std::string& suffix = {}) {
    if (!engine::trace().enabled()) return;  // an idle trace builds no names
    engine::trace().step(scene.path(), routine + " " + std::to_string(step) + suffix);
}

// Moves the camera target's offset from what it follows (at once for 0 s).
inline void cameraOffset(const engine::Ref<engine::GameObject>& target, float x, float y, float duration) {
    if (engine::GameObject* t = target.get())
        if (auto* follow = t->getComponent<core::cameraTargetScript>()) follow->move(x, y, duration);
}

}  // namespace hours
