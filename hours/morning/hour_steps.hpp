#pragma once
// The step markers the hour scenes leave in the trace: "<routine> <step>", with
// an optional suffix such as "tank 1", so tests and the reset sweep find each step.
#include <string>

#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace hours {

inline void stepMarker(const engine::GameObject& scene, const std::string& routine, const std::string& step,
                       const std::string& suffix = {}) {
    if (!engine::trace().enabled()) return;
    std::string marker = routine + " " + step;
    if (!suffix.empty()) marker += " " + suffix;
    engine::trace().step(scene.path(), marker);
}

}  // namespace hours
