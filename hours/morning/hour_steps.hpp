#pragma once
// The step markers the hour scenes leave in the trace: "<routine> <step>", then
// " <detail>" when given (the cow being milked, the bundle carried), so tests and
// the reset sweep find every step.
#include <string>
#include <string_view>

#include "engine/game_object.hpp"
#include "engine/trace.hpp"

namespace hours {

inline void stepMarker(const engine::GameObject& scene, std::string_view routine, std::string_view step,
                       std::string_view detail = {}) {
    if (!engine::trace().enabled()) return;  // an idle trace builds no names
    std::string marker;
    marker.reserve(routine.size() + step.size() + detail.size() + 2);
    marker.append(routine).append(" ").append(step);
    if (!detail.empty()) marker.append(" ").append(detail);
    engine::trace().step(scene.path(), marker);
}

inline void stepMarker(const engine::GameObject& scene, std::string_view routine, int step,
                       std::string_view detail = {}) {
    if (!engine::trace().enabled()) return;
    stepMarker(scene, routine, std::to_string(step), detail);
}

}  // namespace hours
