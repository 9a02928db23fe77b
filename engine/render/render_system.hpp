#pragma once
// Draws the world with our own software renderer: sprites at one pixel per
// unit into a framebuffer the size of the camera's view, camera filters and
// letterbox, then scaled by a whole number (nearest) onto the screen image,
// and the UI over that at screen resolution. Headless draws the same pixels.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/image.hpp"
#include "engine/render/roster.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

class World;
class Camera2D;
class CameraFilter;
class SpriteRenderer;
class SpriteMask;
class SortingGroup;

// One sprite as the last frame drew it.
struct SpriteDraw {
    // The unit sorted against the others: the nearest sorting group, or the sprite alone.
    int unitLayer, unitOrder;
    float unitZ;
    uint64_t unitIndex;
    // Its place inside the unit (creation order breaks ties).
    int layer, order;
    float z;
    uint64_t index, component;
    SpriteRenderer* renderer;
    const SpriteAsset* sprite;
    const Rgba* texels;  // after tint and colour effect
    Affine2 toWorld;     // flips included
    int maskMode;        // 0 everywhere, 1 only inside a mask, 2 only outside
};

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

    // What draws: components join when enabled on an active object and leave when disabled.
    void enlist(SpriteRenderer& r);
    void enlist(SpriteMask& m);
    void enlist(SortingGroup& g);
    void enlist(Camera2D& c);
    void enlist(CameraFilter& f);

    // The last frame's sprites, back to front (the yardstick benchmark redraws them).
    const std::vector<SpriteDraw>& lastDraws() const { return items_; }

private:
    int layerOf(SpriteRenderer& r) const;
    const Rgba* shadedTexels(SpriteRenderer& r, const SpriteAsset& a) const;
    void gatherGroups();
    void drawSprites(Camera2D& camera);

    World& world_;
    SpriteLibrary& sprites_;
    Screen& screen_info_;
    std::vector<std::string> layers_{"Default"};
    uint64_t layersVersion_ = 0;  // unique across renderers, so a sprite's cached index knows whose it is
    Image frame_, screen_;
    int scale_ = 1;
    Vec2 viewOrigin_;  // world position of the frame's bottom-left corner
    int hook_ = 0;
    bool drawing_ = true, frameRequested_ = false;
    uint64_t lastDrawnFrame_ = 0;

    Roster<SpriteRenderer> renderers_;
    Roster<SpriteMask> masks_;
    Roster<SortingGroup> groups_;
    Roster<Camera2D> cameras_;
    Roster<CameraFilter> filters_;
    // This frame's work, kept to spare the allocations.
    std::vector<SpriteDraw> items_;
    // Last frame's drawing order, so a still scene needs no sort.
    std::vector<SpriteRenderer*> order_, idle_;
    uint64_t orderVersion_ = ~uint64_t(0);
    struct Group {
        const GameObject* object;
        uint64_t serial;
        int layer, order;
        float z;
    };
    std::vector<Group> groupList_;
    std::vector<CameraFilter*> running_;
    std::vector<uint8_t> coverage_;
};

}  // namespace engine
