// One undrawn frame of the shipped farm scene, as a headless run plays it: the
// kidney with its toxin particles at half past ten, and the night at eleven.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/game.hpp"
#include "engine/log.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/world.hpp"

namespace {

namespace fs = std::filesystem;

void farmFrame(benchmark::State& state, const char* clock) {
    const engine::LogSink previous = engine::setLogSink([](engine::LogLevel, std::string_view) {});
    const fs::path save = fs::temp_directory_path() / ("farm-bench-" + std::to_string(::getpid()));
    fs::remove_all(save);
    {
        farm::Options o;
        o.headless = true;
        o.clock = engine::DateTime::parse(clock);
        o.scene = "farm";
        o.seed = 7;
        o.saveDir = save.string();
        farm::Game game(o);
        if (!game.boot()) {
            state.SkipWithError("the farm scene did not load");
        } else {
            engine::World& w = game.world();
            // Past the start: the hour's scene runs and the kidney's particles are out.
            for (int i = 0; i < 600; ++i) w.frame(farm::Game::kFixedStep);
            for (auto _ : state) w.frame(farm::Game::kFixedStep);
            size_t simulated = 0;
            for (auto* rb : w.findObjectsOfType<engine::Rigidbody2D>()) simulated += rb->simulated;
            state.counters["objects"] = static_cast<double>(w.objects().size());
            state.counters["bodies"] = static_cast<double>(simulated);
            state.counters["routines"] = static_cast<double>(w.scheduler().count());
        }
    }
    fs::remove_all(save);
    engine::setLogSink(previous);
}

void BM_FarmFrameUndrawn1030(benchmark::State& state) { farmFrame(state, "2027-01-03 10:30:00"); }
BENCHMARK(BM_FarmFrameUndrawn1030)->Unit(benchmark::kMicrosecond);

void BM_FarmFrameUndrawn2300(benchmark::State& state) { farmFrame(state, "2027-01-03 23:00:00"); }
BENCHMARK(BM_FarmFrameUndrawn2300)->Unit(benchmark::kMicrosecond);

}  // namespace
