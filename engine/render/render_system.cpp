/*
 * Draws the world once per frame into a small framebuffer with one pixel per world unit, then
 * enlarges it by a whole factor to the screen. A frame gathers sorting groups, then masks and
 * sprites, sorts the sprites, marks mask coverage, and blends the sprites back to front. Camera
 * filters and letterbox bars follow on the small frame; the UI pass and the after-render callbacks
 * get the enlarged picture. The point conversions rebuild the same view from the camera, so they
 * agree with what a frame drawn now would show.
 */
#include "engine/render/render_system.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <tuple>
#include <unordered_map>

#include "engine/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

// Where the camera looks this frame: whole screen pixels per unit, the
// framebuffer size and the world position of its bottom-left corner.
struct View {
    int scale = 1, width = 0, height = 0;
    Vec2 origin;
};

View viewOf(const Camera2D* camera, const Screen& screen) {
    View v;
    const int sw = std::max(1, screen.width()), sh = std::max(1, screen.height());
    Vec2 centre;
    if (camera) {
        const double perUnit = std::floor(sh / (2.0 * camera->orthographicSize));
        // A height of 1080 and size 64 give floor(1080 / 128) = 8. The cap handles a size of 0,
        // whose quotient is infinite; a negative size falls back to 1.
        v.scale = perUnit >= 1 ? static_cast<int>(std::min<double>(perUnit, sh)) : 1;
        const Vec3 p = camera->gameObject().position();
        // Whole units, so the pixel art lands on whole framebuffer pixels.
        centre = {std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)};
    }
    // Rounded up so the enlarged frame covers the screen: 1366 at scale 6 gives 228 columns, or
    // 1368 pixels, and the last 2 are cut.
    v.width = (sw + v.scale - 1) / v.scale;
    v.height = (sh + v.scale - 1) / v.scale;
    // Integer halves keep the origin on whole units even for odd sizes.
    v.origin = {centre.x - static_cast<float>(v.width / 2), centre.y - static_cast<float>(v.height / 2)};
    return v;
}

// NaN and out-of-range values land on the bounds.
int clampToInt(float f, int lo, int hi) {
    if (!(f > static_cast<float>(lo))) return lo;
    return f < static_cast<float>(hi) ? static_cast<int>(f) : hi;
}

// Calls plot(frame index, texel index) for every framebuffer pixel whose centre
// falls on a texel of the sprite placed by m (sprite-local units: pixels from the pivot).
template <class Plot>
void rasterize(const SpriteAsset& s, const Affine2& m, const View& v, Plot&& plot) {
    // A sprite squashed flat covers no area, and its matrix has no inverse.
    if (m.determinant() == 0) return;
    const int w = s.width(), h = s.height();
    const float left = -s.pivot.x, bottom = -s.pivot.y, right = left + w, top = bottom + h;
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (Vec2 c : {Vec2{left, bottom}, Vec2{right, bottom}, Vec2{left, top}, Vec2{right, top}}) {
        const Vec3 p = m.apply({c.x, c.y, 0});
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Pixel (fx, fy) has its centre at world (origin.x + fx + 0.5, origin.y + height - fy - 0.5).
    const float topY = v.origin.y + static_cast<float>(v.height) - 0.5f;
    // Keeps the columns whose centres lie within the box. With the origin at 0, minX = 2.2 gives
    // ceil(1.7) = 2 and maxX = 5.2 gives floor(4.7) + 1 = 5: columns 2 to 4.
    const int x0 = clampToInt(std::ceil(minX - v.origin.x - 0.5f), 0, v.width);
    const int x1 = clampToInt(std::floor(maxX - v.origin.x - 0.5f) + 1, 0, v.width);
    const int y0 = clampToInt(std::ceil(topY - maxY), 0, v.height);
    const int y1 = clampToInt(std::floor(topY - minY) + 1, 0, v.height);
    if (x0 >= x1 || y0 >= y1) return;

    // Going from frame pixel back to texel fills each covered pixel once; going forward would
    // leave holes when enlarged.
    const Affine2 inv = m.inverse();
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (inv.b == 0 && inv.c == 0 && (inv.a == 1 || inv.a == -1)) {
        // Unrotated at unit width (mirrored or not), the usual case: one texel per
        // pixel along a row, so columns step by whole numbers.
        const int step = inv.a > 0 ? 1 : -1;
        const float u0 = inv.a * (v.origin.x + static_cast<float>(x0) + 0.5f) + inv.tx + s.pivot.x;
        const int col0 = static_cast<int>(std::floor(u0));  // texel column at x0
        // Frame columns whose texel column lies in [0, w).
        const int first = x0 + std::max(0, step > 0 ? -col0 : col0 - (w - 1));
        const int last = std::min(x1, x0 + (step > 0 ? w - col0 : col0 + 1));
        for (int fy = y0; fy < y1; ++fy) {
            const float wy = topY - static_cast<float>(fy);
            const float t = inv.d * wy + inv.ty + s.pivot.y;
            if (!(t >= 0 && t < fh)) continue;
            // t counts up from the bottom while texel rows are stored from the top, hence h - 1 -
            // t.
            const int texelRow = (h - 1 - static_cast<int>(t)) * w, rowStart = fy * v.width;
            for (int fx = first, col = col0 + step * (first - x0); fx < last; ++fx, col += step)
                plot(rowStart + fx, texelRow + col);
        }
        return;
    }
    for (int fy = y0; fy < y1; ++fy) {
        const float wx = v.origin.x + static_cast<float>(x0) + 0.5f, wy = topY - static_cast<float>(fy);
        // Texel coordinates from the bottom-left corner; one step right in the frame moves by (a, b).
        const float u0 = inv.a * wx + inv.c * wy + inv.tx + s.pivot.x;
        const float v0 = inv.b * wx + inv.d * wy + inv.ty + s.pivot.y;
        const int rowStart = fy * v.width;
        for (int fx = x0; fx < x1; ++fx) {
            // Multiplied from the row's start rather than added up, so rounding errors don't pile
            // up along the row.
            const float i = static_cast<float>(fx - x0);
            const float u = u0 + inv.a * i, t = v0 + inv.b * i;
            if (u >= 0 && u < fw && t >= 0 && t < fh)
                plot(rowStart + fx, (h - 1 - static_cast<int>(t)) * w + static_cast<int>(u));
        }
    }
}

uint8_t channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

// Straight alpha over what is there; an opaque destination stays opaque.
void blend(Rgba& d, Rgba s) {
    if (s.a == 255) {
        d = s;
        return;
    }
    // 127 rounds the division: 200 at alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
    const int a = s.a, ia = 255 - a;
    d.r = static_cast<uint8_t>((s.r * a + d.r * ia + 127) / 255);
    d.g = static_cast<uint8_t>((s.g * a + d.g * ia + 127) / 255);
    d.b = static_cast<uint8_t>((s.b * a + d.b * ia + 127) / 255);
    d.a = static_cast<uint8_t>(a + (d.a * ia + 127) / 255);
}

// The unit keys place a whole group among the others; the remaining keys order sprites inside it.
struct DrawItem {
    // The unit sorted against the others: the nearest sorting group, or the sprite alone.
    int unitLayer, unitOrder;
    float unitZ;
    int unitIndex;
    // Its place inside the unit.
    int layer, order;
    float z;
    int index, component;
    const SpriteRenderer* renderer;
    const SpriteAsset* sprite;
    Affine2 toWorld;
};

// unitIndex comes before the inner keys so that two groups with equal layer, order and z don't
// interleave. Object and component index end the list: no two sprites tie, and the order is the
// same each frame although std::sort isn't stable.
bool drawsBefore(const DrawItem& a, const DrawItem& b) {
    // Farther (larger z) first: negated so every key sorts ascending.
    return std::tie(a.unitLayer, a.unitOrder, b.unitZ, a.unitIndex, a.layer, a.order, b.z, a.index, a.component) <
           std::tie(b.unitLayer, b.unitOrder, a.unitZ, b.unitIndex, b.layer, b.order, a.z, b.index, b.component);
}

}  // namespace

RenderSystem::RenderSystem(World& world, SpriteLibrary& sprites, Screen& screen)
    : world_(world), sprites_(sprites), screen_info_(screen) {
    Services& s = world_.services();
    s.renderer = this;
    if (!s.sprites) s.sprites = &sprites_;
    if (!s.screen) s.screen = &screen_info_;
    hook_ = world_.addFrameHook(FramePhase::Draw, [this] { render(); });
}

RenderSystem::~RenderSystem() {
    // The hook captured this, so it must not outlive the object.
    world_.removeFrameHook(hook_);
    // Another RenderSystem may have taken the slot since; its entry is left alone.
    if (world_.services().renderer == this) world_.services().renderer = nullptr;
}

void RenderSystem::setSortingLayers(std::vector<std::string> names) {
    // sortingLayerIndex falls back on "Default", so it must exist. {"Back", "Front"} becomes
    // {"Default", "Back", "Front"}, with "Default" drawn first.
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    layers_ = std::move(names);
}

int RenderSystem::sortingLayerIndex(const std::string& name) const {
    auto it = std::find(layers_.begin(), layers_.end(), name);
    if (it != layers_.end()) return static_cast<int>(it - layers_.begin());
    static std::set<std::string> reported;
    if (reported.insert(name).second) logError("unknown sorting layer '", name, "'; drawn in \"Default\"");
    return static_cast<int>(std::find(layers_.begin(), layers_.end(), "Default") - layers_.begin());
}

// The first enabled camera in world order wins; null when there is none.
Camera2D* RenderSystem::mainCamera() const {
    for (const auto& o : world_.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (!c->destroyed() && c->enabled())
                if (auto* cam = dynamic_cast<Camera2D*>(c.get())) return cam;
    }
    return nullptr;
}

// Screen y runs down from the top, world y up. With scale 8, origin (-120, -67) and height 135,
// screen (0, 0) is world (-120, 68).
Vec2 RenderSystem::screenToWorld(Vec2 p) const {
    const View v = viewOf(mainCamera(), screen_info_);
    const float s = static_cast<float>(v.scale);
    return {v.origin.x + p.x / s, v.origin.y + static_cast<float>(v.height) - p.y / s};
}

Vec2 RenderSystem::worldToScreen(Vec2 w) const {
    const View v = viewOf(mainCamera(), screen_info_);
    const float s = static_cast<float>(v.scale);
    return {(w.x - v.origin.x) * s, (v.origin.y + static_cast<float>(v.height) - w.y) * s};
}

void RenderSystem::render() {
    Camera2D* camera = mainCamera();
    const View v = viewOf(camera, screen_info_);
    scale_ = v.scale;
    viewOrigin_ = v.origin;
    if (frame_.width != v.width || frame_.height != v.height) frame_ = Image(v.width, v.height);
    // Without a camera the frame stays black, but scaling and the UI still run.
    frame_.fill(camera ? toRgba(camera->background) : Rgba{0, 0, 0, 255});

    if (camera) {
        // Gather what draws, and the sorting groups by object.
        std::vector<DrawItem> items;
        std::vector<std::pair<const SpriteMask*, const SpriteAsset*>> masks;
        std::unordered_map<const GameObject*, std::pair<const SortingGroup*, int>> groups;
        const auto& objects = world_.objects();
        // Groups get a pass of their own, so finding an ancestor's group doesn't depend on the
        // order of objects.
        for (size_t i = 0; i < objects.size(); ++i) {
            const GameObject& o = *objects[i];
            if (o.destroyed() || !o.activeInHierarchy()) continue;
            for (const auto& c : o.components())
                if (auto* g = dynamic_cast<const SortingGroup*>(c.get()); g && !g->destroyed() && g->enabled()) {
                    // The first enabled group on an object counts; the break skips others.
                    groups.emplace(&o, std::pair{g, static_cast<int>(i)});
                    break;
                }
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            const GameObject& o = *objects[i];
            if (o.destroyed() || !o.activeInHierarchy()) continue;
            const auto& comps = o.components();
            for (size_t k = 0; k < comps.size(); ++k) {
                const Component* c = comps[k].get();
                if (c->destroyed() || !c->enabled()) continue;
                // Masks aren't sorted: they add up to one coverage map, whatever their order.
                if (auto* m = dynamic_cast<const SpriteMask*>(c)) {
                    if (const SpriteAsset* a = sprites_.find(m->spriteName)) {
                        masks.emplace_back(m, a);
                    } else {
                        static std::set<std::string> reported;
                        if (reported.insert(m->spriteName).second)
                            logError("sprite mask on '", o.path(), "': unknown sprite '", m->spriteName, "'");
                    }
                    continue;
                }
                auto* r = dynamic_cast<const SpriteRenderer*>(c);
                const SpriteAsset* sprite = r ? r->sprite() : nullptr;
                if (!sprite) continue;
                DrawItem d{};
                d.renderer = r;
                d.sprite = sprite;
                d.toWorld = o.localToWorld();
                d.layer = sortingLayerIndex(r->sortingLayer);
                d.order = r->sortingOrder;
                d.z = d.toWorld.tz;
                d.index = static_cast<int>(i);
                d.component = static_cast<int>(k);
                d.unitLayer = d.layer, d.unitOrder = d.order, d.unitZ = d.z, d.unitIndex = d.index;
                // The walk starts at the sprite's own object and stops at the nearest group, so
                // groups further up have no say.
                for (const GameObject* p = &o; p; p = p->parent())
                    if (auto it = groups.find(p); it != groups.end()) {
                        d.unitLayer = sortingLayerIndex(it->second.first->sortingLayer);
                        d.unitOrder = it->second.first->sortingOrder;
                        d.unitZ = p->position().z;
                        d.unitIndex = it->second.second;
                        break;
                    }
                items.push_back(d);
            }
        }
        std::sort(items.begin(), items.end(), drawsBefore);

        std::vector<uint8_t> coverage;
        if (!masks.empty()) {
            coverage.assign(frame_.pixels.size(), 0);
            for (auto [m, a] : masks) {
                const Rgba* texels = a->pixels.pixels.data();
                // A cutoff of 0.2 becomes 51, and the alpha must exceed it: 52 covers, 51 doesn't.
                const float cutoff = m->alphaCutoff * 255.0f;
                rasterize(*a, m->gameObject().localToWorld(), v, [&](int fi, int ti) {
                    if (static_cast<float>(texels[ti].a) > cutoff) coverage[static_cast<size_t>(fi)] = 1;
                });
            }
        }

        // Kept outside the loop so its memory is reused from sprite to sprite.
        std::vector<Rgba> shaded;
        Rgba* frame = frame_.pixels.data();
        for (const DrawItem& d : items) {
            const SpriteRenderer& r = *d.renderer;
            const SpriteAsset& a = *d.sprite;
            int maskMode = 0;  // 1: only where covered, 2: only where not
            switch (r.mask()) {
                case MaskInteraction::VisibleInsideMask: maskMode = 1; break;
                // Empty coverage means no masks: "outside" sprites then draw everywhere, and
                // "inside" ones are skipped below.
                case MaskInteraction::VisibleOutsideMask: maskMode = coverage.empty() ? 0 : 2; break;
                case MaskInteraction::None: break;
            }
            if (maskMode == 1 && coverage.empty()) continue;

            // Nearest sampling: a pixel's colour depends on its texel alone, so tint and
            // colour effect are worked out once per texel rather than per frame pixel.
            const Rgba* texels = a.pixels.pixels.data();
            const HsvEffect* hsv = r.gameObject().getComponent<HsvEffect>();
            if (hsv && !hsv->enabled()) hsv = nullptr;
            const Color& tint = r.color;
            if (hsv || tint != Color{}) {
                shaded.resize(a.pixels.pixels.size());
                // Pixel art has few colours: each distinct texel colour is worked out once.
                struct Memo {
                    Rgba in, out;
                    bool used = false;
                };
                // Each colour hashes to one of 64 slots. Colours sharing a slot overwrite each
                // other, which costs a recalculation but can't give a wrong colour, because the
                // stored input is compared.
                std::array<Memo, 64> memo{};
                for (size_t t = 0; t < shaded.size(); ++t) {
                    const Rgba p = texels[t];
                    const uint32_t key = (uint32_t(p.r) * 73856093u) ^ (uint32_t(p.g) * 19349663u) ^
                                         (uint32_t(p.b) * 83492791u) ^ (uint32_t(p.a) * 2654435761u);
                    Memo& e = memo[(key >> 7) & 63u];
                    if (e.used && e.in == p) {
                        shaded[t] = e.out;
                        continue;
                    }
                    Rgba q{channel(p.r * tint.r), channel(p.g * tint.g), channel(p.b * tint.b), channel(p.a * tint.a)};
                    // The effect works on the tinted colour; fully transparent texels skip it.
                    if (hsv && q.a) q = applyHsv(q, hsv->hue, hsv->saturation, hsv->brightness);
                    shaded[t] = q;
                    e = {p, q, true};
                }
                texels = shaded.data();
            }

            Affine2 m = d.toWorld;
            // Negating the x axis and leaving the translation mirrors the sprite about its pivot,
            // not its middle.
            if (r.flipX) m.a = -m.a, m.b = -m.b;
            if (r.flipY) m.c = -m.c, m.d = -m.d;
            const uint8_t* cov = coverage.data();
            rasterize(a, m, v, [&](int fi, int ti) {
                const Rgba t = texels[ti];
                if (t.a == 0) return;
                // Mode 1 drops uncovered pixels, mode 2 drops covered ones.
                if (maskMode && (cov[fi] != 0) != (maskMode == 1)) return;
                blend(frame[fi], t);
            });
        }

        // Each filter works on the result of the one before. The bars come afterwards, so filters
        // don't touch them.
        for (const auto& c : camera->gameObject().components())
            if (auto* f = dynamic_cast<CameraFilter*>(c.get()); f && !f->destroyed() && f->enabled())
                world_.guarded(*f, "camera filter", [&] { f->apply(frame_, world_.time().time); });

        const float amount = std::clamp(camera->letterboxAmount, 0.0f, 0.5f);
        // At amount 0.5 a height of 135 gives 67.5, rounded to 68; the two bars overlap by a row
        // and leave no gap.
        const int bar = std::clamp(static_cast<int>(std::lround(amount * v.height)), 0, v.height);
        if (bar > 0) {
            const Rgba lb = toRgba(camera->letterboxColor);
            std::fill(frame_.pixels.begin(), frame_.pixels.begin() + bar * v.width, lb);
            std::fill(frame_.pixels.end() - bar * v.width, frame_.pixels.end(), lb);
        }
    }

    // Whole-number nearest scaling; the frame's surplus at the right and bottom is cut.
    const int sw = std::max(1, screen_info_.width()), sh = std::max(1, screen_info_.height()), s = v.scale;
    if (screen_.width != sw || screen_.height != sh) screen_ = Image(sw, sh);
    // viewOf rounded the frame size up, so the source row and column stay inside the frame until
    // the screen is full.
    for (int fy = 0; fy * s < sh; ++fy) {
        Rgba* row = &screen_.at(0, fy * s);
        const Rgba* src = &frame_.at(0, fy);
        for (int x = 0, fx = 0; x < sw; ++fx)
            for (const int end = std::min(sw, x + s); x < end; ++x) row[x] = src[fx];
        for (int y = fy * s + 1; y < std::min(sh, (fy + 1) * s); ++y)
            std::memcpy(&screen_.at(0, y), row, sizeof(Rgba) * static_cast<size_t>(sw));
    }

    // The UI draws at full screen resolution, and the callbacks after it see the picture with the
    // UI included.
    if (uiPass) uiPass(screen_);
    for (const auto& f : afterRender) f(screen_);
}

}  // namespace engine
