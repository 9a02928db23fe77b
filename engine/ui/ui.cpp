#include "engine/ui/ui.hpp"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "engine/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/sprite.hpp"
#include "engine/world.hpp"

namespace engine {

Vec2 uiLocalPosition(const GameObject& o) {
    if (const auto* r = o.getComponent<UiRect>()) return r->position;
    const Vec3 p = o.localPosition();
    return {p.x, p.y};
}

void setUiLocalPosition(GameObject& o, Vec2 position) {
    if (auto* r = o.getComponent<UiRect>()) {
        r->position = position;
        return;
    }
    const Vec3 p = o.localPosition();
    o.setLocalPosition({position.x, position.y, p.z});
}

void Canvas::fields(Fields& f) { f.add("sortingOrder", &Canvas::sortingOrder).add("referenceHeight", &Canvas::referenceHeight); }

void UiRect::fields(Fields& f) {
    f.add("anchor", &UiRect::anchor).add("position", &UiRect::position).add("size", &UiRect::size).add("pivot", &UiRect::pivot);
}

void PanelGroup::fields(Fields& f) { f.add("alpha", &PanelGroup::alpha).add("blocksRaycasts", &PanelGroup::blocksRaycasts); }

void UiImage::fields(Fields& f) {
    f.add("spriteName", &UiImage::spriteName).add("color", &UiImage::color).add("raycastTarget", &UiImage::raycastTarget);
}

void UiText::fields(Fields& f) {
    f.add("text", &UiText::text).add("fontSize", &UiText::fontSize).add("color", &UiText::color).add("alignment", &UiText::alignment);
}

void UiButton::fields(Fields& f) {
    f.add("interactable", &UiButton::interactable).add("target", &UiButton::target).add("method", &UiButton::method);
}

void UiButton::click() {
    if (!interactable) return;
    if (onClick) onClick();
    if (GameObject* t = target.get(); t && !method.empty()) world().sendMessage(t, method);
}

void registerUiComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<Canvas>("canvas");
    r.add<UiRect>("uiRect");
    r.add<PanelGroup>("panelGroup");
    r.add<UiImage>("uiImage");
    r.add<UiText>("uiText");
    r.add<UiButton>("uiButton");
}

namespace {

// Where a subtree lays out: the box its rects anchor in (unscaled layout
// pixels, top-left origin) and the per-axis map from there to the screen,
// which carries the scales of the rects above.
struct Layout {
    float kx = 1, ky = 1, ox = 0, oy = 0;
    UiRect::Box box;
    float unit = 1;  // screen pixels per canvas unit

    UiRect::Box toScreen() const {
        UiRect::Box s{ox + kx * box.x, oy + ky * box.y, kx * box.w, ky * box.h};
        if (s.w < 0) s.x += s.w, s.w = -s.w;  // mirrored
        if (s.h < 0) s.y += s.h, s.h = -s.h;
        return s;
    }
};

Layout canvasLayout(const Canvas* canvas, int screenW, int screenH) {
    Layout l;
    l.box = {0, 0, float(screenW), float(screenH)};
    if (canvas && canvas->referenceHeight > 0) l.unit = float(screenH) / canvas->referenceHeight;
    return l;
}

Layout enter(const Layout& parent, const GameObject& o) {
    const UiRect* r = o.getComponent<UiRect>();
    if (!r) return parent;
    const float w = r->size.x * parent.unit, h = r->size.y * parent.unit;
    // The pivot's place; y is up in canvas space, down on screen.
    const float px = parent.box.x + r->anchor.x * parent.box.w + r->position.x * parent.unit;
    const float py = parent.box.y + (1 - r->anchor.y) * parent.box.h - r->position.y * parent.unit;
    Layout l = parent;
    l.box = {px - r->pivot.x * w, py - (1 - r->pivot.y) * h, w, h};
    // The object's scale acts about its pivot, on it and everything below.
    const Vec3 s = o.localScale();
    l.ox = parent.ox + parent.kx * px * (1 - s.x);
    l.oy = parent.oy + parent.ky * py * (1 - s.y);
    l.kx = parent.kx * s.x;
    l.ky = parent.ky * s.y;
    return l;
}

Vec2 screenSize(World& world, const Image* fallback) {
    if (const Screen* s = world.services().screen) return {float(s->width()), float(s->height())};
    return fallback ? Vec2{float(fallback->width), float(fallback->height)} : Vec2{};
}

template <class T>
T* enabledComponent(const GameObject& o) {
    T* c = o.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// Calls fn(object, layout, alpha, raycastable) over every active canvas tree
// in drawing order; fn returns whether to go into the object's children.
template <class Fn>
void walk(GameObject& o, const Layout& layout, float alpha, bool raycast, Fn& fn) {
    if (const PanelGroup* g = enabledComponent<PanelGroup>(o)) {
        alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        if (!g->blocksRaycasts || g->alpha <= 0) raycast = false;
    }
    if (!fn(o, layout, alpha, raycast)) return;
    for (GameObject* child : o.children()) {
        // A nested canvas is a tree of its own, drawn in its own order.
        if (child->destroyed() || !child->activeInHierarchy() || child->getComponent<Canvas>()) continue;
        walk(*child, enter(layout, *child), alpha, raycast, fn);
    }
}

template <class Fn>
void visitCanvases(World& world, Vec2 screen, Fn&& fn) {
    auto canvases = world.findObjectsOfType<Canvas>();
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (Canvas* c : canvases) {
        // A canvas scaled to nothing, or hung under such an object, is put away.
        const Vec3 s = c->gameObject().lossyScale();
        if (s.x == 0 || s.y == 0) continue;
        walk(c->gameObject(), canvasLayout(c, int(screen.x), int(screen.y)), 1.0f, true, fn);
    }
}

struct Span {
    int x0, y0, x1, y1;
};

// The pixels whose centres fall inside the box, clipped to the image.
Span pixelSpan(const UiRect::Box& b, const Image& img) {
    auto edge = [](float v, int limit) { return int(std::clamp(std::floor(double(v) + 0.5), 0.0, double(limit))); };
    return {edge(b.x, img.width), edge(b.y, img.height), edge(b.x + b.w, img.width), edge(b.y + b.h, img.height)};
}

// Source over; colour channels and a in 0..1.
void blend(Rgba& d, float r, float g, float b, float a) {
    if (a <= 0) return;
    a = std::min(a, 1.0f);
    auto mix = [a](uint8_t dst, float src) {
        return static_cast<uint8_t>(std::clamp(src * 255.0f * a + dst * (1 - a) + 0.5f, 0.0f, 255.0f));
    };
    d.r = mix(d.r, r);
    d.g = mix(d.g, g);
    d.b = mix(d.b, b);
    d.a = static_cast<uint8_t>(std::clamp((a + d.a / 255.0f * (1 - a)) * 255.0f + 0.5f, 0.0f, 255.0f));
}

constexpr const char* kFontPaths[] = {"/usr/share/fonts/opentype/unifont/unifont.otf",
                                      "/usr/share/fonts/truetype/unifont/unifont_sample.ttf"};

bool ttfReady() {
    static const bool ready = [] {
        if (TTF_Init() == 0) return true;
        logError("UI text: TTF_Init failed: ", TTF_GetError());
        return false;
    }();
    return ready;
}

}  // namespace

UiRect::Box UiRect::screenBox() const {
    // The chain from the canvas (or the root) down to this object.
    std::vector<const GameObject*> chain;
    const Canvas* canvas = nullptr;
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        if ((canvas = o->getComponent<Canvas>())) break;
        chain.push_back(o);
    }
    const Vec2 screen = screenSize(world(), nullptr);
    Layout l = canvasLayout(canvas, int(screen.x), int(screen.y));
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) l = enter(l, **it);
    return l.toScreen();
}

// One font per pixel size, opened on first use.
struct UiSystem::Fonts {
    std::map<int, TTF_Font*> bySize;
    std::string path;
    bool failed = false;

    ~Fonts() {
        for (auto& entry : bySize)
            if (entry.second) TTF_CloseFont(entry.second);
    }

    TTF_Font* get(int px) {
        if (failed) return nullptr;
        if (auto it = bySize.find(px); it != bySize.end()) return it->second;
        if (!ttfReady()) {
            failed = true;
            return nullptr;
        }
        TTF_Font* font = nullptr;
        if (path.empty()) {
            for (const char* p : kFontPaths)
                if ((font = TTF_OpenFont(p, px))) {
                    path = p;
                    break;
                }
            if (!font) {
                failed = true;
                logError("UI text: no font opens (", kFontPaths[0], ", ", kFontPaths[1], "): ", TTF_GetError());
                return nullptr;
            }
        } else if (!(font = TTF_OpenFont(path.c_str(), px))) {
            logError("UI text: ", path, " does not open at ", px, " px: ", TTF_GetError());
        }
        bySize[px] = font;
        return font;
    }
};

UiSystem::UiSystem(World& world) : world_(world), fonts_(std::make_unique<Fonts>()) {}
UiSystem::~UiSystem() = default;

void UiSystem::draw(Image& screen) {
    visitCanvases(world_, screenSize(world_, &screen),
                  [&](GameObject& o, const Layout& l, float alpha, bool) {
                      if (alpha <= 0) return false;
                      const UiRect::Box box = l.toScreen();
                      if (const UiImage* image = enabledComponent<UiImage>(o)) drawImage(screen, *image, box, alpha);
                      if (const UiText* text = enabledComponent<UiText>(o))
                          drawText(screen, *text, box, alpha, l.unit * std::fabs(l.ky));
                      return true;
                  });
}

GameObject* UiSystem::hitTest(float x, float y) const {
    GameObject* hit = nullptr;
    visitCanvases(world_, screenSize(world_, nullptr), [&](GameObject& o, const Layout& l, float, bool raycast) {
        if (!raycast) return false;
        const UiButton* button = enabledComponent<UiButton>(o);
        const UiImage* image = enabledComponent<UiImage>(o);
        if (((button && button->interactable) || (image && image->raycastTarget)) && l.toScreen().contains(x, y))
            hit = &o;  // later ones are drawn on top
        return true;
    });
    return hit;
}

void UiSystem::drawImage(Image& screen, const UiImage& image, const UiRect::Box& box, float alpha) {
    const SpriteAsset* sprite = nullptr;
    if (SpriteLibrary* sprites = world_.services().sprites; sprites && !image.spriteName.empty()) {
        sprite = sprites->find(image.spriteName);
        if (!sprite && missingSprites_.insert(image.spriteName).second)
            logWarning("UI image '", image.gameObject().path(), "': no sprite '", image.spriteName,
                       "', drawn as a plain rectangle");
        if (sprite && sprite->pixels.pixels.empty()) sprite = nullptr;
    }
    const Image* pixels = sprite ? &sprite->pixels : nullptr;
    if (image.picture && image.picture->width > 0 && image.picture->height > 0) pixels = image.picture.get();
    const Color& c = image.color;
    const Span s = pixelSpan(box, screen);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            if (!pixels) {
                blend(screen.at(x, y), c.r, c.g, c.b, c.a * alpha);
                continue;
            }
            const Image& src = *pixels;
            const int u = std::clamp(int((x + 0.5f - box.x) / box.w * src.width), 0, src.width - 1);
            const int v = std::clamp(int((y + 0.5f - box.y) / box.h * src.height), 0, src.height - 1);
            const Color p = toColor(src.at(u, v));
            blend(screen.at(x, y), p.r * c.r, p.g * c.g, p.b * c.b, p.a * c.a * alpha);
        }
}

void UiSystem::drawText(Image& screen, const UiText& text, const UiRect::Box& box, float alpha, float pixelsPerUnit) {
    if (text.text.empty() || box.w <= 0 || box.h <= 0) return;
    const int px = int(std::lround(text.fontSize * pixelsPerUnit));
    if (px <= 0) return;
    TTF_Font* font = fonts_->get(px);
    if (!font) return;

    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = text.text.find('\n', start);
        lines.emplace_back(text.text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const int skip = TTF_FontLineSkip(font);
    const float total = float((lines.size() - 1) * skip + TTF_FontHeight(font));
    const float top = box.y + (box.h - total) / 2;
    const Color& c = text.color;

    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!glyphs) continue;
        if (glyphs->format->BytesPerPixel == 4 && (!SDL_MUSTLOCK(glyphs) || SDL_LockSurface(glyphs) == 0)) {
            float x = box.x + (box.w - glyphs->w) / 2;
            if (text.alignment == "left") x = box.x;
            if (text.alignment == "right") x = box.x + box.w - glyphs->w;
            const int x0 = int(std::floor(x + 0.5f)), y0 = int(std::floor(top + float(i) * skip + 0.5f));
            for (int sy = 0; sy < glyphs->h; ++sy) {
                const auto* row = static_cast<const uint8_t*>(glyphs->pixels) + sy * glyphs->pitch;
                for (int sx = 0; sx < glyphs->w; ++sx) {
                    if (!screen.inside(x0 + sx, y0 + sy)) continue;
                    Uint32 value;
                    std::memcpy(&value, row + sx * 4, 4);
                    Uint8 r, g, b, a;
                    SDL_GetRGBA(value, glyphs->format, &r, &g, &b, &a);
                    if (a == 0) continue;
                    blend(screen.at(x0 + sx, y0 + sy), r / 255.0f * c.r, g / 255.0f * c.g, b / 255.0f * c.b,
                          a / 255.0f * c.a * alpha);
                }
            }
            if (SDL_MUSTLOCK(glyphs)) SDL_UnlockSurface(glyphs);
        }
        SDL_FreeSurface(glyphs);
    }
}

}  // namespace engine
