/*
 * Adds the noon's five component types to the one shared registry, each under a string that equals
 * its class name.
 */
#include "engine/fields.hpp"
#include "hours/noon/delivery.hpp"
#include "hours/noon/hour_12.hpp"
#include "hours/noon/hour_13.hpp"
#include "hours/noon/hour_14.hpp"
#include "hours/noon/hour_15.hpp"
#include "hours/register.hpp"

namespace hours {

void registerNoon() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<delivery>("delivery");
    r.add<_12>("_12");
    r.add<_13>("_13");
    r.add<_14>("_14");
    r.add<_15>("_15");
}

}  // namespace hours
