#pragma once
// The UI layer over the world, at screen resolution: canvases, rectangles
// placed by anchor, images, texts (SDL2_ttf, GNU Unifont), buttons with hit
// tests and panel groups whose alpha multiplies everything below them.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/fields.hpp"
#include "engine/render/image.hpp"

namespace engine {

class World;

// Root of a UI tree; drawn in sortingOrder, higher on top.
class Canvas : public Component {
public:
    int sortingOrder = 0;
    // Reference height in screen pixels at which sizes are given; the canvas scales
    // everything by screen height / referenceHeight (0: no scaling).
    float referenceHeight = 0;
    static void fields(Fields& f);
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
};

class UiText : public Component {
public:
    std::string text;
    int fontSize = 16;  // canvas units
    Color color;
    std::string alignment = "center";  // "left", "center", "right"
    static void fields(Fields& f);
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

class UiSystem {
public:
    explicit UiSystem(World& world);
    ~UiSystem();
    void draw(Image& screen);  // every active canvas, in order
    // The top-most active UI element under the screen pixel that takes pointer hits, or null.
    GameObject* hitTest(float x, float y) const;

private:
    void drawImage(Image& screen, const UiImage& image, const UiRect::Box& box, float alpha);
    void drawText(Image& screen, const UiText& text, const UiRect::Box& box, float alpha, float pixelsPerUnit);

    World& world_;
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
    std::set<std::string> missingSprites_;  // warned once each
};

void registerUiComponents();

}  // namespace engine
