/*
 * Enters the core's component types in the shared registry, two of them directly and the others
 * through one register function per group. A new type needs an add here or in one of those groups.
 */
#include "core/register.hpp"

#include "core/alert.hpp"
#include "core/animation/public_action.hpp"
#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "core/se_name_script.hpp"
#include "core/scene/actors.hpp"
#include "core/scene/time_zone_script.hpp"
#include "core/stand_ins.hpp"
#include "core/start_scene.hpp"

namespace core {

void registerComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<mainScript>("mainScript");
    r.add<sceneRecorder>("sceneRecorder");
    registerAnimationToolkit();
    registerSceneryComponents();
    registerSceneBase();
    registerActors();
    registerBootComponents();
    registerNoticeComponents();
    registerSoundAndScreenComponents();
}

}  // namespace core
