#pragma once

namespace story {
// Makes the component types of the night, the dreams and the story arc known to scene data.
void registerComponents();
}  // namespace story
