#pragma once
// What the world is drawn from: sprites, their sorting, masks and colour effects.
#include <string>

#include "engine/fields.hpp"
#include "engine/render/sprite.hpp"
#include "engine/tween.hpp"

namespace engine {

enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class SpriteRenderer : public Component, public ColorHolder {
public:
    std::string spriteName;  // looked up in the world's sprite library
    Color color;             // multiplies the sprite's pixels; alpha fades it
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    bool flipX = false, flipY = false;
    std::string maskInteraction = "none";  // "none", "inside", "outside"
    static void fields(Fields& f);

    // Sprite swap; an unknown name is logged once and draws nothing.
    void setSprite(const std::string& name);
    const SpriteAsset* sprite() const;  // resolved lazily against the library
    MaskInteraction mask() const;

    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }

private:
    mutable const SpriteAsset* cached_ = nullptr;
    mutable std::string cachedName_;
};

// Draws a figure made of several sprites as one, at its own layer and order.
class SortingGroup : public Component {
public:
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    static void fields(Fields& f);
};

// Sprites with mask interaction "inside" draw only where an active mask covers
// the pixel, "outside" only where none does.
class SpriteMask : public Component {
public:
    std::string spriteName;
    float alphaCutoff = 0.2f;
    static void fields(Fields& f);
};

// Hue shift in degrees, saturation and brightness as factors (1 = unchanged),
// on the sprite of the same object. May be added at run time.
class HsvEffect : public Component {
public:
    float hue = 0;
    float saturation = 1;
    float brightness = 1;
    static void fields(Fields& f);
};

// Applies an HSV effect to one colour (what the renderer does per pixel).
Rgba applyHsv(Rgba c, float hueShift, float saturation, float brightness);

void registerRenderComponents();

}  // namespace engine
