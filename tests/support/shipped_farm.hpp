#pragma once
// The farm scene as shipped, loaded into a headless world whose clocks stand at
// one moment, with a save in its own temporary folder.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/clock.hpp"
#include "engine/datetime.hpp"
#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace core {

struct ShippedFarm {
    // beforeLoad may seed the save (a returning player, say).
    explicit ShippedFarm(const std::string& name, engine::DateTime at = engine::DateTime::make(2027, 1, 3, 10, 30, 0),
                         const std::function<void(engine::SaveStore&)>& beforeLoad = {});
    ~ShippedFarm();
    ShippedFarm(const ShippedFarm&) = delete;
    ShippedFarm& operator=(const ShippedFarm&) = delete;

    void frames(int count);  // whole frames of 1/60 s

    std::filesystem::path dir;
    engine::LogCapture log;
    engine::World world;
    engine::ManualClock device, trusted;
    engine::RecordingNotifications notes;
    std::unique_ptr<engine::SaveStore> store;
    std::unique_ptr<engine::Platform> platform;
    bool loaded = false;
};

}  // namespace core
