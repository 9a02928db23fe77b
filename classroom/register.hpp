#pragma once

namespace classroom {
// Makes the component types of the classroom scene known to scene data.
void registerComponents();

// The classroom is landscape: 256 x 144 units at four screen pixels to the unit.
inline constexpr const char* kSceneName = "classroom";
inline constexpr int kScreenWidth = 1024, kScreenHeight = 576;
}  // namespace classroom
