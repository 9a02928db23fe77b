#pragma once
// The UI layer over the world, at screen resolution: canvases, rectangles
// placed by anchor, images, texts (SDL2_ttf, GNU Unifont), buttons with hit
// tests and panel groups whose alpha multiplies everything below them.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/fields.hpp"
#include "engine/render/image.hpp"
#include "engine/render/roster.hpp"

namespace engine {

class World;
class UiSystem;
struct SpriteAsset;

// Root of a UI tree; drawn in sortingOrder, higher on top.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    // Reference height in screen pixels at which sizes are given; the canvas scales
    // everything by screen height / referenceHeight (0: no scaling).
    float referenceHeight = 0;
    static void fields(Fields& f);
    // The UI draws it while enabled on an active object.
    void onEnable() override;
    void onDisable() override;

private:
    friend class UiSystem;
    RosterPlace<Canvas> place_;
};

// Placement inside the parent rectangle (the screen for a canvas):
// anchor (0..1, 0..1 from bottom-left), position offset and size in canvas units, pivot 0..1.
class UiRect : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    static void fields(Fields& f);
    // The rectangle on screen, in screen pixels (top-left origin): x, y, w, h.
    struct Box {
        float x = 0, y = 0, w = 0, h = 0;
        bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    };
    Box screenBox() const;
};

// Where a scripted move places an element: a UI rect's offset when the object has
// one, else its local position.
Vec2 uiLocalPosition(const GameObject& o);
void setUiLocalPosition(GameObject& o, Vec2 position);

class PanelGroup : public Component {
public:
    float alpha = 1;
    bool blocksRaycasts = true;
    static void fields(Fields& f);
};

class UiImage : public Component {
public:
    std::string spriteName;  // empty: a plain rectangle of colour
    Color color;
    bool raycastTarget = true;
    // A decoded picture set by code (a downloaded one); drawn in place of the sprite.
    std::shared_ptr<const Image> picture;
    static void fields(Fields& f);

private:
    friend class UiSystem;
    // The sprite as last looked up, until the name or the library changes.
    std::string foundName_;
    const void* foundIn_ = nullptr;
    const SpriteAsset* found_ = nullptr;
};

class UiText : public Component {
public:
    std::string text;
    int fontSize = 16;  // canvas units
    Color color;
    std::string alignment = "center";  // "left", "center", "right"
    static void fields(Fields& f);

private:
    friend class UiSystem;
    // The text as last rendered, kept until the text, font or size changes.
    struct Line {
        Image glyphs;  // white, the colour multiplies it
    };
    struct Rendered {
        std::string text;
        const void* font = nullptr;
        int skip = 0, height = 0;
        std::vector<Line> lines;
    };
    Rendered rendered_;
};

class UiButton : public Component {
public:
    bool interactable = true;
    std::function<void()> onClick;  // set by code
    // Message sent to `target` on click when set in data (method by name).
    Ref<GameObject> target;
    std::string method;
    static void fields(Fields& f);
    void click();
};

// One picture the UI put on the screen in the last frame.
struct UiDraw {
    UiRect::Box box;           // an image's rectangle, or a text line's placement (x, y, w, h)
    const Image* pixels;       // a sprite's or a text line's; null for a plain rectangle
    Color color;               // multiplies the pixels
    float alpha;               // the panel groups' alpha above it
    bool text;                 // pixels drawn one to one at (x, y) rather than stretched over the box
};

class UiSystem {
public:
    explicit UiSystem(World& world);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;
    void draw(Image& screen);  // every active canvas, in order
    // The top-most active UI element under the screen pixel that takes pointer hits, or null.
    GameObject* hitTest(float x, float y) const;

    void enlist(Canvas& canvas);
    // The last frame's pictures in drawing order (the yardstick benchmark redraws them).
    const std::vector<UiDraw>& lastDraws() const { return draws_; }

    // The UI components of one object, found once and again only when its components change.
    struct Node {
        size_t count = 0;
        uint64_t last = 0;  // the serial of its last component
        uint64_t seen = 0;
        Ref<UiRect> rect;
        Ref<Canvas> canvas;
        Ref<PanelGroup> group;
        Ref<UiImage> image;
        Ref<UiText> text;
        Ref<UiButton> button;
    };
    const Node& nodeOf(const GameObject& o) const;

private:
    void drawImage(Image& screen, UiImage& image, const UiRect::Box& box, float alpha);
    void drawText(Image& screen, UiText& text, const UiRect::Box& box, float alpha, float pixelsPerUnit);
    // The active canvases in drawing order; the nodes of objects long gone are let go.
    const std::vector<Canvas*>& sortedCanvases() const;

    World& world_;
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
    std::set<std::string> missingSprites_;  // warned once each
    Roster<Canvas> canvases_;
    mutable std::unordered_map<uint64_t, Node> nodes_;  // by object serial
    mutable uint64_t visits_ = 0;
    mutable std::vector<Canvas*> order_;
    std::vector<UiDraw> draws_;
    std::vector<int> columns_;
    struct UiTexel {
        float r, g, b, a;
        Rgba out;  // when opaque
    };
    std::vector<UiTexel> texels_;
};

void registerUiComponents();

}  // namespace engine
