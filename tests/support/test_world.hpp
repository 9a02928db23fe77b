#pragma once
// A headless world for one test: a temporary folder, named for the running test,
// that holds its save and (unless another is given) its data, and the platform's
// services on that data. Goes away with the folder.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/platform.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace core {
class mainScript;
class remoteConfigScript;
class vibrationScript;
}  // namespace core

namespace testing_support {

struct TestWorld {
    using Fill = std::function<void(const std::filesystem::path& dir)>;
    // fill writes the test's data files into the folder before the platform reads them.
    explicit TestWorld(const std::string& prefix, const Fill& fill = {}, const std::filesystem::path& dataDir = {});
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    void frames(int count, double step = 1.0 / 60.0);

    std::filesystem::path dir;
    engine::World world;
    std::unique_ptr<engine::SaveStore> store;
    std::unique_ptr<engine::Platform> platform;
};

// Block levels 0..7 with life(level) and money 10; blood-power levels 0..46 with `place` and power 1.
void writeLevelTables(const std::filesystem::path& dataDir, const std::function<float(int level)>& life,
                      int place = 10);

// The core's object tagged "Main": remote tuning, the core (disabled: only its fields and
// operations are used) and the vibration requests.
struct TestCore {
    engine::GameObject* object = nullptr;
    core::remoteConfigScript* rc = nullptr;
    core::mainScript* main = nullptr;
    core::vibrationScript* vib = nullptr;
};
TestCore addTestCore(engine::World& world);

}  // namespace testing_support
