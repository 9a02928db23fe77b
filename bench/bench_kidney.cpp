// One kidney cycle: a tap that kills a group, its explosion and the whole refill,
// stepped at 60 frames a second until every block rests again. Once on the bare
// grid model, once through the controller and its 24 block objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "dureza/blood_block.hpp"
#include "dureza/grid_model.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/components.hpp"
#include "engine/world.hpp"

namespace {

using namespace dureza;

constexpr float kFrame = 1.0f / 60.0f;
const dureza::Cell kTapped{3, 2};

bool settled(const GridModel& grid) {
    for (int i = 0; i < gridCells; ++i) {
        const GridBlock& b = grid.block(i);
        if (!b.isRun || b.isFall || b.isExplotion || b.isDead) return false;
    }
    return true;
}

// Colours come round in turn, so every tap meets groups of a few blocks.
struct Cycler {
    int next = 0;
    QueueEntry take() { return {next++ % 4, 0}; }
};

void BM_GridTapExplosionRefill(benchmark::State& state) {
    engine::ScopedRandom random{std::make_unique<engine::SeededRandom>(7)};
    const engine::LogSink previous = engine::setLogSink([](engine::LogLevel, std::string_view) {});
    Cycler colors;
    GridModel grid{BlockSource{[&] { return colors.take(); }, [](int) { return BlockRow{0, 3, 10}; }}};
    grid.start([] { return 0; });
    grid.power = 1000;
    int64_t frames = 0, blocks = 0;
    for (auto _ : state) {
        grid.tap(kTapped);
        do {
            grid.step(kFrame);
            const GridEvents events = grid.takeEvents();
            blocks += static_cast<int64_t>(events.blocks.size());
            ++frames;
        } while (!settled(grid));
    }
    engine::setLogSink(previous);
    state.counters["frames/cycle"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
    state.counters["blocks/cycle"] = benchmark::Counter(static_cast<double>(blocks) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GridTapExplosionRefill)->Unit(benchmark::kMicrosecond);

// The same cycle as the game runs it: world frames, the controller's events, the
// blocks' look, their routines and the animation players.
void BM_KidneyTapExplosionRefill(benchmark::State& state) {
    engine::ScopedRandom random{std::make_unique<engine::SeededRandom>(7)};
    const engine::LogSink previous = engine::setLogSink([](engine::LogLevel, std::string_view) {});
    {
        engine::World world;
        engine::GameObject* kidney = world.createObject("kidney");
        kidney->tag = "Mavik";
        mavikScript* mavik = kidney->addComponent<mavikScript>();
        for (int c = 0; c < 4; ++c) {
            mavik->blockSprites.push_back("block_" + std::to_string(c));
            mavik->pushBlockSprites.push_back("pushed_" + std::to_string(c));
            mavik->jointSprites.push_back("joint_" + std::to_string(c));
            mavik->pushJointSprites.push_back("pushedJoint_" + std::to_string(c));
        }
        for (int i = 0; i < 36; ++i) mavik->hibiSurfaceSprites.push_back("crack_" + std::to_string(i));
        for (int i = 0; i < 28; ++i) mavik->toxinSurfaceSprites.push_back("stain_" + std::to_string(i));
        for (int i = 0; i < gridCells; ++i) {
            engine::GameObject* o = world.createObject("block" + std::to_string(i), kidney);
            o->addComponent<engine::SpriteRenderer>();
            o->addComponent<engine::SpriteAnimator>()->setEnabled(false);
            world.createObject("surface", o)->addComponent<engine::SpriteRenderer>();
            for (int d = 0; d < 4; ++d)
                world.createObject("joint" + std::to_string(d), o)->addComponent<engine::SpriteRenderer>();
            o->addComponent<bloodBlockScript>();
        }
        world.frame(kFrame);
        GridModel& grid = mavik->grid();
        grid.power = 1000;
        const int tapped = kTapped.row * gridColumns + kTapped.column;
        int64_t frames = 0;
        for (auto _ : state) {
            // Whichever block rests in the tapped cell now.
            mavik->tap(grid.status(kTapped).z >= 0 ? grid.status(kTapped).z : tapped);
            do {
                world.frame(kFrame);
                ++frames;
            } while (!settled(grid));
        }
        state.counters["frames/cycle"] =
            benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
        world.destroyAll();
    }
    engine::setLogSink(previous);
}
BENCHMARK(BM_KidneyTapExplosionRefill)->Unit(benchmark::kMicrosecond);

}  // namespace
