#include "engine/tween.hpp"

#include "engine/world.hpp"

namespace engine {
struct TweenManager::Tween {};
TweenManager::TweenManager(World& world) : world_(world) {}
TweenManager::~TweenManager() = default;
void TweenManager::step() {}
}  // namespace engine
