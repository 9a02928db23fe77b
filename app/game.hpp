#pragma once
// Wires the platform services, the world and the game's components together
// and runs the frame loop (fixed steps headless, the display's rate in a window).
#include <memory>
#include <optional>

#include "app/register.hpp"
#include "app/options.hpp"
#include "engine/clock.hpp"
#include "engine/input/replay.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/remote_config.hpp"
#include "engine/platform/vibrator.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/window.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace farm {

class Game {
public:
    explicit Game(Options options);
    ~Game();
    // Loads the first scene (and the input replay); false when it cannot.
    bool boot();
    // Runs until quit or the --run-for time has passed; returns the exit code.
    int run();
    engine::World& world() { return *world_; }

    static constexpr double kFixedStep = 1.0 / 60.0;

private:
    Options options_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::Clock> deviceClock_;
    std::unique_ptr<engine::Clock> trustedClock_;
    std::unique_ptr<engine::SaveStore> save_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<engine::Notifications> notifications_;
    std::unique_ptr<engine::RemoteConfigService> remoteConfig_;
    std::unique_ptr<engine::Vibrator> vibrator_;
    std::unique_ptr<engine::Window> window_;
    std::optional<engine::InputReplay> replay_;
};

std::string dataDirectory();

}  // namespace farm
