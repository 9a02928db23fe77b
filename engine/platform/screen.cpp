/*
 * Keeps the size and landscape side that orientation() is worked out from; a request that needs a
 * turn swaps the size first, then tells the listener.
 */
#include "engine/platform/screen.hpp"

#include <utility>

namespace engine {

void Screen::setSize(int width, int height) {
    if (width > 0) width_ = width;
    if (height > 0) height_ = height;
}

void Screen::requestOrientation(Orientation o) {
    const bool wantPortrait = o == Orientation::Portrait;
    if (o == Orientation::LandscapeRight) landscapeRight_ = true;
    if (o == Orientation::LandscapeLeft) landscapeRight_ = false;
    const bool isPortrait = width_ < height_;
    // Asking for portrait at 512 x 288 gives 288 x 512.
    if (o != Orientation::Unknown && wantPortrait != isPortrait) {
        std::swap(width_, height_);
        if (onResizeRequest) onResizeRequest(width_, height_);
    }
}

}  // namespace engine
