/*
 * Builds a step marker such as "tank 3 cow 1" and hands it to the story trace, doing no string
 * work while tracing is off.
 */
#include "hours/morning/steps.hpp"

#include "engine/trace.hpp"
#include "story/story_common.hpp"

namespace hours {

void markStep(const engine::Component& scene, std::string_view form, std::string_view step, std::string_view detail) {
    if (!engine::trace().enabled()) return;
    std::string marker = std::string(form) + " " + std::string(step);
    if (!detail.empty()) marker += " " + std::string(detail);
    story::mark(scene, marker);
}

}  // namespace hours
