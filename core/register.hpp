#pragma once

namespace core {
// Makes the game core's component types known to scene data.
void registerComponents();
}  // namespace core
