#include "engine/fields.hpp"
#include "hours/register.hpp"

namespace hours {

void registerMorning() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::instance();
}

}  // namespace hours
