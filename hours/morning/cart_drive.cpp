/*
 * Moves, turns and parks the horse cart for the scenes that use it. A Cart is a short-lived view
 * of a scene's objects plus one CartSettings; its methods change the pose or position at once and
 * start a routine on the scene for whatever takes time, returning the handle to wait on.
 * driveRoutine does the main work, advancing the cart frame by frame while it steers loops,
 * hoofbeats, camera lead and playback speed. Turns and climbing on or off go through carCross,
 * whose routine waits the state's length. The routines copy their settings, because they outlive
 * the view.
 */
#include "hours/morning/cart_drive.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/camera_target.hpp"
#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"

namespace hours {

namespace {

using engine::GameObject;
using engine::SpriteAnimator;

constexpr float kStartSpeed = 4, kAcceleration = 8, kSlowWithin = 15, kSlowest = 5, kLead = 4;
constexpr float kHoofPeriod = 0.6f, kSecondHoof = 0.25f, kLoopFade = 0.3f, kLeadTime = 2;
constexpr float kTurnSwing = 30, kTurnSwingBack = 3;
constexpr int kHoofClips = 7;  // "uma_asi_0" to "uma_asi_6"
const std::string kRunLoop = "car_run";

core::cameraTargetScript* follow(const core::timeZoneScript& scene) {
    GameObject* target = scene.cameraTarget.get();
    return target ? target->getComponent<core::cameraTargetScript>() : nullptr;
}

// True only while the camera target is parented to this very cart, so a drive leaves the camera
// alone when it is attached elsewhere.
bool cameraFollows(const core::timeZoneScript& scene, const Obj& car) {
    const core::cameraTargetScript* c = follow(scene);
    return c && car && c->parent.get() == car.get();
}

void startLoops(core::timeZoneScript& scene, const CartSettings& s, bool withWork) {
    scene.sePlay(kRunLoop, 0, 1, true);
    if (!s.secondLoop.empty()) scene.sePlay(s.secondLoop, 0, 1, true);
    if (withWork && !s.workLoop.empty()) scene.sePlay(s.workLoop, 0, 1, true);
}

// Needs the same withWork as the matching startLoops; with false after a start with true, the work
// loop would play on.
void fadeLoops(core::timeZoneScript& scene, const CartSettings& s, bool withWork) {
    scene.seStop(kRunLoop, kLoopFade);
    if (!s.secondLoop.empty()) scene.seStop(s.secondLoop, kLoopFade);
    if (withWork && !s.workLoop.empty()) scene.seStop(s.workLoop, kLoopFade);
}

// The cross of the cart's player: "idle", then at once name.
void cross(SpriteAnimator& ani, const std::string& name) {
    ani.crossFade("idle", 0);
    ani.crossFade(name, 0);
}

// The settings and the name are taken by value, since the caller's view and strings may be gone
// before the wait ends. Only "turn_1" and "turn_2" touch the loops: the first starts them before
// the wait, the second fades them after it.
Routine crossRoutine(core::timeZoneScript& scene, CartSettings s, std::string name, double length) {
    const bool sounds = s.turnSounds;
    if (sounds && name == "turn_1") startLoops(scene, s, false);
    co_await engine::seconds(length);
    if (sounds && name == "turn_2") fadeLoops(scene, s, false);
}

Routine driveRoutine(core::timeZoneScript& scene, Obj car, engine::Ref<SpriteAnimator> ani, CartSettings s,
                     float posX, int muki, std::string add) {
    GameObject* c = car.get();
    if (!c || !ani) co_return;
    // Cart holds its settings by reference; here that is the routine's own copy s, which stays
    // valid across every suspension.
    const Cart view{scene, car, ani, s};
    // Only a drive with an empty suffix plays the work loop, and only "_back" keeps the old
    // facing, so the cart can travel against it.
    const bool backing = add == "_back", withWork = add.empty();
    const std::string state = view.walkState(add);

    startLoops(scene, s, withWork);
    const engine::Vec3 start = c->position();
    const bool frontR = posX >= start.x;
    if (!backing) {
        if (frontR)
            scene.right(car);
        else
            scene.left(car);
    }
    view.carCross(state);
    const float length = std::abs(posX - start.x);
    engine::traceObject("drive", c, [&] {
        return nlohmann::json{{"from", start.x}, {"to", posX}, {"suffix", add}, {"state", state}};
    });

    // moveLength is the distance from speed alone, diff the part of the step correction already
    // applied, and fatherDiff the whole correction while it is still being worked in. The position
    // uses moveLength + diff.
    float moveLength = 0, speed = kStartSpeed, diff = 0, fatherDiff = 0;
    bool topSpeed = false, once = true;
    // Some scenes never lead while the camera's offset is already on the move.
    const core::cameraTargetScript* atStart = follow(scene);
    // Decided once, before this drive moves the offset itself; testing isMove later would see the
    // drive's own lead.
    const bool mayLead = !s.leadOnlyWhenStill || !atStart || !atStart->isMove;
    if (mayLead && cameraFollows(scene, car)) scene.cameraOffset(start.x < posX ? kLead : -kLead, 0, kLeadTime);
    float hoofTime = 0;
    int hoof = 0;

    while (moveLength + diff <= length) {
        // Looked up again after each suspension, because the cart or its player may have been
        // destroyed in between.
        c = car.get();
        SpriteAnimator* player = ani.get();
        if (!c || !player) co_return;
        const float dt = static_cast<float>(scene.world().time().deltaTime);
        moveLength += speed * dt;
        c->setPosition({start.x + (moveLength + diff) * (frontR ? 1.f : -1.f), start.y, 0});

        if (!topSpeed) {
            // From 4 to a top speed of 10 takes 0.75 seconds, to 15 about 1.4. topSpeed then stays
            // true, so the slowing below is never undone by new acceleration.
            speed += kAcceleration * dt;
            if (speed >= s.topSpeed) {
                topSpeed = true;
                speed = s.topSpeed;
                // Into step with a man walking at his top speed: the same fraction of a unit.
                if (s.syncWithMan && scene.fatherMoveLength != 0)
                    fatherDiff = scene.fatherMoveLength + std::floor(moveLength) - moveLength;
            }
        }
        // Grows by fatherDiff per second, so a correction of any size takes one second. With
        // moveLength 5.3 and fatherMoveLength 0.6 it is 0.6 + 5 - 5.3 = 0.3 units forward; a
        // negative one holds the cart back. Clearing fatherDiff ends the change while diff keeps
        // its value.
        if (fatherDiff != 0) {
            diff += fatherDiff * dt;
            if (std::abs(diff) >= std::abs(fatherDiff)) {
                diff = fatherDiff;
                fatherDiff = 0;
            }
        }
        // Slowing from 15 to 5 takes 1.25 seconds and about 12.5 units, so it fits into the last
        // 15. A drive shorter than that is in this zone from its first frame, yet still speeds up
        // until it reaches top speed.
        if (length - moveLength < kSlowWithin) {
            if (topSpeed) speed = std::max(kSlowest, speed - kAcceleration * dt);
            // Sends the camera lead home a single time; repeating the call each frame would
            // restart the two-second move.
            if (once) {
                once = false;
                if (mayLead && cameraFollows(scene, car)) scene.cameraOffset(0, 0, kLeadTime);
            }
        }
        // Runs from 0.5 at standstill to 1 at top speed: speed 4 of 10 gives 0.7.
        const float playback = speed * 0.5f / s.topSpeed + 0.5f;
        player->setStateSpeed(state, playback);
        // hoofTime grows with the playback, so at 0.7 a pair falls about every 0.86 seconds
        // instead of 0.6. Subtracting the period rather than zeroing keeps the remainder and with
        // it the rhythm.
        if (hoofTime >= kHoofPeriod) {
            hoof = scene.randomNoSame(hoof, kHoofClips);
            scene.sePlay("uma_asi_" + std::to_string(hoof));
            hoof = scene.randomNoSame(hoof, kHoofClips);
            scene.sePlay("uma_asi_" + std::to_string(hoof), kSecondHoof);
            hoofTime -= kHoofPeriod;
        }
        hoofTime += playback * dt;
        co_await engine::nextFrame();
    }

    c = car.get();
    if (!c) co_return;
    fadeLoops(scene, s, withWork);
    if (s.idleAtEnd) view.carCross("idle");
    // The playback speed belongs to the state and would still be the slowed one the next time this
    // state plays.
    if (SpriteAnimator* player = ani.get()) player->setStateSpeed(state, 1);
    // The last frame of the loop can fall short of the target or pass it, so the exact position is
    // set here.
    c->setPosition({posX, start.y, 0});
    if (muki == 1)
        scene.right(car);
    else if (muki != 0)
        scene.left(car);
    engine::traceObject("arrive", c, [&] {
        return nlohmann::json{{"x", posX}, {"facing", c->localScale().x < 0 ? "left" : "right"}};
    });
}


Routine dogRideRoutine(core::timeZoneScript& scene, engine::Ref<engine::SpriteRenderer> sprite, float x,
                       bool* isDogInCar) {
    // The scene ends the ride by clearing the flag, which is read once per frame; the bool must
    // therefore outlive the routine.
    while (*isDogInCar) {
        const engine::SpriteRenderer* r = sprite.get();
        GameObject* dog = scene.dog.get();
        if (!r || !dog) co_return;
        long n = 0;
        if (!spriteNumber(r->spriteName, n)) {
            engine::logError("dogInCar on '", scene.gameObject().path(), "': the cart's sprite '", r->spriteName,
                             "' has no number as its second word; the dog stops riding along");
            co_return;
        }
        const engine::Vec3 was = dog->localPosition();
        dog->setLocalPosition({x, n % 2 != 0 ? 8.f : 7.f, was.z});
        co_await engine::endOfFrame();
    }
}

}  // namespace

// Reads the second word only: "cart 12" and "cart 12 x" give 12, while "cart", "cart 12b" and a
// double space give false. n may have been written even when the result is false, so use it only
// after true.
bool spriteNumber(const std::string& name, long& n) {
    const size_t space = name.find(' ');
    if (space == std::string::npos) return false;
    const size_t from = space + 1, to = name.find(' ', from);
    const char* first = name.data() + from;
    const char* last = name.data() + (to == std::string::npos ? name.size() : to);
    if (first == last) return false;
    const auto [end, error] = std::from_chars(first, last, n);
    return error == std::errc() && end == last;
}

// ---- the users ----------------------------------------------------------------

const CartSettings& CartSettings::hour8() {
    // Static, because a Cart keeps just a reference to its settings; a temporary would leave that
    // reference dangling.
    static const CartSettings s{.user = "8", .topSpeed = 10, .secondLoop = "car_carry", .syncWithMan = true,
                                .idleAtEnd = true};
    return s;
}

const CartSettings& CartSettings::hour11() {
    static const CartSettings s{.user = "11", .topSpeed = 10, .secondLoop = "car_carry", .syncWithMan = true,
                                .idleAtEnd = true, .turnSounds = true, .turnSwingsCamera = false};
    return s;
}

const CartSettings& CartSettings::hour13() {
    static const CartSettings s{.user = "13", .topSpeed = 15, .secondLoop = "car_close", .workLoop = "car_cut",
                                .robotAfter2030 = true, .turnSounds = true, .dogX = -11};
    return s;
}

const CartSettings& CartSettings::hour14() {
    static const CartSettings s{.user = "14", .topSpeed = 15, .secondLoop = "car_close", .workLoop = "car_turn",
                                .robotAfter2030 = true, .leadOnlyWhenStill = true, .turnSounds = true,
                                .dogX = -12};
    return s;
}

const CartSettings& CartSettings::hour15() {
    static const CartSettings s{.user = "15", .topSpeed = 10, .secondLoop = "car_carry", .syncWithMan = true,
                                .idleAtEnd = true, .turnSounds = true};
    return s;
}

const CartSettings& CartSettings::dream3() {
    // Speed, loops and the camera rule match hour14, but without the robot state, turn sounds or a
    // riding dog.
    static const CartSettings s{.user = "dream 3", .topSpeed = 15, .secondLoop = "car_close",
                                .workLoop = "car_turn", .leadOnlyWhenStill = true};
    return s;
}

// ---- the operations -------------------------------------------------------------

std::string Cart::walkState(const std::string& add) const {
    // The suffix comes before "_robot": backing after 2030 with hour13 gives "walk_back_robot",
    // with hour8 plain "walk_back".
    return "walk" + add + (settings.robotAfter2030 && scene.over2030 ? "_robot" : "");
}

void Cart::carPosition(float posX, bool room) const {
    GameObject* c = car.get();
    if (!c) return;
    const engine::Vec3 at{posX, room ? kRoomFloor : kOutdoorFloor, 0};
    c->setPosition(at);
    engine::traceObject("place", c, [at] { return nlohmann::json{{"x", at.x}, {"y", at.y}}; });
}

// The pose changes during the call, so a caller may ignore the handle; the routine only waits and
// handles the turn loops. Without a player the handle is empty and no sound starts.
RoutineHandle Cart::carCross(std::string name) const {
    SpriteAnimator* ani = carAni.get();
    if (!ani) return {};
    cross(*ani, name);
    const double length = ani->stateLength(name);
    return scene.startRoutine(crossRoutine(scene, settings, std::move(name), length), "carCross");
}

RoutineHandle Cart::moveCar(float posX, int muki, std::string add) const {
    return scene.startRoutine(driveRoutine(scene, car, carAni, settings, posX, muki, std::move(add)), "moveCar");
}

RoutineHandle Cart::dogInCar(bool* isDogInCar) const {
    if (!isDogInCar) return {};
    *isDogInCar = true;
    engine::Ref<engine::SpriteRenderer> sprite;
    if (GameObject* c = car.get()) sprite = c->getComponent<engine::SpriteRenderer>();
    if (!sprite) {
        engine::logError("dogInCar on '", scene.gameObject().path(), "': the cart has no sprite to ride on");
        return {};
    }
    return scene.startRoutine(dogRideRoutine(scene, sprite, settings.dogX, isDogInCar), "dogInCar");
}

RoutineHandle Cart::turnSecond(int facing, float x) const {
    if (facing == 1)
        scene.right(car);
    else
        scene.left(car);
    if (settings.turnSwingsCamera) {
        // The first call sets the offset at once, to -30 when facing right, and the second lets it
        // glide back to 0 over 3 seconds. In the other order the camera would stay displaced.
        scene.cameraOffset(facing == 1 ? -kTurnSwing : kTurnSwing, 0, 0);
        scene.cameraOffset(0, 0, kTurnSwingBack);
    }
    carPosition(x, false);
    return carCross("turn_2");
}

void Cart::park(float x) const {
    if (SpriteAnimator* ani = carAni.get()) {
        cross(*ani, "idle_empty");
        // A drive restores its state's speed only on arrival, so one stopped halfway leaves the
        // walk slowed until this reset.
        ani->resetStateSpeeds();
    }
    carPosition(x, false);
    scene.right(car);
    scene.orderChange(car, kParkedOrder);
}

RoutineHandle Cart::getOn(const std::string& state) const {
    scene.sePlay("car_risein", 0.45f);
    return carCross(state);
}

RoutineHandle Cart::getOff(const std::string& state) const {
    scene.sePlay("car_getoff", 0.5f);
    return carCross(state);
}

}  // namespace hours
