// Cost of one durable save write: the game sets keys mid-frame, so this must
// stay far below a frame's budget.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/save_store.hpp"

namespace {
namespace fs = std::filesystem;

struct TempStore {
    fs::path dir = fs::temp_directory_path() / ("farm_save_bench_" + std::to_string(getpid()));
    std::unique_ptr<engine::SaveStore> store;
    TempStore() {
        fs::remove_all(dir);
        store = engine::SaveStore::open(dir);
    }
    ~TempStore() {
        store.reset();
        fs::remove_all(dir);
    }
};

void BM_SetFloat(benchmark::State& state) {
    TempStore t;
    float v = 0.f;
    for (auto _ : state) t.store->setFloat("player.stamina", v += 0.25f);
}
BENCHMARK(BM_SetFloat);

void BM_SetDateTime(benchmark::State& state) {
    TempStore t;
    engine::DateTime when = engine::DateTime::make(2024, 3, 5, 6, 7, 8, 9);
    for (auto _ : state) t.store->setDateTime("dog.lastFed", when = when + engine::TimeSpan(1));
}
BENCHMARK(BM_SetDateTime);

}  // namespace
