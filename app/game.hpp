#pragma once
// Wires the platform services, the world and the game's components together
// and runs the frame loop (fixed steps headless, real time otherwise).
#include <memory>

#include "app/options.hpp"
#include "engine/clock.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace farm {

class Game {
public:
    explicit Game(Options options);
    ~Game();
    // Loads the first scene; false when it cannot be loaded.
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
};

void registerGameComponents();
std::string dataDirectory();

}  // namespace farm
