/*
 * Lays out, draws and hit-tests trees of UI components on a CPU image. Each visit sorts the
 * enabled canvases, then walks every tree parent first, turning anchors, pivots and scales into
 * screen boxes and passing group alpha and blocking down. Drawing and hit testing share that walk,
 * so the last hit is the topmost one; UiRect::screenBox repeats the same layout steps for a single
 * object. Canvases enlist with the UiSystem found in the world's services. Component lookups,
 * sprites, fonts and rendered text are cached between frames and renewed when their keys change.
 */
#include "engine/ui/ui.hpp"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "engine/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/sprite.hpp"
#include "engine/world.hpp"

namespace engine {

// With a UiRect, the position is the offset from its anchor in canvas units and the transform is
// ignored; without one, it is the transform's x and y.
Vec2 uiLocalPosition(const GameObject& o) {
    if (const auto* r = o.getComponent<UiRect>()) return r->position;
    const Vec3 p = o.localPosition();
    return {p.x, p.y};
}

// Writes to the same place uiLocalPosition reads, so the two round-trip. The transform's z is
// kept, and with a UiRect the transform is not touched at all.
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

// Both routes can fire on one click: the callback first, then the message. The target is looked up
// only after onClick has run, so what the callback changes there counts.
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
    // A layout x lands on screen at ox + kx * x, and y likewise. The box itself stays unscaled, so
    // scales live only in this map.
    float kx = 1, ky = 1, ox = 0, oy = 0;
    UiRect::Box box;
    float unit = 1;  // screen pixels per canvas unit

    UiRect::Box toScreen() const {
        UiRect::Box s{ox + kx * box.x, oy + ky * box.y, kx * box.w, ky * box.h};
        // A negative scale gives a negative width: kx -1, ox 200 and a box from 50, 100 wide, give
        // x 150 and w -100, turned into x 50 and w 100. Pixel spans and contains() then get an
        // ordinary box.
        if (s.w < 0) s.x += s.w, s.w = -s.w;  // mirrored
        if (s.h < 0) s.y += s.h, s.h = -s.h;
        return s;
    }
};

// A canvas always starts from the whole screen; its own UiRect plays no part, here or in
// screenBox. With referenceHeight 540 on a 1080 pixel high screen a unit is 2 pixels; with no
// canvas or a height of zero or less it is 1.
Layout canvasLayout(const Canvas* canvas, int screenW, int screenH) {
    Layout l;
    l.box = {0, 0, float(screenW), float(screenH)};
    if (canvas && canvas->referenceHeight > 0) l.unit = float(screenH) / canvas->referenceHeight;
    return l;
}

// One step down the tree. Anchors are fractions of the parent's box, while position and size are
// canvas units. Without a UiRect the parent's layout passes through unchanged, and the object's
// own scale is not applied.
Layout enter(const Layout& parent, const GameObject& o, const UiRect* r) {
    if (!r) return parent;
    const float w = r->size.x * parent.unit, h = r->size.y * parent.unit;
    // The pivot's place; y is up in canvas space, down on screen.
    const float px = parent.box.x + r->anchor.x * parent.box.w + r->position.x * parent.unit;
    // For a parent 1920 wide at x 0, unit 2, anchor.x 0.5, position.x 10, size.x 100 and pivot.x
    // 0.5: w is 200, px is 960 + 20 = 980, and the box starts at 880. The vertical anchor and
    // pivot are flipped by 1 - y.
    const float py = parent.box.y + (1 - r->anchor.y) * parent.box.h - r->position.y * parent.unit;
    Layout l = parent;
    l.box = {px - r->pivot.x * w, py - (1 - r->pivot.y) * h, w, h};
    // The object's scale acts about its pivot, on it and everything below.
    const Vec3 s = o.localScale();
    // Chosen so that the pivot keeps its screen place: ox + kx * px is the same before and after.
    // With px 980, scale 0.5 and an identity parent, ox is 490 and kx 0.5, so a box from 880 to
    // 1080 shows from 930 to 1030, still centred on 980.
    l.ox = parent.ox + parent.kx * px * (1 - s.x);
    l.oy = parent.oy + parent.ky * py * (1 - s.y);
    l.kx = parent.kx * s.x;
    l.ky = parent.ky * s.y;
    return l;
}

// The Screen service wins over the fallback image. With neither, the size is zero, and so is every
// box that canvasLayout starts from.
Vec2 screenSize(World& world, const Image* fallback) {
    if (const Screen* s = world.services().screen) return {float(s->width()), float(s->height())};
    return fallback ? Vec2{float(fallback->width), float(fallback->height)} : Vec2{};
}

// Null when the reference is empty, its component is gone or the component is switched off, so
// callers need a single test.
template <class T>
T* enabled(const Ref<T>& ref) {
    T* c = ref.get();
    return c && c->enabled() ? c : nullptr;
}

// Calls fn(object, node, layout, alpha, raycastable) over a canvas tree in drawing
// order; fn returns whether to go into the object's children.
template <class Fn>
void walk(const UiSystem& ui, GameObject& o, const UiSystem::Node& node, const Layout& layout, float alpha,
          bool raycast, Fn& fn) {
    // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. Once raycast is false nothing
    // below can turn it on again, and a group faded to zero blocks its subtree from hits even with
    // blocksRaycasts set.
    if (const PanelGroup* g = enabled(node.group)) {
        alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        if (!g->blocksRaycasts || g->alpha <= 0) raycast = false;
    }
    // The object comes before its children, so children are drawn over their parent. Returning
    // false drops the whole subtree.
    if (!fn(o, node, layout, alpha, raycast)) return;
    for (GameObject* child : o.children()) {
        if (child->destroyed() || !child->activeInHierarchy()) continue;
        const UiSystem::Node& c = ui.nodeOf(*child);
        // A nested canvas is a tree of its own, drawn in its own order.
        if (c.canvas.get()) continue;
        walk(ui, *child, c, enter(layout, *child, c.rect.get()), alpha, raycast, fn);
    }
}

// Goes through the canvases in the order given, which is back to front. The fn must not cause
// another call to sortedCanvases, since that refills the vector being iterated here.
template <class Fn>
void visitCanvases(const UiSystem& ui, const std::vector<Canvas*>& canvases, Vec2 screen, Fn&& fn) {
    for (Canvas* c : canvases) {
        // A canvas scaled to nothing, or hung under such an object, is put away.
        const Vec3 s = c->gameObject().lossyScale();
        if (s.x == 0 || s.y == 0) continue;
        walk(ui, c->gameObject(), ui.nodeOf(c->gameObject()), canvasLayout(c, int(screen.x), int(screen.y)), 1.0f,
             true, fn);
    }
}

struct Span {
    int x0, y0, x1, y1;
};

// The pixels whose centres fall inside the box, clipped to the image.
Span pixelSpan(const UiRect::Box& b, const Image& img) {
    // Both edges round the same way, so boxes sharing an edge neither overlap nor leave a gap. A
    // box from 10.4 to 12.6 gives 10 to 13, exclusive: pixels 10, 11 and 12, with centres at 10.5,
    // 11.5 and 12.5. Clamping happens before the cast, so huge coordinates cannot overflow int; a
    // box off the image yields an empty span.
    auto edge = [](float v, int limit) { return int(std::clamp(std::floor(double(v) + 0.5), 0.0, double(limit))); };
    return {edge(b.x, img.width), edge(b.y, img.height), edge(b.x + b.w, img.width), edge(b.y + b.h, img.height)};
}

// Source over; colour channels and a in 0..1.
void blend(Rgba& d, float r, float g, float b, float a) {
    if (a <= 0) return;
    a = std::min(a, 1.0f);
    // The 0.5 rounds to nearest: white at a 0.5 over 200 is 127.5 + 100 + 0.5 = 228.
    auto mix = [a](uint8_t dst, float src) {
        return static_cast<uint8_t>(std::clamp(src * 255.0f * a + dst * (1 - a) + 0.5f, 0.0f, 255.0f));
    };
    d.r = mix(d.r, r);
    d.g = mix(d.g, g);
    d.b = mix(d.b, b);
    d.a = static_cast<uint8_t>(std::clamp((a + d.a / 255.0f * (1 - a)) * 255.0f + 0.5f, 0.0f, 255.0f));
}

// One colour over a span: an opaque one is the same pixel throughout, a translucent
// one depends on each channel's old value alone, so it goes through a table.
void fillRect(Image& img, const Span& s, float r, float g, float b, float a) {
    // The span must not be empty, as the opaque branch touches its first pixel at once; drawImage
    // returns early on empty spans.
    if (a <= 0) return;
    const size_t width = size_t(s.x1 - s.x0);
    if (a >= 1) {
        // At full alpha the old pixel has weight zero, so blending over a default one gives the
        // final colour. The first row is filled and then copied to the rest.
        Rgba px;
        blend(px, r, g, b, a);
        const Rgba colour = px;  // kept in a register, not reread per pixel
        Rgba* first = &img.at(s.x0, s.y0);
        std::fill_n(first, width, colour);
        for (int y = s.y0 + 1; y < s.y1; ++y) std::memcpy(&img.at(s.x0, y), first, width * sizeof(Rgba));
        return;
    }
    // Building the table costs 256 blends, so smaller areas are blended directly.
    if (width * size_t(s.y1 - s.y0) < 256) {
        for (int y = s.y0; y < s.y1; ++y)
            for (int x = s.x0; x < s.x1; ++x) blend(img.at(x, y), r, g, b, a);
        return;
    }
    std::array<Rgba, 256> table;
    // Entry v holds the result for every channel whose old value is v. A pixel with r 10 and g 200
    // takes its red from entry 10 and its green from entry 200.
    for (int v = 0; v < 256; ++v) {
        const auto u = uint8_t(v);
        Rgba px{u, u, u, u};
        blend(px, r, g, b, a);
        table[size_t(v)] = px;
    }
    for (int y = s.y0; y < s.y1; ++y) {
        Rgba* p = &img.at(s.x0, y);
        for (size_t x = 0; x < width; ++x)
            p[x] = {table[p[x].r].r, table[p[x].g].g, table[p[x].b].b, table[p[x].a].a};
    }
}

constexpr const char* kFontPaths[] = {"/usr/share/fonts/opentype/unifont/unifont.otf",
                                      "/usr/share/fonts/truetype/unifont/unifont_sample.ttf"};

// TTF_Init runs once, at the first call; a failure is remembered, logged once and not retried.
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
    // Stops at the nearest canvas before adding it to the chain, matching the walk, where a nested
    // canvas starts afresh from the whole screen.
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        if ((canvas = o->getComponent<Canvas>())) break;
        chain.push_back(o);
    }
    const Vec2 screen = screenSize(world(), nullptr);
    Layout l = canvasLayout(canvas, int(screen.x), int(screen.y));
    // The chain was gathered from the object upwards, but each layout needs its parent's, so it is
    // run in reverse.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) l = enter(l, **it, (*it)->getComponent<UiRect>());
    return l.toScreen();
}

// One font per pixel size, opened on first use.
struct UiSystem::Fonts {
    // Owns the fonts. A null entry marks a size that did not open.
    std::map<int, TTF_Font*> bySize;
    // Empty until some font opens; after that every size comes from the same file.
    std::string path;
    // Set when the library does not start or none of the paths opens; from then on get() returns
    // null at once.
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
        // Stored even when null, so a size that fails is neither retried nor logged again on each
        // frame.
        bySize[px] = font;
        return font;
    }
};

UiSystem::UiSystem(World& world) : world_(world), fonts_(std::make_unique<Fonts>()) {
    world_.services().ui = this;
    // What was enabled before there was a UI; from now on canvases enlist themselves.
    for (const auto& o : world_.objects())
        if (!o->destroyed() && o->activeInHierarchy())
            for (Canvas* c : o->getComponents<Canvas>())
                if (c->isActiveAndEnabled()) enlist(*c);
}

UiSystem::~UiSystem() {
    // Only withdraws its own registration; another UiSystem that has taken the slot stays.
    if (world_.services().ui == this) world_.services().ui = nullptr;
}

void UiSystem::enlist(Canvas& canvas) { canvases_.add(canvas, canvas.place_); }

// Does nothing while no UiSystem exists; its constructor picks up the canvases already enabled by
// then.
void Canvas::onEnable() {
    if (UiSystem* ui = world().services().ui) ui->enlist(*this);
}

void Canvas::onDisable() { place_.leave(); }

// Returns the cached component lookups of an object, redone only on a change, and stamps the entry
// as used in this visit.
const UiSystem::Node& UiSystem::nodeOf(const GameObject& o) const {
    Node& n = nodes_[o.serial()];
    n.seen = visits_;
    // Components are only ever added at the end, so the count and the last one tell any change.
    const auto& comps = o.components();
    const uint64_t last = comps.empty() ? 0 : comps.back()->serial();
    // A reference that was never filled does not count as gone, so objects lacking some of the
    // components still use the cache.
    auto gone = [](const auto& ref) { return !ref.empty() && !ref.get(); };
    if (n.count == comps.size() && n.last == last && !gone(n.rect) && !gone(n.canvas) && !gone(n.group) &&
        !gone(n.image) && !gone(n.text) && !gone(n.button))
        return n;
    n.count = comps.size();
    n.last = last;
    n.rect = o.getComponent<UiRect>();
    n.canvas = o.getComponent<Canvas>();
    n.group = o.getComponent<PanelGroup>();
    n.image = o.getComponent<UiImage>();
    n.text = o.getComponent<UiText>();
    n.button = o.getComponent<UiButton>();
    return n;
}

const std::vector<Canvas*>& UiSystem::sortedCanvases() const {
    // Every 1024th visit drops the nodes of objects not met lately: at visit 2048 an entry last
    // seen at 1023 goes and one seen at 1024 stays. This runs before a walk starts, so no node in
    // use by that walk is erased.
    if (++visits_ % 1024 == 0)
        std::erase_if(nodes_, [this](const auto& entry) { return entry.second.seen + 1024 < visits_; });
    // The result refers to a shared member and holds only until the next call. Serials break ties,
    // which keeps the order of equal canvases stable between frames.
    order_.clear();
    for (Canvas* c : canvases_.items())
        if (c->isActiveAndEnabled()) order_.push_back(c);
    // By order, then as a walk over the world meets them.
    std::sort(order_.begin(), order_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        const uint64_t ao = a->gameObject().serial(), bo = b->gameObject().serial();
        return ao != bo ? ao < bo : a->serial() < b->serial();
    });
    return order_;
}

void UiSystem::draw(Image& screen) {
    draws_.clear();
    visitCanvases(*this, sortedCanvases(), screenSize(world_, &screen),
                  [&](GameObject&, const Node& node, const Layout& l, float alpha, bool) {
                      // Alpha can only shrink further down, so nothing below a zero could show.
                      if (alpha <= 0) return false;
                      const UiRect::Box box = l.toScreen();
                      if (UiImage* image = enabled(node.image)) drawImage(screen, *image, box, alpha);
                      // The font size follows the vertical scale, its sign dropped for mirrored
                      // text: unit 2 and ky 0.5 draw a fontSize of 20 at 20 pixels. Text comes
                      // after the image and so lies over it.
                      if (UiText* text = enabled(node.text)) drawText(screen, *text, box, alpha, l.unit * std::fabs(l.ky));
                      return true;
                  });
}

// Returns the topmost object under the point, or null. A raycast image covering a button wins over
// it, even as the button's own child. Children are tested even where the point misses their
// parent. Boxes depend on the Screen service's size, as there is no fallback image here.
GameObject* UiSystem::hitTest(float x, float y) const {
    GameObject* hit = nullptr;
    visitCanvases(*this, sortedCanvases(), screenSize(world_, nullptr),
                  [&](GameObject& o, const Node& node, const Layout& l, float, bool raycast) {
                      if (!raycast) return false;
                      const UiButton* button = enabled(node.button);
                      const UiImage* image = enabled(node.image);
                      if (((button && button->interactable) || (image && image->raycastTarget)) &&
                          l.toScreen().contains(x, y))
                          hit = &o;  // later ones are drawn on top
                      return true;
                  });
    return hit;
}

void UiSystem::drawImage(Image& screen, UiImage& image, const UiRect::Box& box, float alpha) {
    const SpriteAsset* sprite = nullptr;
    if (SpriteLibrary* sprites = world_.services().sprites; sprites && !image.spriteName.empty()) {
        // The lookup is repeated only when the name or the library changes. A failed find is
        // cached too, and the warning appears once per sprite name.
        if (image.foundIn_ != sprites || image.foundName_ != image.spriteName) {
            image.found_ = sprites->find(image.spriteName);
            image.foundIn_ = sprites;
            image.foundName_ = image.spriteName;
        }
        sprite = image.found_;
        if (!sprite && missingSprites_.insert(image.spriteName).second)
            logWarning("UI image '", image.gameObject().path(), "': no sprite '", image.spriteName,
                       "', drawn as a plain rectangle");
        if (sprite && sprite->pixels.pixels.empty()) sprite = nullptr;
    }
    const Image* pixels = sprite ? &sprite->pixels : nullptr;
    // A picture that has pixels takes precedence over the named sprite. With neither, the box is
    // filled with the plain colour.
    if (image.picture && image.picture->width > 0 && image.picture->height > 0) pixels = image.picture.get();
    const Color& c = image.color;
    // Recorded before clipping, so the list also holds images that end up off the screen.
    draws_.push_back({box, pixels, c, alpha, false});
    const Span s = pixelSpan(box, screen);
    if (s.x0 >= s.x1 || s.y0 >= s.y1) return;
    if (!pixels) {
        fillRect(screen, s, c.r, c.g, c.b, c.a * alpha);
        return;
    }
    // Nearest sampling: the texel column depends on x alone, the row on y alone.
    const Image& src = *pixels;
    columns_.resize(size_t(s.x1 - s.x0));
    // Samples at the pixel's centre: with 4 texels across a box at x 10, 8 wide, pixel 13 gives
    // 3.5 / 8 * 4 = 1.75, so column 1. The span is not empty here, so box.w is above zero; the
    // clamp guards against rounding at the edges.
    for (int x = s.x0; x < s.x1; ++x)
        columns_[size_t(x - s.x0)] = std::clamp(int((x + 0.5f - box.x) / box.w * src.width), 0, src.width - 1);
    // Each texel's colour once; an opaque one comes out the same over anything.
    texels_.resize(src.pixels.size());
    for (size_t i = 0; i < texels_.size(); ++i) {
        const Color p = toColor(src.pixels[i]);
        UiTexel& t = texels_[i];
        t = {p.r * c.r, p.g * c.g, p.b * c.b, p.a * c.a * alpha, {}};
        // Only opaque texels have a ready result in out; the others must be blended over each
        // screen pixel.
        if (t.a >= 1) blend(t.out, t.r, t.g, t.b, t.a);
    }
    for (int y = s.y0; y < s.y1; ++y) {
        const int v = std::clamp(int((y + 0.5f - box.y) / box.h * src.height), 0, src.height - 1);
        Rgba* row = &screen.at(0, y);
        const UiTexel* texels = &texels_[size_t(v) * size_t(src.width)];
        for (int x = s.x0; x < s.x1; ++x) {
            const UiTexel& t = texels[columns_[size_t(x - s.x0)]];
            if (t.a >= 1)
                row[x] = t.out;
            else
                blend(row[x], t.r, t.g, t.b, t.a);
        }
    }
}

void UiSystem::drawText(Image& screen, UiText& text, const UiRect::Box& box, float alpha, float pixelsPerUnit) {
    if (text.text.empty() || box.w <= 0 || box.h <= 0) return;
    const int px = int(std::lround(text.fontSize * pixelsPerUnit));
    if (px <= 0) return;
    TTF_Font* font = fonts_->get(px);
    if (!font) return;

    // Rendered once, in white; the colour multiplies it as it is drawn.
    UiText::Rendered& cached = text.rendered_;
    // Colour, alignment and box are left out of the key because they apply at drawing time. A new
    // size shows up as a different font, as each pixel size has its own.
    if (cached.font != font || cached.text != text.text) {
        cached.font = font;
        cached.text = text.text;
        cached.skip = TTF_FontLineSkip(font);
        cached.height = TTF_FontHeight(font);
        cached.lines.clear();
        // Splits at newlines and keeps empty lines as entries without glyphs, so they still take
        // up height: "a\n" makes two lines. At least one entry is always added.
        for (size_t start = 0;;) {
            const size_t end = text.text.find('\n', start);
            const std::string line = text.text.substr(start, end - start);
            Image& glyphs = cached.lines.emplace_back().glyphs;
            if (!line.empty())
                if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255})) {
                    // If rendering, the pixel format or the lock fails, the glyphs stay empty and
                    // the line is skipped when drawing but keeps its place.
                    if (s->format->BytesPerPixel == 4 && (!SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0)) {
                        glyphs = Image(s->w, s->h);
                        for (int sy = 0; sy < s->h; ++sy) {
                            // Rows are stepped by pitch, not by width times four, since SDL may
                            // pad them.
                            const auto* row = static_cast<const uint8_t*>(s->pixels) + sy * s->pitch;
                            for (int sx = 0; sx < s->w; ++sx) {
                                Uint32 value;
                                std::memcpy(&value, row + sx * 4, 4);
                                Rgba& g = glyphs.at(sx, sy);
                                SDL_GetRGBA(value, s->format, &g.r, &g.g, &g.b, &g.a);
                            }
                        }
                        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
                    }
                    SDL_FreeSurface(s);
                }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }

    // The last line counts its height, not its skip: three lines with skip 20 and height 18 make
    // 58, so in a box 100 high the text starts 21 down. There is at least one line, so size() - 1
    // cannot wrap.
    const float total = float((cached.lines.size() - 1) * size_t(cached.skip) + size_t(cached.height));
    const float top = box.y + (box.h - total) / 2;
    const Color& c = text.color;
    for (size_t i = 0; i < cached.lines.size(); ++i) {
        const Image& glyphs = cached.lines[i].glyphs;
        if (glyphs.pixels.empty()) continue;
        // Any alignment other than left or right is centred. Text is neither wrapped nor clipped
        // to the box, so a line that is too wide sticks out.
        float x = box.x + (box.w - float(glyphs.width)) / 2;
        if (text.alignment == "left") x = box.x;
        if (text.alignment == "right") x = box.x + box.w - float(glyphs.width);
        // Rounded to whole pixels, because glyphs are copied one to one without resampling.
        const int x0 = int(std::floor(x + 0.5f)), y0 = int(std::floor(top + float(i) * float(cached.skip) + 0.5f));
        draws_.push_back({{float(x0), float(y0), float(glyphs.width), float(glyphs.height)}, &glyphs, c, alpha, true});
        // Only the part on the screen.
        const int sx0 = std::max(0, -x0), sy0 = std::max(0, -y0);
        const int sx1 = std::min(glyphs.width, screen.width - x0), sy1 = std::min(glyphs.height, screen.height - y0);
        // Only the columns need this test; with no visible rows the loop below does not run.
        if (sx0 >= sx1) continue;
        for (int sy = sy0; sy < sy1; ++sy) {
            const Rgba* src = &glyphs.at(sx0, sy);
            Rgba* dst = &screen.at(x0 + sx0, y0 + sy);
            for (int k = 0; k < sx1 - sx0; ++k) {
                const Rgba g = src[k];
                if (g.a == 0) continue;
                blend(dst[k], g.r / 255.0f * c.r, g.g / 255.0f * c.g, g.b / 255.0f * c.b, g.a / 255.0f * c.a * alpha);
            }
        }
    }
}

}  // namespace engine
