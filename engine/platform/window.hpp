#pragma once
// The desktop window (SDL2): shows the screen image scaled 1:1 to the window,
// turns window, mouse, touch and key events into the engine's.
#include <memory>
#include <string>

#include "engine/render/image.hpp"

namespace engine {

class World;
class Screen;
class Input;

class Window {
public:
    // Opens a resizable window of the screen's size; null (logged) when no display is there.
    static std::unique_ptr<Window> open(const std::string& title, Screen& screen);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands this frame's events on; returns false once the window was closed.
    bool pollEvents(World& world, Input* input);
    void present(const Image& screen);
    // A message the player must see once (a warning box over the window until dismissed).
    void warn(const std::string& title, const std::string& message);

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
