// The toxin catch-up: after a month away the first clock pass replays it in
// 10-second steps (259,200 of them) before the game shows anything, and an
// ordinary pass runs once a second for the whole game.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "core/main_script.hpp"
#include "core/remote_config.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/save_store.hpp"

namespace {
namespace fs = std::filesystem;

struct Farm {
    fs::path dir = fs::temp_directory_path() / ("farm_toxin_bench_" + std::to_string(getpid()));
    std::unique_ptr<engine::SaveStore> store;
    engine::ManualClock clock{engine::DateTime::make(2021, 3, 10, 9)};
    engine::World world;
    core::mainScript* m = nullptr;
    engine::LogSink previous;

    Farm() {
        fs::remove_all(dir);
        store = engine::SaveStore::open(dir);
        world.services().saveStore = store.get();
        world.services().deviceClock = &clock;
        world.services().trustedClock = &clock;
        previous = engine::setLogSink([](engine::LogLevel, std::string_view) {});
        engine::GameObject* kidney = world.createObject("kidney");
        kidney->tag = "Mavik";
        auto* mavik = kidney->addComponent<dureza::mavikScript>();
        engine::GameObject* main = world.createObject("main");
        main->tag = "Main";
        auto* rc = main->addComponent<core::remoteConfigScript>();
        m = main->addComponent<core::mainScript>();
        m->setEnabled(false);
        // A slow illness with a shallow floor, so the month is replayed to its end.
        rc->maxDeadTime = 10000;
        rc->minDeadTime = 9999;
        m->remoteConfig = rc;
        m->mavik = mavik;
        m->maxLife = 100;
        m->toxinCurve = engine::AnimationCurve::linear();
        m->startDate = clock.now();
        m->debugEnabled = false;
        m->over2030 = false;
        m->toxinStart();
    }
    ~Farm() {
        world.destroyAll();
        engine::setLogSink(previous);
        store.reset();
        fs::remove_all(dir);
    }
    void pass(double spanSeconds) {
        m->isDead = false;
        m->toxinValue = 20;
        m->now = m->startDate.addDays(31);
        m->cashToxinUpdateTime = m->now.addSeconds(-spanSeconds);
        m->toxinUpdate();
    }
};

void BM_ToxinCatchUp30Days(benchmark::State& state) {
    Farm f;
    for (auto _ : state) {
        f.pass(30 * 86400.0);
        benchmark::DoNotOptimize(f.m->toxinValue);
    }
    if (f.m->isDead) state.SkipWithError("the dog died before the month was replayed");
}
BENCHMARK(BM_ToxinCatchUp30Days)->Unit(benchmark::kMillisecond);

// Includes the two durable saves every pass makes.
void BM_ToxinClockPass(benchmark::State& state) {
    Farm f;
    for (auto _ : state) {
        f.pass(1);
        benchmark::DoNotOptimize(f.m->toxinValue);
    }
}
BENCHMARK(BM_ToxinClockPass)->Unit(benchmark::kMicrosecond);

}  // namespace
