/*
 * Registers the classroom scene's component classes under the names by which scene data refers to
 * them, so a name changed here must change in that data too.
 */
#include "classroom/register.hpp"

#include "classroom/hito_script.hpp"
#include "classroom/props.hpp"
#include "engine/fields.hpp"

namespace classroom {

void registerComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<hitoScript>("hitoScript");
    r.add<kokubanScript>("kokubanScript");
    r.add<cleanerScript>("cleanerScript");
    r.add<kokubanButtonScript>("kokubanButtonScript");
    r.add<rockerScript>("rockerScript");
    r.add<keyScript>("keyScript");
    r.add<bagScript>("bagScript");
}

}  // namespace classroom
