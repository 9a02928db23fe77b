/*
 * Adds the six evening hour classes to the engine's component registry, each under a string equal
 * to its class name.
 */
#include "engine/fields.hpp"
#include "hours/evening/hour_16.hpp"
#include "hours/evening/hour_17.hpp"
#include "hours/evening/hour_18.hpp"
#include "hours/evening/hour_19.hpp"
#include "hours/evening/hour_20.hpp"
#include "hours/evening/hour_21.hpp"
#include "hours/register.hpp"

namespace hours {

void registerEvening() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<_16>("_16");
    r.add<_17>("_17");
    r.add<_18>("_18");
    r.add<_19>("_19");
    r.add<_20>("_20");
    r.add<_21>("_21");
}

}  // namespace hours
