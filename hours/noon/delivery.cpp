/*
 * Stages a parcel delivery by drone with the camera following. carryEvent() sets the scene and
 * starts carryDanboll(), which brings the drone in, lowers it, frees the parcel, lifts the drone
 * and sends it away. Flights and clips are routines with handles, so the sequence can either await
 * them or let them run beside camera moves and waits. cameraMove() does nothing without a camera
 * target.
 */
#include "hours/noon/delivery.hpp"

#include <cmath>

#include "core/camera_target.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"

namespace hours {

void delivery::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("kiGroup", &delivery::kiGroup)
        .add("kiBackGroup", &delivery::kiBackGroup)
        .add("drone", &delivery::drone)
        .add("droneAni", &delivery::droneAni)
        .add("danboll", &delivery::danboll);
}

void delivery::mark(int step) const {
    if (engine::trace().enabled())
        engine::trace().step(gameObject().path(), "carryDanboll " + std::to_string(step));
}

void delivery::cameraMove(float x, float y, float duration) const {
    if (engine::GameObject* target = cameraTarget.get())
        if (auto* follow = target->getComponent<core::cameraTargetScript>()) follow->move(x, y, duration);
}

RoutineHandle delivery::carryEvent() {
    // Only reported: the scene is still set up, and carryDanboll() returns at once.
    if (!drone) engine::logError(gameObject().path(), ": no drone; the parcel is not delivered");
    if (drone) drone->setActive(true);
    fatherPosition(285, true);  // both indoors, out of the picture
    dogPosition(280, true);
    if (kiGroup) kiGroup->setActive(true);
    if (kiBackGroup) kiBackGroup->setActive(true);
    backgroundSet(false, false);
    if (engine::GameObject* sky = world().find("skyGroup")) sky->setLocalPosition({0, 27, 0});
    proCameraStart(drone);
    // Duration 0 sets the opening view that the first glide starts from.
    cameraMove(-100, -30, 0);
    return startRoutine(carryDanboll(), "carryDanboll");
}

Routine delivery::carryDanboll() {
    if (!drone) co_return;
    mark(1);
    cameraMove(-20, -30, 10);
    co_await droneMove(kDropX, true);

    mark(2);
    co_await wait(2);

    mark(3);
    // Camera and drone are both given 7, so they settle together.
    cameraMove(0, 0, 7);
    co_await moveTo(drone, kDropX, -34, 7);

    mark(4);
    co_await wait(1);

    mark(5);
    // Waits out the whole clip before the parcel comes loose.
    co_await droneCross("release");

    mark(6);
    // Freed with its place in the world kept, before the drone climbs in step 7, or it would be
    // lifted back up.
    if (danboll) danboll->setParent(nullptr, true);
    if (engine::GameObject* target = cameraTarget.get())
        if (auto* follow = target->getComponent<core::cameraTargetScript>()) follow->changeParent(danboll, false);
    droneCross("hover");
    co_await wait(2);

    mark(7);
    co_await moveTo(drone, kDropX, 22, 5);

    mark(8);
    co_await wait(1);

    mark(9);
    droneMove(kAwayX, false);  // stopped on its way by the hour's reset of the delivery
    // The routine ends after 5 even if the drone is still flying.
    co_await wait(5);
}

RoutineHandle delivery::droneMove(float posX, bool carry) { return startRoutine(_droneMove(posX, carry), "_droneMove"); }

Routine delivery::_droneMove(float posX, bool carry) {
    if (!drone) co_return;
    if (posX - drone->position().x > 0) {
        left(drone);
    } else {
        right(drone);
    }
    const std::string suffix = carry ? "_carry" : "";
    droneCross("move" + suffix);
    const float y = drone->position().y;
    const float duration = std::fabs(drone->position().x - posX) / speed;
    // Short flights and those without a parcel are awaited as a whole and hover only on arrival.
    if (duration <= kBreakTime || !carry) {
        co_await moveTo(drone, posX, y, duration);
        droneCross("hover" + suffix);
        co_return;
    }
    // A long approach shows the hovering for its last seconds, still moving, while the camera settles.
    moveTo(drone, posX, y, duration);
    // The two waits add up to duration, so the routine ends as the drone arrives.
    co_await wait(duration - kBreakTime);
    cameraMove(0, -30, kBreakTime);
    droneCross("hover" + suffix);
    co_await wait(kBreakTime);
}

RoutineHandle delivery::droneCross(std::string name) {
    // Without an animator the length stays 0 and awaiting callers go straight on.
    double length = 0;
    if (engine::SpriteAnimator* a = droneAni.get()) {
        a->crossFade("Default", 0);
        a->crossFade(name, 0);
        length = a->stateLength(name);
    }
    return startRoutine(_droneCross(length), "_droneCross");
}

Routine delivery::_droneCross(double length) { co_await engine::seconds(length); }

void delivery::reset() { parentReset(false); }

}  // namespace hours
