#pragma once
// The screen as the game sees it: size in screen pixels and orientation.
// On the desktop the window's aspect decides: taller than wide is portrait.
#include <functional>

namespace engine {

enum class Orientation { Unknown = 0, Portrait = 1, LandscapeLeft = 3, LandscapeRight = 4 };

class Screen {
public:
    Screen(int width = 288, int height = 512) : width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }
    void setSize(int width, int height);  // the window was resized (or a test turns the device)
    Orientation orientation() const {
        return width_ < height_ ? Orientation::Portrait
                                : (landscapeRight_ ? Orientation::LandscapeRight : Orientation::LandscapeLeft);
    }
    void setLandscapeRight(bool right) { landscapeRight_ = right; }
    // Asks for an orientation: the window turns (width and height swap when needed).
    void requestOrientation(Orientation o);
    // The window backend listens, to resize itself.
    std::function<void(int width, int height)> onResizeRequest;

private:
    int width_, height_;
    bool landscapeRight_ = false;
};

}  // namespace engine
