#include "engine/fields.hpp"
#include "hours/evening/hour_20.hpp"
#include "hours/evening/hour_21.hpp"
#include "hours/register.hpp"

namespace hours {

void registerEvening() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<_20>("_20");
    r.add<_21>("_21");
}

}  // namespace hours
