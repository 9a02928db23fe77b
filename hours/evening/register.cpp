#include "engine/fields.hpp"
#include "hours/register.hpp"

namespace hours {

void registerEvening() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::instance();
}

}  // namespace hours
