#pragma once
// What the two end rolls share: typing and erasing a line by 16-bit units
// (cut only between whole characters), the line's hold, and keeping the text
// group where the room's floor is on screen.
#include <string>

#include "engine/ui/ui.hpp"
#include "story/story_common.hpp"

namespace story {

struct RollLine {
    std::string text;  // as shown: every "¥" removed
    float hold = 0;
};
// A line marked "¥" holds `marked`, any other `plain`.
RollLine rollLine(const std::string& raw, float plain, float marked = 3);

// Types text into t over duration: after k x duration / n the first k units show.
Routine typeText(engine::World& world, Ref<engine::UiText> t, std::string text, float duration);
// Erases t from its end over duration.
Routine eraseText(engine::World& world, Ref<engine::UiText> t, float duration);
// Every frame while canvas is shown, the group sits where world y 182 is on screen.
Routine pinTextGroup(engine::World& world, Obj canvas, Obj group);

}  // namespace story
