#pragma once
// A farm animal for scene-bench fixtures: one-pixel sprite, its player starting "idle",
// and its script pointing at that player.
#include <string>

namespace hours {

inline std::string animal(const std::string& name, const std::string& type, const std::string& controller,
                          const std::string& player) {
    return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
        {"type": "spriteAnimator", "fields": {"controller": ")" + controller + R"(", "startState": "idle"}},
        {"type": ")" + type + R"(", "fields": {")" + player + R"(": ")" + name + R"("}}]})";
}

}  // namespace hours
