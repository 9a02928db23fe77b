#include "framework/register.hpp"

#include "engine/fields.hpp"

namespace framework {

void registerComponents() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::instance();
}

}  // namespace framework
