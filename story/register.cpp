#include "story/register.hpp"

#include "engine/fields.hpp"

namespace story {

void registerComponents() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::instance();
}

}  // namespace story
