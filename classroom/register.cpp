#include "classroom/register.hpp"

#include "engine/fields.hpp"

namespace classroom {

void registerComponents() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::instance();
}

}  // namespace classroom
