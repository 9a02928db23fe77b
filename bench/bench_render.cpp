// One full frame of the software renderer at the game's portrait size.
#include <benchmark/benchmark.h>

#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/world.hpp"

using namespace engine;

namespace {

// Index 0 gives "a" and 7 gives "h"; the library and the sprites both name pictures through this,
// so they match.
std::string spriteName(int k) { return std::string(1, char('a' + k)); }

// 300 sprites of about 16x16 over a 72x128 view on a 288x512 screen, some
// flipped or mirrored, over several layers; a vignette and a UI panel.
void BM_RenderFrameThreeHundredSprites(benchmark::State& state) {
    World w;
    SpriteLibrary lib;
    Screen screen(288, 512);
    RenderSystem rs(w, lib, screen);
    rs.setSortingLayers({"Background", "Default", "Front"});
    const char* layers[] = {"Background", "Default", "Front"};

    for (int k = 0; k < 8; ++k) {
        const int size = 14 + k % 4;
        Image img(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Every seventh diagonal is fully clear, shifted by k so the eight pictures
                // differ.
                const bool edge = (x + y + k) % 7 == 0;  // some clear texels
                // Pictures 0, 3 and 6 get alpha 180 and the rest 255, so both blended and opaque
                // texels are drawn. The largest channel value is 30 * 7 = 210, which fits a byte.
                img.at(x, y) = edge ? Rgba{} : Rgba{uint8_t(30 * k), uint8_t(8 * x), uint8_t(8 * y), uint8_t(k % 3 ? 255 : 180)};
            }
        lib.add({spriteName(k), "bench", img, {size / 2.0f, 0}});
    }

    GameObject* camObject = w.createObject("camera");
    camObject->setPosition({36, 64, 0});
    auto* cam = camObject->addComponent<Camera2D>();
    // Half the view's height: 128 units over 512 pixels is 4 pixels a unit, and 288 / 4 gives the
    // width of 72. Centred on (36, 64), the view starts at the origin.
    cam->orthographicSize = 64;
    camObject->addComponent<VignettingFilter>();

    for (int i = 0; i < 300; ++i) {
        GameObject* o = w.createObject("sprite");
        // Spreads x over -4..75 and y over -4..131, so some sprites hang over the edges and need
        // clipping.
        o->setPosition({float((i * 37) % 80 - 4), float((i * 53) % 136 - 4), float(i % 5)});
        if (i % 7 == 0) o->setLocalScale({-1, 1, 1});
        auto* r = o->addComponent<SpriteRenderer>();
        r->spriteName = spriteName(i % 8);
        r->sortingLayer = layers[i % 3];
        r->sortingOrder = (i * 13) % 10;
        r->flipX = i % 5 == 0;
        if (i % 11 == 0) r->color = {1, 0.8f, 0.8f, 0.9f};
    }

    rs.uiPass = [](Image& s) {
        for (int y = 20; y < 60; ++y)
            for (int x = 10; x < 110; ++x) s.at(x, y) = {40, 30, 20, 255};
    };
    // One untimed frame first keeps any first-use work out of the measured loop.
    rs.render();
    for (auto _ : state) {
        rs.render();
        benchmark::DoNotOptimize(rs.screen().pixels.data());
    }
}
BENCHMARK(BM_RenderFrameThreeHundredSprites)->Unit(benchmark::kMicrosecond);

}  // namespace
