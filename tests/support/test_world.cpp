/*
 * Sets up and tears down a world on a temporary folder, and writes the level tables and core
 * object that tests build on. The constructor fills the folder before the platform is given it;
 * the destructor unwinds the set-up and removes the folder last.
 */
#include "tests/support/test_world.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "core/main_script.hpp"
#include "app/register.hpp"
#include "core/remote_config.hpp"
#include "core/vibration.hpp"
#include "dureza/levels.hpp"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Parallel runs and parameterised cases each get a folder of their own.
std::string folderName(const std::string& prefix) {
    std::string name = prefix + "-" + std::to_string(::getpid());
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) name += std::string("-") + info->name();
    // A slash would split the name into nested folders, and clean-up would leave the outer one
    // behind, so "Case/3" becomes "Case_3".
    for (char& ch : name)
        if (ch == '/') ch = '_';
    return name;
}

}  // namespace

TestWorld::TestWorld(const std::string& prefix, const Fill& fill, const fs::path& dataDir)
    : dir(fs::temp_directory_path() / folderName(prefix)) {
    // Process ids come round again, so leftovers from a run that died are cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (fill) fill(dir);
    farm::registerGameComponents();
    store = engine::SaveStore::open(dir);
    world.services().saveStore = store.get();
    const fs::path data = dataDir.empty() ? dir : dataDir;
    world.setDataDirectory(data);
    engine::PlatformOptions options;
    options.dataDir = data;
    platform = std::make_unique<engine::Platform>(world, options);
}

TestWorld::~TestWorld() {
    world.destroyAll();
    platform.reset();
    // The services hold a raw pointer to the store, so they are cleared before it is freed.
    world.services() = {};
    store.reset();
    fs::remove_all(dir);
}

void TestWorld::frames(int count, double step) {
    for (int f = 0; f < count; ++f) world.frame(step);
}

void writeLevelTables(const fs::path& dataDir, const std::function<float(int level)>& life, int place) {
    fs::create_directories(dataDir / "kidney");
    std::ofstream out(dataDir / "kidney" / "levels.json");
    out << R"({"block_status": {"sheets": [{"name": "block", "list": [)";
    // Both loops include their top level, and the comma goes before every entry but level 0. life
    // must return finite numbers, as inf and nan are not JSON.
    for (int level = 0; level <= dureza::maxBlockLevel; ++level)
        out << (level ? "," : "") << R"({"level": )" << level << R"(, "life": )" << life(level)
            << R"(, "money": 10})";
    out << R"(]}]}, "pressure_status": {"sheets": [{"name": "pressure", "list": [)";
    for (int level = 0; level <= dureza::maxParameterLevel; ++level)
        out << (level ? "," : "") << R"({"level": )" << level << R"(, "place": )" << place << R"(, "pressure_power": 1.0})";
    out << "]}]}}";
}

TestCore addTestCore(engine::World& world) {
    TestCore c;
    c.object = world.createObject("main");
    c.object->tag = "Main";
    c.rc = c.object->addComponent<core::remoteConfigScript>();
    c.main = c.object->addComponent<core::mainScript>();
    // Disabled here, before the caller can run a frame.
    c.main->setEnabled(false);
    c.main->remoteConfig = c.rc;
    c.vib = c.object->addComponent<core::vibrationScript>();
    return c;
}

}  // namespace testing_support
