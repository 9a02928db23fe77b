/*
 * Enters the story's component classes in the engine's registry under text names, from which scene
 * data can create them.
 */
#include "story/register.hpp"

#include "engine/fields.hpp"
#include "story/cold_sleep.hpp"
#include "story/dead.hpp"
#include "story/dream_base.hpp"
#include "story/dream_cart.hpp"
#include "story/dream_parent.hpp"
#include "story/dreams.hpp"
#include "story/farewell.hpp"
#include "story/last_work_stages.hpp"
#include "story/machine_parts.hpp"
#include "story/wakeup.hpp"

namespace story {

void registerComponents() {
    // Each string is the name scene data refers to and equals the class name here. Renaming a
    // class must leave its string alone unless the scene data changes too, and a new component
    // needs its own line.
    auto& r = engine::ComponentRegistry::instance();
    r.add<sleepMachinePartsScript>("sleepMachinePartsScript");
    r.add<timeZoneDreamScript>("timeZoneDreamScript");
    r.add<dreamPlaceholder>("dreamPlaceholder");
    r.add<dreamParent>("dreamParent");
    r.add<dream_0>("dream_0");
    r.add<dream_1>("dream_1");
    r.add<dream_2>("dream_2");
    r.add<dream_4>("dream_4");
    r.add<dream_5>("dream_5");
    r.add<dream_3>("dream_3");
    r.add<timeZoneLastWorkScript>("timeZoneLastWorkScript");
    r.add<lastWork_0>("lastWork_0");
    r.add<lastWork_1>("lastWork_1");
    r.add<lastWork_2>("lastWork_2");
    r.add<lastWork_3>("lastWork_3");
    r.add<lastWork_4>("lastWork_4");
    r.add<sleep>("sleep");
    r.add<wakeup>("wakeup");
    r.add<dead>("dead");
}

}  // namespace story
