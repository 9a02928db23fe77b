/*
 * Lets sprites, sorting groups and masks join the world's renderer when enabled and leave when
 * disabled, and resolves what a sprite needs for drawing. Sprite names are looked up on demand and
 * remembered until the name changes. A sprite also remembers the colour effect on its object; the
 * effect announces itself on enabling, so one added later is noticed. The colour effect itself is
 * plain arithmetic through hue, saturation and value.
 */
#include "engine/render/components.hpp"

#include <string_view>

#include "engine/log.hpp"
#include "engine/render/render_system.hpp"
#include "engine/world.hpp"

namespace engine {

void SpriteRenderer::fields(Fields& f) {
    f.add("spriteName", &SpriteRenderer::spriteName)
        .add("color", &SpriteRenderer::color)
        .add("sortingLayer", &SpriteRenderer::sortingLayer)
        .add("sortingOrder", &SpriteRenderer::sortingOrder)
        .add("flipX", &SpriteRenderer::flipX)
        .add("flipY", &SpriteRenderer::flipY)
        .add("maskInteraction", &SpriteRenderer::maskInteraction);
}

void SpriteRenderer::setSprite(const std::string& name) { spriteName = name; }

// The cache is keyed by name, so changing spriteName directly works as well as setSprite. The
// asset pointer is kept until the name changes, so the asset must stay where it is.
const SpriteAsset* SpriteRenderer::sprite() const {
    if (spriteName == cachedName_) return cached_;
    const SpriteLibrary* library = world().services().sprites;
    // Returns before the cache is touched, so a library that is set later still gets asked.
    if (spriteName.empty() || !library) return nullptr;
    // The miss is cached too, so a bad name is reported once, not every frame.
    cachedName_ = spriteName;
    cached_ = library->find(spriteName);
    if (!cached_) logError("sprite renderer on '", gameObject().path(), "': unknown sprite '", spriteName, "'");
    return cached_;
}

void SpriteRenderer::onEnable() {
    findEffect();
    if (RenderSystem* r = world().services().renderer) r->enlist(*this);
}

void SpriteRenderer::onDisable() { place_.leave(); }

void SpriteRenderer::findEffect() { effect_ = gameObject().getComponent<HsvEffect>(); }

HsvEffect* SpriteRenderer::effect() const {
    HsvEffect* e = effect_.get();
    // An empty reference means none was found, and the search isn't repeated on each call;
    // HsvEffect::onEnable starts it again through findEffect.
    if (!e && !effect_.empty()) {  // the one found is gone; another may be there
        effect_ = gameObject().getComponent<HsvEffect>();
        e = effect_.get();
    }
    // A disabled effect stays remembered, so enabling it again works at once.
    return e && e->enabled() ? e : nullptr;
}

MaskInteraction SpriteRenderer::mask() const {
    // Asked for every sprite every frame: the lengths tell most apart.
    const std::string_view m = maskInteraction;
    if (m.size() == 6 && m == "inside") return MaskInteraction::VisibleInsideMask;
    if (m.size() == 7 && m == "outside") return MaskInteraction::VisibleOutsideMask;
    return MaskInteraction::None;
}

void SortingGroup::fields(Fields& f) {
    f.add("sortingLayer", &SortingGroup::sortingLayer).add("sortingOrder", &SortingGroup::sortingOrder);
}

void SortingGroup::onEnable() {
    if (RenderSystem* r = world().services().renderer) r->enlist(*this);
}

void SortingGroup::onDisable() { place_.leave(); }

void SpriteMask::onEnable() {
    if (RenderSystem* r = world().services().renderer) r->enlist(*this);
}

void SpriteMask::onDisable() { place_.leave(); }

void SpriteMask::fields(Fields& f) {
    f.add("spriteName", &SpriteMask::spriteName).add("alphaCutoff", &SpriteMask::alphaCutoff);
}

void HsvEffect::fields(Fields& f) {
    f.add("hue", &HsvEffect::hue).add("saturation", &HsvEffect::saturation).add("brightness", &HsvEffect::brightness);
}

void HsvEffect::onEnable() {
    for (SpriteRenderer* r : gameObject().getComponents<SpriteRenderer>()) r->findEffect();
}

// Pure red with a shift of 120 gets h = 120, so hp = 2, chroma = 1 and x = 0; sector 2 then gives
// pure green. Alpha passes through.
Rgba applyHsv(Rgba c, float hueShift, float saturation, float brightness) {
    const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), delta = mx - mn;
    float h = 0;
    // Greys have no hue, and dividing by delta would fail; they keep h = 0 and s = 0.
    if (delta > 0) {
        if (mx == r)
            h = 60 * ((g - b) / delta);
        else if (mx == g)
            h = 60 * ((b - r) / delta + 2);
        else
            h = 60 * ((r - g) / delta + 4);
    }
    // The hue can be negative here, as for a red with more blue than green, so it is wrapped even
    // without a shift.
    h = repeat(h + hueShift, 360.0f);
    const float s = std::clamp((mx > 0 ? delta / mx : 0) * saturation, 0.0f, 1.0f);
    const float v = std::clamp(mx * brightness, 0.0f, 1.0f);

    // Back to RGB by the sector of the colour wheel.
    const float chroma = v * s, hp = h / 60.0f;
    const float x = chroma * (1 - std::fabs(std::fmod(hp, 2.0f) - 1)), m = v - chroma;
    float rgb[3] = {0, 0, 0};
    // The remainder maps a hue of exactly 360 back to sector 0.
    switch (static_cast<int>(hp) % 6) {
        case 0: rgb[0] = chroma, rgb[1] = x; break;
        case 1: rgb[0] = x, rgb[1] = chroma; break;
        case 2: rgb[1] = chroma, rgb[2] = x; break;
        case 3: rgb[1] = x, rgb[2] = chroma; break;
        case 4: rgb[0] = x, rgb[2] = chroma; break;
        default: rgb[0] = chroma, rgb[2] = x; break;
    }
    auto byte = [&](float ch) { return static_cast<uint8_t>(std::clamp(ch + m, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {byte(rgb[0]), byte(rgb[1]), byte(rgb[2]), c.a};
}

void registerRenderComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<SpriteRenderer>("spriteRenderer");
    r.add<SortingGroup>("sortingGroup");
    r.add<SpriteMask>("spriteMask");
    r.add<HsvEffect>("hsvEffect");
}

}  // namespace engine
