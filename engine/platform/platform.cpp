/*
 * Builds the engine's systems in dependency order, wires them to each other and publishes them as
 * plain pointers in the world's services. The Platform keeps ownership, so its destructor clears
 * those pointers before destroying what they point to. The world must outlive it, since the
 * destructor still uses the world.
 */
#include "engine/platform/platform.hpp"

#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"

namespace engine {

void registerEngineComponents() {
    registerRenderComponents();
    registerCameraComponents();
    registerAnimationComponents();
    registerAudioComponents();
    registerPhysicsComponents();
    registerUiComponents();
}

Platform::Platform(World& w, const PlatformOptions& o) : world(w), screen(o.screenWidth, o.screenHeight) {
    registerEngineComponents();
    // An empty option leaves the system's language in force.
    if (!o.language.empty()) device.setLanguageOverride(o.language);
    sprites.loadDirectory(o.dataDir / "sprites");
    animations.loadDirectory(o.dataDir / "animations");
    renderer = std::make_unique<RenderSystem>(w, sprites, screen);
    renderer->setDrawing(o.draw);
    ui = std::make_unique<UiSystem>(w);
    // The renderer gets a raw pointer to the UI, and so does the input's hit test below; neither
    // keeps the UI alive.
    renderer->uiPass = [u = ui.get()](Image& s) { u->draw(s); };
    audio = std::make_unique<AudioSystem>(w, makeAudioBackend(o.headless), o.dataDir);
    audio->loadManifest();
    input = std::make_unique<Input>(w);
    input->uiHitTest = [u = ui.get()](float x, float y) { return u->hitTest(x, y); };
    physics = std::make_unique<Physics2D>(w);
    animation = std::make_unique<AnimationSystem>(w);

    auto& s = w.services();
    s.sprites = &sprites;
    s.animations = &animations;
    s.renderer = renderer.get();
    s.screen = &screen;
    s.audio = audio.get();
    s.input = input.get();
    s.physics = physics.get();
    s.device = &device;
}

Platform::~Platform() {
    // Cleared first, so nothing that runs during the teardown finds a pointer to a destroyed
    // system.
    auto& s = world.services();
    s.sprites = nullptr;
    s.animations = nullptr;
    s.renderer = nullptr;
    s.screen = nullptr;
    s.audio = nullptr;
    s.input = nullptr;
    s.physics = nullptr;
    s.device = nullptr;
    // Systems go before the world's objects would notice: their hooks come off first.
    animation.reset();
    physics.reset();
    input.reset();
    audio.reset();
    renderer.reset();
    // Last, because the renderer and the input held callbacks with raw pointers to it.
    ui.reset();
}

}  // namespace engine
