#pragma once
// Everything a world needs to be seen, heard and touched, headless or in a
// window: one place that builds the services and hangs them on the world.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/device.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

class World;
class RenderSystem;
class UiSystem;
class AudioSystem;
class Input;
class Physics2D;

struct PlatformOptions {
    bool headless = true;  // no sound device
    std::filesystem::path dataDir = "data";
    int screenWidth = 288;  // portrait, 4 screen pixels to the unit
    int screenHeight = 512;
    std::string language;  // overrides the system's when set
    bool draw = true;      // off: frames draw only when asked for (see RenderSystem::setDrawing)
};

class Platform {
public:
    Platform(World& world, const PlatformOptions& options);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    World& world;
    Screen screen;
    SpriteLibrary sprites;
    AnimationLibrary animations;
    DeviceInfo device;
    std::unique_ptr<RenderSystem> renderer;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<Input> input;
    std::unique_ptr<Physics2D> physics;
    std::unique_ptr<AnimationSystem> animation;
};

// Makes the engine's own component types known to scene data.
void registerEngineComponents();

}  // namespace engine
