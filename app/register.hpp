#pragma once

namespace farm {
// Every subsystem's component types, so the game's scene data can name them.
void registerGameComponents();
}  // namespace farm
