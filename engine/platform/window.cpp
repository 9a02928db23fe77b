/*
 * Connects SDL to the engine in both directions. Each frame, pollEvents drains SDL's queue into
 * the Screen, World and Input, and present uploads a finished image and draws it over the whole
 * window. Size changes travel two ways: a window resize goes into the Screen through setSize,
 * while an orientation request comes back through the Screen's onResizeRequest callback. The
 * Screen is held by plain pointer, so it must outlive the window.
 */
#include "engine/platform/window.hpp"

#include <SDL2/SDL.h>

#include <map>

#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/world.hpp"

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    Screen* screen = nullptr;
    std::map<SDL_FingerID, int> fingers;  // touch ids to our finger numbers (the mouse is 0)
    int nextFinger = 1;

    // Goes from the innermost object outwards: a texture belongs to its renderer and a renderer to
    // its window. The null checks matter because this also runs when open gives up halfway.
    ~Impl() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // A touch keeps its number from down to up. A new id takes the next number, starting at 1, so
    // no touch is mistaken for the mouse.
    int fingerOf(SDL_FingerID id) {
        auto it = fingers.find(id);
        if (it != fingers.end()) return it->second;
        return fingers[id] = nextFinger++;
    }
};

std::unique_ptr<Window> Window::open(const std::string& title, Screen& screen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("no window: ", SDL_GetError());
        return nullptr;
    }
    // The mouse stands in for one finger; touches stay touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // With both translations off, one press arrives either as a mouse event or as a touch event,
    // not as both.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::make_unique<Impl>();
    Impl& m = *w->impl_;
    m.screen = &screen;
    m.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen.width(),
                                screen.height(), SDL_WINDOW_RESIZABLE);
    if (!m.window) {
        logError("no window: ", SDL_GetError());
        return nullptr;
    }
    m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_PRESENTVSYNC);
    // Falls back to software drawing when no renderer with vertical sync can be made.
    if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.renderer) {
        logError("no renderer for the window: ", SDL_GetError());
        return nullptr;
    }
    // The callback holds the raw window handle, so it must not outlive the window. The size event
    // that follows only calls setSize, which does not call back here, so no loop arises.
    screen.onResizeRequest = [win = m.window](int width, int height) { SDL_SetWindowSize(win, width, height); };
    return w;
}

Window::~Window() {
    // This body runs before impl_ is destroyed, so the callback is gone before the window handle
    // it uses.
    if (impl_ && impl_->screen) impl_->screen->onResizeRequest = nullptr;
}

bool Window::pollEvents(World& world, Input* input) {
    Impl& m = *impl_;
    bool open = true;
    SDL_Event e;
    // The queue is emptied even after a quit event, so the events behind it are still handed on.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: open = false; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    m.screen->setSize(e.window.data1, e.window.data2);
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    world.setApplicationPaused(true);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    world.setApplicationPaused(false);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (input && e.button.button == SDL_BUTTON_LEFT)
                    input->pointerDown(0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (input && e.button.button == SDL_BUTTON_LEFT)
                    input->pointerUp(0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (input) input->pointerMove(0, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (!input) break;
                // SDL gives touch positions as fractions of the window, while mouse positions are
                // already in pixels. A touch at x 0.5 on a screen 288 wide lands at 144.
                const Vec2 at{e.tfinger.x * static_cast<float>(m.screen->width()),
                              e.tfinger.y * static_cast<float>(m.screen->height())};
                const int finger = m.fingerOf(e.tfinger.fingerId);
                if (e.type == SDL_FINGERDOWN) input->pointerDown(finger, at);
                if (e.type == SDL_FINGERMOTION) input->pointerMove(finger, at);
                if (e.type == SDL_FINGERUP) {
                    input->pointerUp(finger, at);
                    // Forgotten only after pointerUp has used the number; if SDL reuses the id,
                    // the next touch counts as a new finger.
                    m.fingers.erase(e.tfinger.fingerId);
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // A held key makes SDL repeat its down event; only the first one is passed on.
                if (input && !e.key.repeat) {
                    if (auto k = keyFromSdl(e.key.keysym.sym)) {
                        if (e.type == SDL_KEYDOWN) input->keyDown(*k);
                        else input->keyUp(*k);
                    }
                }
                break;
            default: break;
        }
    }
    return open;
}

void Window::warn(const std::string& title, const std::string& message) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), message.c_str(), impl_->window) != 0)
        logWarning("window: cannot show \"", message, "\": ", SDL_GetError());
}

void Window::present(const Image& screen) {
    Impl& m = *impl_;
    if (screen.width <= 0 || screen.height <= 0) return;
    // The texture is kept between frames and made again only when the image size changes. If that
    // fails it stays null, so the next call tries again.
    if (!m.texture || m.texW != screen.width || m.texH != screen.height) {
        if (m.texture) SDL_DestroyTexture(m.texture);
        m.texture = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, screen.width,
                                      screen.height);
        m.texW = screen.width;
        m.texH = screen.height;
        if (!m.texture) {
            logError("cannot make the window's picture: ", SDL_GetError());
            return;
        }
    }
    // The last argument is the length of a row in bytes, at four bytes per pixel: 1152 for a width
    // of 288.
    SDL_UpdateTexture(m.texture, nullptr, screen.pixels.data(), screen.width * 4);
    SDL_RenderClear(m.renderer);
    // The two null rectangles stretch the whole image over the whole window.
    SDL_RenderCopy(m.renderer, m.texture, nullptr, nullptr);
    SDL_RenderPresent(m.renderer);
}

}  // namespace engine
