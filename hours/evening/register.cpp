#include "engine/fields.hpp"
#include "hours/evening/hour_16.hpp"
#include "hours/register.hpp"

namespace hours {

void registerEvening() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<_16>("_16");
}

}  // namespace hours
