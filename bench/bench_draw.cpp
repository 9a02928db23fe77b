// The drawn farm frame at 10:30, with and without the welcome notice open, and
// beside it a plain software renderer doing the same draws with no engine
// machinery: the yardstick the drawn frame is held to.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/register.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/save_store.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// The shipped farm at 2027-01-03 10:30, settled for some seconds of frames.
struct Farm {
    fs::path dir;
    // Silences the log while the fixture lives and keeps the former sink for the destructor to put
    // back.
    LogSink previous = setLogSink([](LogLevel, std::string_view) {});
    // Nothing in the fixture moves these clocks, so the settling frames do not carry the farm away
    // from 10:30.
    ManualClock device{DateTime::make(2027, 1, 3, 10, 30, 0)}, trusted{DateTime::make(2027, 1, 3, 10, 30, 0)};
    RecordingNotifications notes;
    std::unique_ptr<SaveStore> store;
    World world;
    std::unique_ptr<Platform> platform;
    bool loaded = false;

    explicit Farm(bool welcome)
        : dir(fs::temp_directory_path() / ("farm_draw_bench_" + std::to_string(::getpid()) + (welcome ? "_w" : ""))) {
        // A directory left by an earlier process with the same id would bring its save along, so
        // it is emptied first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        farm::registerGameComponents();
        store = SaveStore::open(dir);
        // A returning player has seen the first-play notice three times.
        if (!welcome) store->setInt("FIRST_INFOMATION_COUNT", 3);
        // The services are plain pointers to members of this fixture. They are set before the
        // platform is built and the scene loaded, and cleared again before the store closes.
        auto& s = world.services();
        s.saveStore = store.get();
        s.deviceClock = &device;
        s.trustedClock = &trusted;
        s.notifications = &notes;
        world.setDataDirectory(FARM_DATA_DIR);
        PlatformOptions options;
        options.dataDir = FARM_DATA_DIR;
        platform = std::make_unique<Platform>(world, options);
        // A failure is only remembered here; the benchmarks test it and skip themselves.
        loaded = world.loadSceneNow("farm");
        // The notice falls in after three seconds and bounces for a while.
        for (int f = 0; f < 600; ++f) world.frame(1.0 / 60);
    }
    ~Farm() {
        // Teardown runs against the order of building: the objects go while the platform and
        // services still exist, then the platform, which was built on the world. The service
        // pointers are cleared before the store behind them closes, and the directory is removed
        // only after that.
        world.destroyAll();
        platform.reset();
        world.services() = {};
        store.reset();
        fs::remove_all(dir);
        setLogSink(previous);
    }
    RenderSystem& renderer() { return *platform->renderer; }
};

// The draw phase alone: sprites, filters, scaling and the interface.
void BM_FarmFrameDrawn(benchmark::State& state) {
    Farm farm(state.range(0) != 0);
    if (!farm.loaded) {
        state.SkipWithError("the farm scene did not load");
        return;
    }
    // The world is not advanced between iterations, so each one draws the same settled state, and
    // loading stays outside the timing.
    for (auto _ : state) {
        farm.renderer().render();
        benchmark::DoNotOptimize(farm.renderer().screen().pixels.data());
    }
}
BENCHMARK(BM_FarmFrameDrawn)->ArgName("welcome")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same pictures with nothing of the engine: pre-coloured textures blitted at
// whole-pixel places, back to front, into a frame scaled by a whole number, then
// the interface's rectangles, pictures and text lines. Only what the farm frame
// draws in its last frame is kept, so the work per frame is the bare drawing.
class PlainRenderer {
public:
    // Copies the draw lists of the renderer's and interface's last frame, so a frame must have
    // been drawn before. Colours, positions, boxes and inverse transforms are worked out here
    // once, which leaves only pixel work for render().
    PlainRenderer(const RenderSystem& renderer, const UiSystem& ui) {
        const Image& f = renderer.frame();
        width_ = f.width, height_ = f.height, scale_ = renderer.pixelScale();
        screenW_ = renderer.screen().width, screenH_ = renderer.screen().height;
        const Camera2D* camera = renderer.mainCamera();
        background_ = camera ? toRgba(camera->background) : Rgba{0, 0, 0, 255};
        const Vec2 topLeft = renderer.screenToWorld({0, 0});
        // World y grows upward while frame rows grow downward; (ox, oy) is the frame's bottom left
        // corner in the world. With the top edge at y 90 and a frame 180 high, oy is -90.
        const float ox = topLeft.x, oy = topLeft.y - float(height_);
        for (const SpriteDraw& d : renderer.lastDraws()) {
            if (!d.texels) continue;
            Sprite s;
            s.w = d.sprite->width(), s.h = d.sprite->height();
            s.texels.assign(d.texels, d.texels + size_t(s.w) * size_t(s.h));
            const Affine2& m = d.toWorld;
            const Vec2 pivot = d.sprite->pivot;
            // Without rotation or scaling each texel covers exactly one pixel, so a plain copy
            // will do, mirrored if need be. A quarter turn has b and c set and takes the other
            // path.
            s.unit = m.b == 0 && m.c == 0 && std::fabs(m.a) == 1 && std::fabs(m.d) == 1;
            s.mirrorX = m.a < 0, s.mirrorY = m.d < 0;
            if (s.unit) {
                // The frame pixel whose centre falls on texel column 0 (row 0 at the top).
                const float left = m.tx + m.a * -pivot.x - (s.mirrorX ? float(s.w) : 0);
                // The top is the larger world y. Mirroring swaps the edges, so the height is added
                // back: with ty 20, height 10 and pivot.y 3 the plain top is 27, the mirrored one
                // 20 - 7 + 10 = 23.
                const float top = m.ty + m.d * (float(s.h) - pivot.y) + (s.mirrorY ? float(s.h) : 0);
                // Gives the first pixel whose centre is not left of the edge: an edge at 12.5
                // starts at pixel 12, one at 12.6 at pixel 13.
                s.x = int(std::ceil(left - ox - 0.5f));
                s.y = int(std::ceil(oy + float(height_) - top - 0.5f));
            } else {
                s.inv = m.inverse();
                s.pivot = pivot;
                // The four corners, taken relative to the pivot, are carried into the world to
                // find the upright box around the turned or scaled sprite.
                float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
                for (float cx : {-pivot.x, float(s.w) - pivot.x})
                    for (float cy : {-pivot.y, float(s.h) - pivot.y}) {
                        const Vec3 p = m.apply({cx, cy, 0});
                        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                    }
                // The upper bounds are exclusive and one pixel generous: edges at 3.2 and 7.4 give
                // 3 to 9. The surplus is harmless, as transformed() tests each pixel against the
                // sprite. A sprite outside the frame clamps to an empty box.
                s.box[0] = std::clamp(int(std::floor(minX - ox)), 0, width_);
                s.box[2] = std::clamp(int(std::ceil(maxX - ox)) + 1, 0, width_);
                s.box[1] = std::clamp(int(std::floor(oy + float(height_) - maxY)), 0, height_);
                s.box[3] = std::clamp(int(std::ceil(oy + float(height_) - minY)) + 1, 0, height_);
                ++transformed_;
            }
            sprites_.push_back(std::move(s));
        }
        ox_ = ox, oy_ = oy;
        for (const UiDraw& d : ui.lastDraws()) {
            Overlay o;
            // Both edges are rounded, not the width, so boxes that share an edge meet without a
            // gap. A box at 10.4 with width 5.3 runs from 10 to 16.
            o.x0 = int(std::floor(d.box.x + 0.5f)), o.y0 = int(std::floor(d.box.y + 0.5f));
            o.x1 = int(std::floor(d.box.x + d.box.w + 0.5f)), o.y1 = int(std::floor(d.box.y + d.box.h + 0.5f));
            // Multiplies a pixel by the draw's tint, and its alpha by the draw's own alpha as
            // well. A channel of 200 under a tint of 0.5 becomes 100.
            auto colour = [&](Rgba p) {
                auto ch = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
                return Rgba{ch(p.r / 255.0f * d.color.r), ch(p.g / 255.0f * d.color.g), ch(p.b / 255.0f * d.color.b),
                            ch(p.a / 255.0f * d.color.a * d.alpha)};
            };
            // A draw without pixels is a plain rectangle; tinting white yields the tint itself.
            if (!d.pixels) {
                o.fill = colour({255, 255, 255, 255});
            } else {
                o.image = Image(d.pixels->width, d.pixels->height);
                for (size_t i = 0; i < o.image.pixels.size(); ++i) o.image.pixels[i] = colour(d.pixels->pixels[i]);
                // Pictures are stretched to their box, while text keeps the size of its image, so
                // its right and bottom edges are taken from that image.
                o.stretch = !d.text;
                if (d.text) o.x1 = o.x0 + o.image.width, o.y1 = o.y0 + o.image.height;
            }
            overlays_.push_back(std::move(o));
        }
        frame_ = Image(width_, height_);
        screen_ = Image(screenW_, screenH_);
    }

    void render() {
        frame_.fill(background_);
        Rgba* frame = frame_.pixels.data();
        for (const Sprite& s : sprites_) s.unit ? blit(s, frame) : transformed(s, frame);
        // Sprites are drawn at frame size and enlarged together. The overlays hold screen
        // coordinates, so they can only go on afterwards.
        scaleWhole(frame_, screen_, scale_);
        for (const Overlay& o : overlays_) overlay(o);
    }

    const Image& screen() const { return screen_; }
    size_t sprites() const { return sprites_.size(); }
    size_t overlays() const { return overlays_.size(); }
    size_t transformedSprites() const { return transformed_; }

private:
    // For unit sprites blit() uses x, y and the mirror flags; the others use inv, pivot and box,
    // where the inverse already carries any mirroring.
    struct Sprite {
        int w = 0, h = 0, x = 0, y = 0;
        bool unit = true, mirrorX = false, mirrorY = false;
        Affine2 inv;
        Vec2 pivot;
        int box[4] = {0, 0, 0, 0};  // the frame pixels it may cover: x0, y0, x1, y1
        std::vector<Rgba> texels;
    };
    // An empty image marks a rectangle of colour fill. The edges are screen pixels, not yet
    // clipped.
    struct Overlay {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Rgba fill;
        Image image;
        bool stretch = false;
    };

    // Blends a colour with straight alpha over d; adding 127 rounds the division by 255. With 200
    // at alpha 128 over 100, (25600 + 12700 + 127) / 255 gives 150. An opaque destination stays
    // opaque, since its alpha term comes out as exactly 255 - a.
    static void over(Rgba& d, Rgba s) {
        if (s.a == 255) {
            d = s;
            return;
        }
        const int a = s.a, ia = 255 - a;
        d.r = uint8_t((s.r * a + d.r * ia + 127) / 255);
        d.g = uint8_t((s.g * a + d.g * ia + 127) / 255);
        d.b = uint8_t((s.b * a + d.b * ia + 127) / 255);
        d.a = uint8_t(a + (d.a * ia + 127) / 255);
    }

    void blit(const Sprite& s, Rgba* frame) const {
        // Clipping to the frame leaves an empty range for a sprite wholly outside, so the loops
        // need no further test.
        const int x0 = std::max(0, s.x), x1 = std::min(width_, s.x + s.w);
        const int y0 = std::max(0, s.y), y1 = std::min(height_, s.y + s.h);
        for (int y = y0; y < y1; ++y) {
            // Texel row 0 is the top one. For a mirrored sprite 10 high the first row drawn is
            // therefore row 9.
            const int row = s.mirrorY ? s.h - 1 - (y - s.y) : y - s.y;
            const Rgba* src = &s.texels[size_t(row) * size_t(s.w)];
            Rgba* dst = frame + size_t(y) * size_t(width_);
            for (int x = x0; x < x1; ++x) {
                const Rgba t = src[s.mirrorX ? s.w - 1 - (x - s.x) : x - s.x];
                if (t.a) over(dst[x], t);
            }
        }
    }

    // Works backwards from each pixel in the box to the texel under its centre, so a magnified
    // sprite has no holes.
    void transformed(const Sprite& s, Rgba* frame) const {
        for (int y = s.box[1]; y < s.box[3]; ++y)
            for (int x = s.box[0]; x < s.box[2]; ++x) {
                const float wx = ox_ + float(x) + 0.5f, wy = oy_ + float(height_) - float(y) - 0.5f;
                // The inverse gives a place relative to the pivot; adding the pivot makes it count
                // from the sprite's left and bottom edges.
                const float u = s.inv.a * wx + s.inv.c * wy + s.inv.tx + s.pivot.x;
                const float v = s.inv.b * wx + s.inv.d * wy + s.inv.ty + s.pivot.y;
                // Must come before the casts below: they cut towards zero, so -0.5 would become 0
                // and smear the edge texels outward.
                if (u < 0 || v < 0 || u >= float(s.w) || v >= float(s.h)) continue;
                // v counts up from the bottom and the rows down from the top, hence the flip.
                const Rgba t = s.texels[size_t(s.h - 1 - int(v)) * size_t(s.w) + size_t(u)];
                if (t.a) over(frame[size_t(y) * size_t(width_) + size_t(x)], t);
            }
    }

    void overlay(const Overlay& o) {
        const int x0 = std::max(0, o.x0), x1 = std::min(screenW_, o.x1);
        const int y0 = std::max(0, o.y0), y1 = std::min(screenH_, o.y1);
        // Besides skipping invisible boxes this keeps the divisions below from dividing by zero: a
        // box that passes has a width and height of at least one.
        if (x0 >= x1 || y0 >= y1) return;
        for (int y = y0; y < y1; ++y) {
            Rgba* dst = &screen_.at(0, y);
            if (o.image.pixels.empty()) {
                if (o.fill.a == 255)
                    std::fill(dst + x0, dst + x1, o.fill);
                else
                    for (int x = x0; x < x1; ++x) over(dst[x], o.fill);
                continue;
            }
            // Picks the nearest row from the unclipped box, so a picture partly off screen keeps
            // its proportions. A picture 10 high in a box 40 high shows row 25 * 10 / 40 = 6 at
            // offset 25.
            const int v = o.stretch ? (y - o.y0) * o.image.height / (o.y1 - o.y0) : y - o.y0;
            const Rgba* src = &o.image.at(0, v);
            for (int x = x0; x < x1; ++x) {
                const Rgba t = src[o.stretch ? (x - o.x0) * o.image.width / (o.x1 - o.x0) : x - o.x0];
                if (t.a) over(dst[x], t);
            }
        }
    }

    int width_ = 0, height_ = 0, scale_ = 1, screenW_ = 0, screenH_ = 0;
    float ox_ = 0, oy_ = 0;
    size_t transformed_ = 0;
    Rgba background_;
    std::vector<Sprite> sprites_;
    std::vector<Overlay> overlays_;
    Image frame_, screen_;
};

void BM_PlainRenderer(benchmark::State& state) {
    Farm farm(state.range(0) != 0);
    if (!farm.loaded) {
        state.SkipWithError("the farm scene did not load");
        return;
    }
    // The constructor below reads the lists of the last draw, so one frame is drawn first, outside
    // the timing.
    farm.renderer().render();
    PlainRenderer plain(farm.renderer(), *farm.platform->ui);
    for (auto _ : state) {
        plain.render();
        benchmark::DoNotOptimize(plain.screen().pixels.data());
    }
    // Reported beside the time to show how much work a frame held; "scaled" counts the sprites
    // that took the slower inverse path.
    state.counters["sprites"] = double(plain.sprites());
    state.counters["ui"] = double(plain.overlays());
    state.counters["scaled"] = double(plain.transformedSprites());
}
BENCHMARK(BM_PlainRenderer)->ArgName("welcome")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
