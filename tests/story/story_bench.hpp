#pragma once
// The test bench of the story's scenes: the story's own scene parts with
// placeholder pictures, the shipped animation states and clip lengths, and a
// small room around them with the props the dreams borrow.
#include <nlohmann/json.hpp>

#include "tests/support/scene_harness.hpp"

namespace story_test {

core::HarnessOptions options();
nlohmann::json room();
nlohmann::json benchScene();

}  // namespace story_test
