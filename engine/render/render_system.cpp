#include "engine/render/render_system.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <tuple>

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
        v.scale = perUnit >= 1 ? static_cast<int>(std::min<double>(perUnit, sh)) : 1;
        const Vec3 p = camera->gameObject().position();
        // Whole units, so the pixel art lands on whole framebuffer pixels.
        centre = {std::floor(p.x + 0.5f), std::floor(p.y + 0.5f)};
    }
    v.width = (sw + v.scale - 1) / v.scale;
    v.height = (sh + v.scale - 1) / v.scale;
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
    const int x0 = clampToInt(std::ceil(minX - v.origin.x - 0.5f), 0, v.width);
    const int x1 = clampToInt(std::floor(maxX - v.origin.x - 0.5f) + 1, 0, v.width);
    const int y0 = clampToInt(std::ceil(topY - maxY), 0, v.height);
    const int y1 = clampToInt(std::floor(topY - minY) + 1, 0, v.height);
    if (x0 >= x1 || y0 >= y1) return;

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
    const int a = s.a, ia = 255 - a;
    d.r = static_cast<uint8_t>((s.r * a + d.r * ia + 127) / 255);
    d.g = static_cast<uint8_t>((s.g * a + d.g * ia + 127) / 255);
    d.b = static_cast<uint8_t>((s.b * a + d.b * ia + 127) / 255);
    d.a = static_cast<uint8_t>(a + (d.a * ia + 127) / 255);
}

bool drawsBefore(const SpriteDraw& a, const SpriteDraw& b) {
    // Farther (larger z) first: negated so every key sorts ascending.
    return std::tie(a.unitLayer, a.unitOrder, b.unitZ, a.unitIndex, a.layer, a.order, b.z, a.index, a.component) <
           std::tie(b.unitLayer, b.unitOrder, a.unitZ, b.unitIndex, b.layer, b.order, a.z, b.index, b.component);
}

// Layer lists of every renderer are numbered apart.
uint64_t nextLayersVersion() {
    static uint64_t version = 0;
    return ++version;
}

// The first by creation, as a walk over the world would meet it.
template <class T>
bool createdBefore(const T* a, const T* b) {
    const uint64_t ao = a->gameObject().serial(), bo = b->gameObject().serial();
    return ao != bo ? ao < bo : a->serial() < b->serial();
}

}  // namespace

RenderSystem::RenderSystem(World& world, SpriteLibrary& sprites, Screen& screen)
    : world_(world), sprites_(sprites), screen_info_(screen), layersVersion_(nextLayersVersion()) {
    Services& s = world_.services();
    s.renderer = this;
    if (!s.sprites) s.sprites = &sprites_;
    if (!s.screen) s.screen = &screen_info_;
    hook_ = world_.addFrameHook(FramePhase::Draw, [this] {
        if (!drawing_ && !frameRequested_) return;
        frameRequested_ = false;
        render();
    });
    // What was enabled before there was a renderer; from now on components enlist themselves.
    for (const auto& o : world_.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* r = dynamic_cast<SpriteRenderer*>(c.get())) enlist(*r);
            if (auto* m = dynamic_cast<SpriteMask*>(c.get())) enlist(*m);
            if (auto* g = dynamic_cast<SortingGroup*>(c.get())) enlist(*g);
            if (auto* cam = dynamic_cast<Camera2D*>(c.get())) enlist(*cam);
            if (auto* f = dynamic_cast<CameraFilter*>(c.get())) enlist(*f);
        }
    }
}

RenderSystem::~RenderSystem() {
    world_.removeFrameHook(hook_);
    if (world_.services().renderer == this) world_.services().renderer = nullptr;
}

void RenderSystem::enlist(SpriteRenderer& r) { renderers_.add(r, r.place_); }
void RenderSystem::enlist(SpriteMask& m) { masks_.add(m, m.place_); }
void RenderSystem::enlist(SortingGroup& g) { groups_.add(g, g.place_); }
void RenderSystem::enlist(Camera2D& c) { cameras_.add(c, c.place_); }
void RenderSystem::enlist(CameraFilter& f) { filters_.add(f, f.place_); }

void RenderSystem::setSortingLayers(std::vector<std::string> names) {
    if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
    layers_ = std::move(names);
    layersVersion_ = nextLayersVersion();
}

int RenderSystem::sortingLayerIndex(const std::string& name) const {
    auto it = std::find(layers_.begin(), layers_.end(), name);
    if (it != layers_.end()) return static_cast<int>(it - layers_.begin());
    static std::set<std::string> reported;
    if (reported.insert(name).second) logError("unknown sorting layer '", name, "'; drawn in \"Default\"");
    return static_cast<int>(std::find(layers_.begin(), layers_.end(), "Default") - layers_.begin());
}

int RenderSystem::layerOf(SpriteRenderer& r) const {
    if (r.layersVersion_ != layersVersion_ || r.layerName_ != r.sortingLayer) {
        r.layerIndex_ = sortingLayerIndex(r.sortingLayer);
        r.layerName_ = r.sortingLayer;
        r.layersVersion_ = layersVersion_;
    }
    return r.layerIndex_;
}

Camera2D* RenderSystem::mainCamera() const {
    Camera2D* best = nullptr;
    for (Camera2D* c : cameras_.items())
        if (c->isActiveAndEnabled() && (!best || createdBefore(c, best))) best = c;
    return best;
}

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

// Nearest sampling: a pixel's colour depends on its texel alone, so tint and colour
// effect are worked out once per texel, and kept until the sprite, tint or effect change.
const Rgba* RenderSystem::shadedTexels(SpriteRenderer& r, const SpriteAsset& a) const {
    const HsvEffect* hsv = r.effect();
    const Color& tint = r.color;
    if (!hsv && tint == Color{}) return a.pixels.pixels.data();
    SpriteRenderer::Shaded& k = r.shaded_;
    const bool same = k.sprite == &a && k.tint == tint && k.effect == (hsv != nullptr) &&
                      (!hsv || (k.hue == hsv->hue && k.saturation == hsv->saturation && k.brightness == hsv->brightness));
    if (same) return k.texels.data();
    k.sprite = &a;
    k.tint = tint;
    k.effect = hsv != nullptr;
    if (hsv) k.hue = hsv->hue, k.saturation = hsv->saturation, k.brightness = hsv->brightness;
    const Rgba* texels = a.pixels.pixels.data();
    k.texels.resize(a.pixels.pixels.size());
    // Pixel art has few colours: each distinct texel colour is worked out once.
    struct Memo {
        Rgba in, out;
        bool used = false;
    };
    std::array<Memo, 64> memo{};
    for (size_t t = 0; t < k.texels.size(); ++t) {
        const Rgba p = texels[t];
        const uint32_t key = (uint32_t(p.r) * 73856093u) ^ (uint32_t(p.g) * 19349663u) ^
                             (uint32_t(p.b) * 83492791u) ^ (uint32_t(p.a) * 2654435761u);
        Memo& e = memo[(key >> 7) & 63u];
        if (e.used && e.in == p) {
            k.texels[t] = e.out;
            continue;
        }
        Rgba q{channel(p.r * tint.r), channel(p.g * tint.g), channel(p.b * tint.b), channel(p.a * tint.a)};
        if (hsv && q.a) q = applyHsv(q, hsv->hue, hsv->saturation, hsv->brightness);
        k.texels[t] = q;
        e = {p, q, true};
    }
    return k.texels.data();
}

void RenderSystem::gatherGroups() {
    groupList_.clear();
    for (SortingGroup* g : groups_.items()) {
        if (!g->isActiveAndEnabled()) continue;
        const GameObject& o = g->gameObject();
        auto same = std::find_if(groupList_.begin(), groupList_.end(), [&](const Group& e) { return e.object == &o; });
        if (same != groupList_.end()) {
            if (same->serial < g->serial()) continue;  // the object's first group counts
            groupList_.erase(same);
        }
        // Kept by the group's serial in `serial` only while choosing; the unit sorts by its object's.
        groupList_.push_back({&o, g->serial(), sortingLayerIndex(g->sortingLayer), g->sortingOrder, o.position().z});
    }
}

void RenderSystem::drawSprites(Camera2D& camera) {
    const View v = viewOf(&camera, screen_info_);
    gatherGroups();

    // In last frame's order: a scene that did not change its order needs no sort.
    if (renderers_.version() != orderVersion_) {
        order_ = renderers_.items();
        orderVersion_ = renderers_.version();
    }
    idle_.clear();
    for (SpriteRenderer* r : order_) {
        const SpriteAsset* sprite = r->isActiveAndEnabled() ? r->sprite() : nullptr;
        if (!sprite) {
            idle_.push_back(r);
            continue;
        }
        const GameObject& o = r->gameObject();
        SpriteDraw& d = items_.emplace_back();
        d.renderer = r;
        d.sprite = sprite;
        d.texels = nullptr;
        d.toWorld = o.localToWorld();
        d.layer = layerOf(*r);
        d.order = r->sortingOrder;
        d.z = d.toWorld.tz;
        d.index = o.serial();
        d.component = r->serial();
        d.unitLayer = d.layer, d.unitOrder = d.order, d.unitZ = d.z, d.unitIndex = d.index;
        d.maskMode = 0;
        if (groupList_.empty()) continue;
        for (const GameObject* p = &o; p; p = p->parent()) {
            auto g = std::find_if(groupList_.begin(), groupList_.end(), [&](const Group& e) { return e.object == p; });
            if (g == groupList_.end()) continue;
            d.unitLayer = g->layer;
            d.unitOrder = g->order;
            d.unitZ = g->z;
            d.unitIndex = p->serial();
            break;
        }
    }
    if (!std::is_sorted(items_.begin(), items_.end(), drawsBefore)) {
        std::sort(items_.begin(), items_.end(), drawsBefore);
        order_.clear();
        for (const SpriteDraw& d : items_) order_.push_back(d.renderer);
        order_.insert(order_.end(), idle_.begin(), idle_.end());
    }

    coverage_.clear();
    for (SpriteMask* m : masks_.items()) {
        if (!m->isActiveAndEnabled()) continue;
        const SpriteAsset* a = sprites_.find(m->spriteName);
        if (!a) {
            static std::set<std::string> reported;
            if (reported.insert(m->spriteName).second)
                logError("sprite mask on '", m->gameObject().path(), "': unknown sprite '", m->spriteName, "'");
            continue;
        }
        if (coverage_.empty()) coverage_.assign(frame_.pixels.size(), 0);
        const Rgba* texels = a->pixels.pixels.data();
        const float cutoff = m->alphaCutoff * 255.0f;
        rasterize(*a, m->gameObject().localToWorld(), v, [&](int fi, int ti) {
            if (static_cast<float>(texels[ti].a) > cutoff) coverage_[static_cast<size_t>(fi)] = 1;
        });
    }

    Rgba* frame = frame_.pixels.data();
    const uint8_t* cov = coverage_.data();
    for (SpriteDraw& d : items_) {
        SpriteRenderer& r = *d.renderer;
        const SpriteAsset& a = *d.sprite;
        switch (r.mask()) {
            case MaskInteraction::VisibleInsideMask: d.maskMode = 1; break;
            case MaskInteraction::VisibleOutsideMask: d.maskMode = coverage_.empty() ? 0 : 2; break;
            case MaskInteraction::None: break;
        }
        if (r.flipX) d.toWorld.a = -d.toWorld.a, d.toWorld.b = -d.toWorld.b;
        if (r.flipY) d.toWorld.c = -d.toWorld.c, d.toWorld.d = -d.toWorld.d;
        if (d.maskMode == 1 && coverage_.empty()) continue;
        const Rgba* texels = d.texels = shadedTexels(r, a);
        const int maskMode = d.maskMode;
        rasterize(a, d.toWorld, v, [&](int fi, int ti) {
            const Rgba t = texels[ti];
            if (t.a == 0) return;
            if (maskMode && (cov[fi] != 0) != (maskMode == 1)) return;
            if (t.a == 255)
                frame[fi] = t;
            else
                blend(frame[fi], t);
        });
    }

    // Filters in component order; one may switch another off as it runs.
    running_.clear();
    for (CameraFilter* f : filters_.items())
        if (&f->gameObject() == &camera.gameObject() && f->isActiveAndEnabled()) running_.push_back(f);
    std::sort(running_.begin(), running_.end(), [](const CameraFilter* a, const CameraFilter* b) { return a->serial() < b->serial(); });
    for (CameraFilter* f : running_) {
        if (!f->isActiveAndEnabled()) continue;
        world_.guarded(*f, "camera filter", [&] { f->apply(frame_, world_.time().time); });
    }

    const float amount = std::clamp(camera.letterboxAmount, 0.0f, 0.5f);
    const int bar = std::clamp(static_cast<int>(std::lround(amount * v.height)), 0, v.height);
    if (bar > 0) {
        const Rgba lb = toRgba(camera.letterboxColor);
        std::fill(frame_.pixels.begin(), frame_.pixels.begin() + bar * v.width, lb);
        std::fill(frame_.pixels.end() - bar * v.width, frame_.pixels.end(), lb);
    }
}

void RenderSystem::render() {
    lastDrawnFrame_ = world_.time().frameCount;
    Camera2D* camera = mainCamera();
    const View v = viewOf(camera, screen_info_);
    scale_ = v.scale;
    viewOrigin_ = v.origin;
    if (frame_.width != v.width || frame_.height != v.height) frame_ = Image(v.width, v.height);
    frame_.fill(camera ? toRgba(camera->background) : Rgba{0, 0, 0, 255});
    items_.clear();
    if (camera) drawSprites(*camera);

    // Whole-number nearest scaling; the frame's surplus at the right and bottom is cut.
    const int sw = std::max(1, screen_info_.width()), sh = std::max(1, screen_info_.height()), s = v.scale;
    if (screen_.width != sw || screen_.height != sh) screen_ = Image(sw, sh);
    scaleWhole(frame_, screen_, s);

    if (uiPass) uiPass(screen_);
    for (const auto& f : afterRender) f(screen_);
}

}  // namespace engine
