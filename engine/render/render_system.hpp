#pragma once
// Draws the world with our own software renderer: sprites at one pixel per
// unit into a framebuffer the size of the camera's view, camera filters and
// letterbox, then scaled by a whole number (nearest) onto the screen image,
// and the UI over that at screen resolution. Headless draws the same pixels.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/screen.hpp"
#include "engine/render/image.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

class World;
class Camera2D;

class RenderSystem {
public:
    RenderSystem(World& world, SpriteLibrary& sprites, Screen& screen);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Back to front; unknown layer names sort as "Default" (logged once).
    void setSortingLayers(std::vector<std::string> names);
    int sortingLayerIndex(const std::string& name) const;

    void render();  // the world's draw phase calls this (when drawing)
    // Whether the draw phase draws. Off (headless runs without a picture), a frame is
    // drawn only when asked for with requestFrame; everything else in the frame runs as drawn.
    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    void requestFrame() { frameRequested_ = true; }  // the next draw phase draws, drawing or not
    uint64_t lastDrawnFrame() const { return lastDrawnFrame_; }  // the world's frame count then; 0: never
    const Image& frame() const { return frame_; }    // world pixels after filters and letterbox
    const Image& screen() const { return screen_; }  // what the player sees
    int pixelScale() const { return scale_; }        // screen pixels per world unit

    Camera2D* mainCamera() const;
    Vec2 screenToWorld(Vec2 screenPixel) const;  // screen pixel (top-left origin) to world units
    Vec2 worldToScreen(Vec2 world) const;

    // The UI layer draws itself over the screen image here.
    std::function<void(Image& screen)> uiPass;
    // Called once the frame is drawn (screenshots).
    std::vector<std::function<void(const Image& screen)>> afterRender;

    SpriteLibrary& sprites() { return sprites_; }

private:
    World& world_;
    SpriteLibrary& sprites_;
    Screen& screen_info_;
    std::vector<std::string> layers_{"Default"};
    Image frame_, screen_;
    int scale_ = 1;
    Vec2 viewOrigin_;  // world position of the frame's bottom-left corner
    int hook_ = 0;
    bool drawing_ = true, frameRequested_ = false;
    uint64_t lastDrawnFrame_ = 0;
};

}  // namespace engine
