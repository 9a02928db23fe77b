#pragma once
// What the morning hours' scripts share: each numbered step of a routine leaves
// a marker in the trace, named by the routine and the step, so the tests find it.
#include <string>
#include <string_view>

#include "engine/component.hpp"

namespace hours {

// "<form> <step>", and " <detail>" when given (the cow, the bundle), on the scene's object.
void markStep(const engine::Component& scene, std::string_view form, std::string_view step,
              std::string_view detail = {});
inline void markStep(const engine::Component& scene, std::string_view form, int step, std::string_view detail = {}) {
    markStep(scene, form, std::to_string(step), detail);
}

}  // namespace hours
