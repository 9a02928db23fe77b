#include "app/game.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/register.hpp"
#include "classroom/register.hpp"
#include "engine/log.hpp"
#include "engine/render/render_system.hpp"
#include "engine/random.hpp"
#include "engine/trace.hpp"
#include "framework/context.hpp"

namespace farm {

std::string dataDirectory() {
    if (const char* env = std::getenv("FARM_DATA_DIR"); env && *env) return env;
    return FARM_DATA_DIR;
}

Game::Game(Options options) : options_(std::move(options)), world_(std::make_unique<engine::World>()) {
    engine::World* w = world_.get();
    // Headless and --clock runs follow the frames, so any moment of the story
    // runs as fast as the machine allows; otherwise the wall clock.
    auto elapsed = [w] { return w->time().unscaledTime; };
    if (options_.clock) {
        deviceClock_ = std::make_unique<engine::OffsetClock>(*options_.clock, elapsed);
    } else if (options_.headless) {
        // In the system's zone, so a window run after it on the same save measures spans alike.
        const engine::ClockReading system = engine::SystemClock().read();
        deviceClock_ = std::make_unique<engine::OffsetClock>(system.local, elapsed, system.utcOffsetMinutes);
    } else {
        deviceClock_ = std::make_unique<engine::SystemClock>();
    }
    // Real time within the run: the frames' own in scripted runs; in a window the machine's,
    // which goes on while a frame stalls or the device sleeps.
    std::function<double()> real = elapsed;
    if (!options_.clock && !options_.headless) real = engine::bootSeconds;
    trustedClock_ = std::make_unique<engine::TrustedClock>(*deviceClock_, real);
    if (options_.seed) engine::setRandom(std::make_unique<engine::SeededRandom>(*options_.seed));
    if (!options_.traceFile.empty()) engine::trace().openFile(options_.traceFile);
    save_ = engine::SaveStore::open(options_.saveDir);
    if (save_) {
        save_->setWriteObserver([](std::string_view key, std::string_view type, std::string_view value) {
            if (engine::trace().enabled())
                engine::trace().event("save", "", {{"key", key}, {"type", type}, {"value", value}});
        });
    }
    auto& s = world_->services();
    s.deviceClock = deviceClock_.get();
    s.trustedClock = trustedClock_.get();
    if (!options_.clock && !options_.headless) s.realSeconds = engine::bootSeconds;
    s.saveStore = save_.get();
    world_->setDataDirectory(dataDirectory());
    engine::PlatformOptions po;
    po.headless = options_.headless;
    po.dataDir = dataDirectory();
    po.language = options_.language;
    if (options_.scene == classroom::kSceneName) {
        po.screenWidth = classroom::kScreenWidth;
        po.screenHeight = classroom::kScreenHeight;
    }
    // Headless runs draw only the frame a screenshot asks for.
    po.draw = !options_.headless;
    platform_ = std::make_unique<engine::Platform>(*world_, po);
    // The phone's services that the desktop lacks: stand-ins that log and record.
    notifications_ = std::make_unique<engine::RecordingNotifications>();
    vibrator_ = std::make_unique<engine::RecordingVibrator>();
    const char* remoteUrl = std::getenv("FARM_REMOTE_CONFIG_URL");
    remoteConfig_ = engine::makeRemoteConfig(*world_, remoteUrl ? remoteUrl : "",
                                             std::filesystem::path(dataDirectory()) / "remote_config.json",
                                             options_.saveDir);
    s.notifications = notifications_.get();
    s.vibrator = vibrator_.get();
    s.remoteConfig = remoteConfig_.get();
    platform_->device.setNetworkSetting(options_.network);
    // The publisher framework on the desktop; its feed only when an address is configured.
    framework::Setup fw;
    fw.mode = framework::PlatformMode::Desktop;
    if (const char* feed = std::getenv("FARM_FEED_URL")) fw.feedUrl = feed;
    fw.saveDir = options_.saveDir;
    framework::install(*world_, std::move(fw));
    registerGameComponents();
}

Game::~Game() {
    window_.reset();
    replay_.reset();  // its frame hook lives in the world and reads the input
    if (world_) world_->destroyAll();
    platform_.reset();
    remoteConfig_.reset();
    world_.reset();
    engine::trace().close();
}

bool Game::boot() {
    engine::logInfo("farm starting: scene \"", options_.scene, "\", device clock ",
                    world_->services().deviceClock->now().toString(), options_.headless ? ", headless" : "");
    if (!options_.inputFile.empty()) {
        replay_ = engine::InputReplay::load(options_.inputFile);
        if (!replay_) return false;
        replay_->attach(*world_, *platform_->input);
    }
    if (!options_.headless) {
        window_ = engine::Window::open("farm", platform_->screen);
        if (!window_) {
            engine::logError("no display to open a window on; run with --headless");
            return false;
        }
        if (save_ && !save_->persistent())
            window_->warn("farm", "Your progress cannot be saved in " + options_.saveDir +
                                      " (see the log). You can play, but nothing is kept when the game closes.");
    }
    return world_->loadSceneNow(options_.scene);
}

int Game::run() {
    engine::World& w = *world_;
    const double limit = options_.runFor.value_or(-1);
    auto reached = [&] { return limit >= 0 && w.time().time + 1e-9 >= limit; };
    if (options_.headless) {
        engine::RenderSystem& renderer = *platform_->renderer;
        // The frame that reaches the limit is the one the screenshot shows.
        auto lastFrameNext = [&] {
            return limit >= 0 && w.time().time + kFixedStep * w.time().timeScale + 1e-9 >= limit;
        };
        while (!w.quitRequested() && !reached()) {
            if (!options_.screenshot.empty() && lastFrameNext()) renderer.requestFrame();
            w.frame(kFixedStep);
        }
        if (!options_.screenshot.empty()) {
            // Ended some other way (a quit): draw the world as it stands.
            if (renderer.lastDrawnFrame() != w.time().frameCount) renderer.render();
            if (!engine::writePng(renderer.screen(), options_.screenshot)) return 1;
            engine::logInfo("screenshot written to ", options_.screenshot);
        }
    } else {
        // The renderer waits for the display (vsync); the sleep only guards a display that does not.
        using clock = std::chrono::steady_clock;
        auto last = clock::now();
        while (!w.quitRequested() && !reached()) {
            if (!window_->pollEvents(w, platform_->input.get())) break;
            const auto frameStart = clock::now();
            w.frame(std::min(0.1, std::chrono::duration<double>(frameStart - last).count()));
            last = frameStart;
            window_->present(platform_->renderer->screen());
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(4000));
        }
    }
    w.quit();
    engine::logInfo("farm stopped after ", w.time().time, " s of game time, ", w.time().frameCount, " frames");
    return 0;
}

}  // namespace farm
