/*
 * Points a test world at the shipped data and loads the farm only after the save, clocks and
 * notifications are in place.
 */
#include "tests/support/shipped_farm.hpp"

namespace core {

ShippedFarm::ShippedFarm(const std::string& name, engine::DateTime at,
                         const std::function<void(engine::SaveStore&)>& beforeLoad, const std::string& language)
    : bench(name, {}, FARM_DATA_DIR) {
    if (engine::DeviceInfo* d = world.services().device) d->setLanguageOverride(language);
    device.set(at);
    trusted.set(at);
    if (beforeLoad) beforeLoad(*store);
    auto& s = world.services();
    // The services hold addresses of this object's own members.
    s.deviceClock = &device;
    s.trustedClock = &trusted;
    s.notifications = &notes;
    loaded = world.loadSceneNow("farm");
}

}  // namespace core
