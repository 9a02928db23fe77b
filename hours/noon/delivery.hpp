#pragma once
// The parcel delivery: a drone flies in with a cardboard box, sets it down at
// the front of the house, lets go and flies off while the camera stays with
// the box. It sits on the child "delivery" of the object tagged "TimeZone";
// the noon hour that the day enters first starts it and waits for it.
#include <string>

#include "core/scene/time_zone_script.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class delivery : public core::timeZoneScript {
public:
    static constexpr float kDropX = 355, kAwayX = 600, kBreakTime = 5;

    Obj kiGroup, kiBackGroup;
    Obj drone;
    engine::Ref<engine::SpriteAnimator> droneAni;
    Obj danboll;
    float speed = 30;  // the drone's, units per second

    static void fields(engine::Fields& f);

    // Sets the stage at once and starts the flight; the caller waits on the handle.
    RoutineHandle carryEvent();
    Routine carryDanboll();
    RoutineHandle droneMove(float posX, bool carry);
    RoutineHandle droneCross(std::string name);
    void reset();

private:
    Routine _droneMove(float posX, bool carry);
    Routine _droneCross(double length);
    void mark(int step) const;
    void cameraMove(float x, float y, float duration) const;
};

}  // namespace hours
