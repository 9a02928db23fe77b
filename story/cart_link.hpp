#pragma once
// The horse-cart drive as the story reaches it. The drive lives with the farm's
// hours, above the story; the hours hand the story a maker of the cart dream's
// drive when they register (hours::registerMorning), so the story never
// includes them. Only the calls the dream makes.
#include <functional>
#include <memory>
#include <string>

#include "core/scene/time_zone_script.hpp"

namespace story {

using core::Obj;
using engine::Ref;
using engine::RoutineHandle;

class DreamCart {
public:
    virtual ~DreamCart() = default;
    // Drives to posX in "walk" + add; muki 1 ends facing right, -1 left, 0 as it is.
    virtual RoutineHandle moveCar(float posX, int muki, const std::string& add) = 0;
    // "idle", then at once name; the handle waits name's length.
    virtual RoutineHandle carCross(const std::string& name) = 0;
    virtual void carPosition(float posX, bool room) = 0;
    // The turn's second half: faces facing (1 right), swings the camera back, stands at x, "turn_2".
    virtual RoutineHandle turnSecond(int facing, float x) = 0;
    // "idle_empty" at x outdoors, facing right, order -30.
    virtual void park(float x) = 0;
};

using DreamCartMaker =
    std::function<std::unique_ptr<DreamCart>(core::timeZoneScript& scene, Obj car, Ref<engine::SpriteAnimator> ani)>;

void setDreamCartMaker(DreamCartMaker maker);
// Null when the hours have not registered their drive.
std::unique_ptr<DreamCart> makeDreamCart(core::timeZoneScript& scene, Obj car, Ref<engine::SpriteAnimator> ani);

}  // namespace story
