// One undrawn frame of the shipped farm scene, as a headless run plays it: the
// kidney with its toxin particles at half past ten, and the night at eleven.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/game.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace {

namespace fs = std::filesystem;

// tapsEvery > 0: a block of the kidney is tapped every that many frames, so its
// particles are thrown, fall and flow out as a player keeps them coming.
// changedAt: a stored change of the hour earlier, so a restart enters the hour's steady loop.
void farmFrame(benchmark::State& state, const char* clock, int tapsEvery = 0, const char* changedAt = nullptr) {
    const engine::LogSink previous = engine::setLogSink([](engine::LogLevel, std::string_view) {});
    const fs::path save = fs::temp_directory_path() / ("farm-bench-" + std::to_string(::getpid()));
    fs::remove_all(save);
    fs::create_directories(save);
    // A returning player: the first-play notice was shown already and leaves the kidney to the taps.
    if (auto store = engine::SaveStore::open(save)) {
        store->setInt("FIRST_INFOMATION_COUNT", 3);
        if (changedAt)
            if (const auto at = engine::DateTime::parse(changedAt)) store->setDateTime("TIME_ZONE_CHANGE_TIME", *at);
    }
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
            engine::GameObject* kidney = w.findWithTag("Mavik");
            auto* mavik = kidney ? kidney->getComponent<dureza::mavikScript>() : nullptr;
            if (tapsEvery > 0 && !mavik) state.SkipWithError("no kidney");
            int frame = 0, block = 0;
            size_t most = 0;
            for (auto _ : state) {
                if (tapsEvery > 0 && mavik && ++frame % tapsEvery == 0) mavik->tap(block++ % dureza::gridCells);
                w.frame(farm::Game::kFixedStep);
                if (tapsEvery > 0 && frame % 60 == 0) {
                    size_t n = 0;
                    for (auto* rb : w.findObjectsOfType<engine::Rigidbody2D>()) n += rb->simulated;
                    most = std::max(most, n);
                }
            }
            state.counters["most bodies"] = static_cast<double>(most);
            size_t simulated = 0;
            for (auto* rb : w.findObjectsOfType<engine::Rigidbody2D>()) simulated += rb->simulated;
            state.counters["objects"] = static_cast<double>(w.objects().size());
            state.counters["bodies"] = static_cast<double>(simulated);
            state.counters["routines"] = static_cast<double>(w.scheduler().count());
            size_t clumps = 0;
            for (const auto& o : w.objects()) clumps += o->name == "kusa_fry(Clone)";
            if (changedAt) state.counters["hay clumps"] = static_cast<double>(clumps);
        }
    }
    fs::remove_all(save);
    engine::setLogSink(previous);
}

void BM_FarmFrameUndrawn1030(benchmark::State& state) { farmFrame(state, "2027-01-03 10:30:00"); }
BENCHMARK(BM_FarmFrameUndrawn1030)->Unit(benchmark::kMicrosecond);

void BM_FarmFrameUndrawn2300(benchmark::State& state) { farmFrame(state, "2027-01-03 23:00:00"); }
BENCHMARK(BM_FarmFrameUndrawn2300)->Unit(benchmark::kMicrosecond);

// Half past ten with a tap every half second: the particles in play.
void BM_FarmFrameUndrawn1030Tapping(benchmark::State& state) { farmFrame(state, "2027-01-03 10:30:00", 30); }
BENCHMARK(BM_FarmFrameUndrawn1030Tapping)->Unit(benchmark::kMicrosecond);

// Twenty past one after a change earlier that noon: the mowing hour readies the
// horse while its three rows of 201 blades sway (a fixed count of frames keeps
// it before the first cut).
void BM_FarmFrameUndrawn1320Mowing(benchmark::State& state) {
    farmFrame(state, "2027-01-04 13:20:00", 0, "2027-01-04 12:05:00");
}
BENCHMARK(BM_FarmFrameUndrawn1320Mowing)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

// Twenty past two, the tedding's loop: hay flies from the rake's pool over the field
// (measured over whole legs, the turns at the field ends included).
void BM_FarmFrameUndrawn1420Tedding(benchmark::State& state) {
    farmFrame(state, "2027-01-04 14:20:00", 0, "2027-01-04 14:00:04");
}
BENCHMARK(BM_FarmFrameUndrawn1420Tedding)->Unit(benchmark::kMicrosecond);
