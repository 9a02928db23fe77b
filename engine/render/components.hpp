#pragma once
// What the world is drawn from: sprites, their sorting, masks and colour effects.
#include <string>

#include <vector>

#include "engine/fields.hpp"
#include "engine/render/roster.hpp"
#include "engine/render/sprite.hpp"
#include "engine/tween.hpp"

namespace engine {

enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

class HsvEffect;
class RenderSystem;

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

    // The renderer draws it while enabled on an active object.
    void onEnable() override;
    void onDisable() override;
    // The colour effect on its object, when one is there and enabled.
    HsvEffect* effect() const;
    void findEffect();  // an effect came or went on the object

private:
    friend class RenderSystem;
    mutable const SpriteAsset* cached_ = nullptr;
    mutable std::string cachedName_;
    mutable Ref<HsvEffect> effect_;
    RosterPlace<SpriteRenderer> place_;
    // The sprite's texels after tint and effect, redone only when one of them changes.
    struct Shaded {
        const SpriteAsset* sprite = nullptr;
        Color tint;
        bool effect = false;
        float hue = 0, saturation = 1, brightness = 1;
        std::vector<Rgba> texels;
    };
    Shaded shaded_;
    // The sorting layer's index, looked up again only when the name or the layers change.
    std::string layerName_;
    int layerIndex_ = 0;
    uint64_t layersVersion_ = 0;
};

// Draws a figure made of several sprites as one, at its own layer and order.
class SortingGroup : public Component {
public:
    std::string sortingLayer = "Default";
    int sortingOrder = 0;
    static void fields(Fields& f);
    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderSystem;
    RosterPlace<SortingGroup> place_;
};

// Sprites with mask interaction "inside" draw only where an active mask covers
// the pixel, "outside" only where none does.
class SpriteMask : public Component {
public:
    std::string spriteName;
    float alphaCutoff = 0.2f;
    static void fields(Fields& f);
    void onEnable() override;
    void onDisable() override;

private:
    friend class RenderSystem;
    RosterPlace<SpriteMask> place_;
};

// Hue shift in degrees, saturation and brightness as factors (1 = unchanged),
// on the sprite of the same object. May be added at run time.
class HsvEffect : public Component {
public:
    float hue = 0;
    float saturation = 1;
    float brightness = 1;
    static void fields(Fields& f);
    void onEnable() override;  // tells the sprites of its object
};

// Applies an HSV effect to one colour (what the renderer does per pixel).
Rgba applyHsv(Rgba c, float hueShift, float saturation, float brightness);

void registerRenderComponents();

}  // namespace engine
