#pragma once
// The farm scene as shipped, loaded into a headless world whose clocks stand at
// one moment, with a save in its own temporary folder.
#include <functional>
#include <memory>
#include <string>

#include "engine/clock.hpp"
#include "engine/datetime.hpp"
#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"
#include "tests/support/test_world.hpp"

namespace core {

struct ShippedFarm {
    // beforeLoad may seed the save (a returning player, say).
    explicit ShippedFarm(const std::string& name, engine::DateTime at = engine::DateTime::make(2027, 1, 3, 10, 30, 0),
                         const std::function<void(engine::SaveStore&)>& beforeLoad = {},
                         const std::string& language = "en");
    ShippedFarm(const ShippedFarm&) = delete;
    ShippedFarm& operator=(const ShippedFarm&) = delete;

    void frames(int count) { bench.frames(count); }

    engine::LogCapture log;  // first: it hears what loading the data says
    engine::ManualClock device, trusted;
    engine::RecordingNotifications notes;
    testing_support::TestWorld bench;  // goes before the clocks it uses
    engine::World& world = bench.world;
    std::unique_ptr<engine::SaveStore>& store = bench.store;
    std::unique_ptr<engine::Platform>& platform = bench.platform;
    bool loaded = false;
};

}  // namespace core
