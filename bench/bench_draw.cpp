// The drawn farm frame at 10:30, with and without the welcome notice open, and
// beside it a plain software renderer doing the same draws with no engine
// machinery: the yardstick the drawn frame is held to.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/register.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/render_system.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// The shipped farm at 2027-01-03 10:30, settled for some seconds of frames.
struct Farm {
    fs::path dir;
    LogSink previous = setLogSink([](LogLevel, std::string_view) {});
    ManualClock device{DateTime::make(2027, 1, 3, 10, 30, 0)}, trusted{DateTime::make(2027, 1, 3, 10, 30, 0)};
    RecordingNotifications notes;
    std::unique_ptr<SaveStore> store;
    World world;
    std::unique_ptr<Platform> platform;
    bool loaded = false;

    explicit Farm(bool welcome)
        : dir(fs::temp_directory_path() / ("farm_draw_bench_" + std::to_string(::getpid()) + (welcome ? "_w" : ""))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        farm::registerGameComponents();
        store = SaveStore::open(dir);
        // A returning player has seen the first-play notice three times.
        if (!welcome) store->setInt("FIRST_INFOMATION_COUNT", 3);
        auto& s = world.services();
        s.saveStore = store.get();
        s.deviceClock = &device;
        s.trustedClock = &trusted;
        s.notifications = &notes;
        world.setDataDirectory(FARM_DATA_DIR);
        PlatformOptions options;
        options.dataDir = FARM_DATA_DIR;
        platform = std::make_unique<Platform>(world, options);
        loaded = world.loadSceneNow("farm");
        // The notice falls in after three seconds and bounces for a while.
        for (int f = 0; f < 600; ++f) world.frame(1.0 / 60);
    }
    ~Farm() {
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
    for (auto _ : state) {
        farm.renderer().render();
        benchmark::DoNotOptimize(farm.renderer().screen().pixels.data());
    }
}
BENCHMARK(BM_FarmFrameDrawn)->ArgName("welcome")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
