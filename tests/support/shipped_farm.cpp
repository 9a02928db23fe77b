#include "tests/support/shipped_farm.hpp"

#include <unistd.h>

#include "core/register.hpp"

namespace core {

ShippedFarm::ShippedFarm(const std::string& name, engine::DateTime at,
                         const std::function<void(engine::SaveStore&)>& beforeLoad)
    : dir(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir);
    device.set(at);
    trusted.set(at);
    store = engine::SaveStore::open(dir);
    if (beforeLoad) beforeLoad(*store);
    auto& s = world.services();
    s.deviceClock = &device;
    s.trustedClock = &trusted;
    s.notifications = &notes;
    s.saveStore = store.get();
    world.setDataDirectory(FARM_DATA_DIR);
    registerComponents();
    engine::PlatformOptions o;
    o.dataDir = FARM_DATA_DIR;
    platform = std::make_unique<engine::Platform>(world, o);
    loaded = world.loadSceneNow("farm");
}

ShippedFarm::~ShippedFarm() {
    world.destroyAll();
    platform.reset();
    world.services() = {};
    store.reset();
    std::filesystem::remove_all(dir);
}

void ShippedFarm::frames(int count) {
    for (int f = 0; f < count; ++f) world.frame(1.0 / 60.0);
}

}  // namespace core
