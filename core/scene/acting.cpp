// The acting toolkit of the scene base: placing, turning and walking the man
// and the dog, their animation states, and the props the man carries.
#include <algorithm>
#include <cmath>

#include "core/scene/actors.hpp"
#include "core/scene/time_zone_script.hpp"
#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"

namespace core {

namespace {

using engine::GameObject;
using engine::SpriteAnimator;
using engine::Vec2;
using engine::Vec3;

// Null comes back both for an empty reference and for an object without the component, so callers
// need a single test.
fatherScript* manOf(const Obj& o) { return o ? o->getComponent<fatherScript>() : nullptr; }
dogScript* dogOf(const Obj& o) { return o ? o->getComponent<dogScript>() : nullptr; }

// An actor or prop put somewhere at once.
void place(GameObject* o, Vec3 at) {
    o->setPosition(at);
    engine::traceObject("place", o, [at] { return nlohmann::json{{"x", at.x}, {"y", at.y}}; });
}

// Facing by the sign of the horizontal scale. A scene's own turn is always
// traced; the dog's watching only when it turns.
void face(GameObject* o, float sign, bool traceUnchanged) {
    // Both axes are overwritten, so a size other than 1 does not outlive a turn: the zero scale
    // that fatherShown(false) gives the man becomes 1 again here, and a walk turns him too.
    const Vec3 was = o->localScale();
    o->setLocalScale({sign, 1, was.z});
    if (traceUnchanged || was.x != sign || was.y != 1)
        engine::traceObject("face", o, [sign] { return nlohmann::json{{"facing", sign > 0 ? "right" : "left"}}; });
}

void traceHolding(const char* kind, const GameObject& holder, const GameObject& held) {
    engine::traceObject(kind, &holder, [&held] { return nlohmann::json{{"object", held.path()}}; });
}

void faceTowards(const Obj& who, float x) {
    if (GameObject* o = who.get()) face(o, x < o->position().x ? -1.f : 1.f, false);
}

// Ramp values of one walk or run.
struct Gait {
    // Speeds are in units per second. floor is the lowest speed while braking, and stepInterval is
    // measured against a timer that runs at the animation's playback speed, not in plain seconds.
    float start, acceleration, top, floor, stepInterval;
};

}  // namespace

// ---- placing and facing --------------------------------------------------------

void timeZoneScript::fatherPosition(float posX, bool room) {
    // 182 lies above the y of 100 from which groundAt takes the house floor, and -34 below it, so
    // the footsteps change ground along with the place.
    if (GameObject* o = father.get()) place(o, {posX, room ? 182.f : -34.f, 0});
}

void timeZoneScript::dogPosition(float posX, bool room) {
    if (GameObject* o = dog.get()) place(o, {posX, room ? 182.f : -34.f, 0});
}

void timeZoneScript::right(Obj obj) {
    if (GameObject* o = obj.get()) face(o, 1, true);
}

void timeZoneScript::left(Obj obj) {
    if (GameObject* o = obj.get()) face(o, -1, true);
}

// ---- walking and running -------------------------------------------------------

RoutineHandle timeZoneScript::walk(Ref<SpriteAnimator> ani, float positionX, int muki, std::string add) {
    return startRoutine(_walk(ani, positionX, muki, std::move(add), false), "walk");
}

RoutineHandle timeZoneScript::run(Ref<SpriteAnimator> ani, float positionX, int muki, std::string add) {
    return startRoutine(_walk(ani, positionX, muki, std::move(add), true), "run");
}

// One frame loop serves both actors and both gaits: speed rises to the top value, holds, and sinks
// again close to the goal. Strings and references come by value because the routine goes on after
// its caller has returned.
Routine timeZoneScript::_walk(Ref<SpriteAnimator> ani, float positionX, int muki, std::string add, bool running) {
    if (!ani) co_return;
    // The animator decides who moves: the current fatherAni stands for the man, anything else for
    // the dog. parentStart may point fatherAni at the robot's animator, and the man's object is
    // still the one that walks.
    const bool isFather = ani.get() == fatherAni.get();
    const Obj actor = isFather ? father : dog;
    if (!actor) co_return;

    Gait gait{};
    std::string state;
    if (running) {
        gait = {8, runSpeed, runSpeed, 8, 0.5f};
        state = "run";
    } else {
        if (isFather)
            gait = over2030 ? Gait{4, 10, 10, 4, 0.225f} : Gait{4, 10, walkSpeed, 4, 0.45f};
        else if (dogWeaker) {
            gait = {2, 8, 8, 4, 0.54f};
            add = "_weaker";  // the weak dog has one gait whatever it carries
        } else
            gait = {4, 10, 10, 4, 0.39f};
        state = "walk" + add;
    }
    const float slowWithin = running ? 20.f : 5.f;

    const Vec3 from = actor->position();
    const float direction = positionX >= from.x ? 1.f : -1.f;
    if (direction > 0)
        right(actor);
    else
        left(actor);
    const float length = std::abs(positionX - from.x);
    if (isFather)
        fatherCross(state);
    else
        dogCross(state);
    engine::traceObject("walk", actor.get(),
                        [&] { return nlohmann::json{{"to", positionX}, {"state", state}, {"from", from.x}}; });

    float speed = gait.start, travelled = 0, shift = 0, targetShift = 0, stepTimer = 0;
    bool topReached = false, shifting = false;
    // The last frame usually carries the actor past the goal, and the exact place is set after the
    // loop. The shift counts as distance covered.
    while (travelled + shift <= length) {
        GameObject* a = actor.get();
        SpriteAnimator* player = ani.get();
        if (!a || !player) co_return;
        const float dt = static_cast<float>(world().time().deltaTime);
        travelled += speed * dt;
        // The position is computed from the start point, so whatever else moves the actor during
        // the walk is overwritten in the next frame.
        a->setPosition({from.x + (travelled + shift) * direction, from.y, 0});
        if (!topReached) {
            // The strong dog's walk goes from 4 to 10 at 10 per second, which takes 0.6 seconds
            // and about 4.2 units. A walk of 4 units therefore ends while still gaining speed and
            // skips the braking below.
            speed += gait.acceleration * dt;
            if (speed >= gait.top) {
                speed = gait.top;
                topReached = true;
                // The dog falls into step with a man who walks at the same time.
                if (!running && !isFather && fatherMoveLength != 0) {
                    // fatherMoveLength is the fractional part of the man's distance, and the shift
                    // gives the dog the same fraction. With the dog at 4.2 and the man's fraction
                    // 0.7 it is 0.7 + 4 - 4.2 = 0.5, bringing the dog to 4.7; with 0.1 it is -0.1
                    // and the dog drops back slightly.
                    targetShift = fatherMoveLength + std::floor(travelled) - travelled;
                    shifting = true;
                }
            }
        }
        // Cleared first and set again further down, so that a value other than 0 means a man
        // walking at steady speed. There is no wait between the two lines, hence the dog's routine
        // does not see the gap.
        if (isFather && !running) fatherMoveLength = 0;
        if (shifting) {
            shift += targetShift * dt;
            if (std::abs(shift) >= std::abs(targetShift)) {
                shift = targetShift;
                shifting = false;
            }
        }
        // Only a walk that got up to speed slows down for its goal.
        if (length - travelled < slowWithin) {
            // topReached stays set, so the actor does not speed up again after braking. The
            // distance left is taken without the shift, which stays below one unit.
            if (topReached) speed = std::max(gait.floor, speed - gait.acceleration * dt);
        } else if (isFather && !running && topReached) {
            fatherMoveLength = travelled - std::floor(travelled);
        }
        // The animation runs at full speed at the top and slower below it: 4 of 10 gives 4 * 0.5 /
        // 10 + 0.5 = 0.7. Step timing uses the same value, so sounds and pictures slow down
        // together.
        const float playback = speed * 0.5f / gait.top + 0.5f;
        player->speed = playback;
        // The first footfall comes one interval into the walk. Subtracting the interval rather
        // than clearing the timer keeps the surplus, so the rhythm does not drift with the frame
        // rate.
        if (stepTimer >= gait.stepInterval) {
            if (isFather) {
                if (fatherScript* m = manOf(father)) m->asiotoPlay(false);
            } else if (dogScript* d = dogOf(dog)) {
                d->asiotoPlay(dogWeaker);
                if (running) {  // a run's paws land in threes
                    // Started on the scene, unlike the paws of _upPaws, so stopping the dog's own
                    // routines does not cut these two sounds.
                    startRoutine(d->asiotoDilay(0.1f, false), "asiotoDilay");
                    startRoutine(d->asiotoDilay(0.2f, false), "asiotoDilay");
                }
            }
            stepTimer -= gait.stepInterval;
        }
        stepTimer += playback * dt;
        co_await engine::nextFrame();
    }

    GameObject* a = actor.get();
    if (!a) co_return;
    // A dog that gets up to speed later must not fall into step with a man who has already
    // stopped.
    if (isFather && !running) fatherMoveLength = 0;
    if (SpriteAnimator* player = ani.get()) player->speed = 1;
    a->setPosition({positionX, from.y, 0});
    // These three suffixes lead into a matching idle state after a walk; with another suffix, and
    // after a run, the actor ends in plain idle.
    const bool keepsHands = !running && (add == carry || add == back || add == frontHand);
    const std::string end = keepsHands ? idle + add : idle;
    if (isFather)
        fatherCross(end);
    else
        dogCross(end);
    if (muki == 1) right(actor);
    if (muki == -1) left(actor);
    engine::traceObject("arrive", a, [&] { return nlohmann::json{{"x", positionX}, {"state", end}}; });
}

RoutineHandle timeZoneScript::fatherMove(float positionX, int muki, std::string add) {
    fatherMoveRoutine = startRoutine(_fatherMove(positionX, muki, std::move(add)), "fatherMove");
    return fatherMoveRoutine;
}

RoutineHandle timeZoneScript::moveFather(float positionX, int muki, std::string add) {
    return fatherMove(positionX, muki, std::move(add));
}

Routine timeZoneScript::_fatherMove(float positionX, int muki, std::string add) {
    isFatherMove = true;
    fatherWalkRoutine = walk(fatherAni, positionX, muki, std::move(add));
    co_await fatherWalkRoutine;
    isFatherMove = false;
}

// The walk is a routine of its own, so it is stopped along with the one that waits for it. The
// flag is cleared by hand because _fatherMove no longer gets to its last line. He stays where he
// is, without the final turn.
void timeZoneScript::fatherMoveStop() {
    stopRoutine(fatherWalkRoutine);
    stopRoutine(fatherMoveRoutine);
    fatherWalkRoutine = fatherMoveRoutine = {};
    fatherCross(idle);
    isFatherMove = false;
}

RoutineHandle timeZoneScript::dogMove(float positionX, int muki, bool isRun, std::string add) {
    return startRoutine(_dogMove(positionX, muki, isRun, std::move(add)), "dogMove");
}

RoutineHandle timeZoneScript::moveDog(float positionX, int muki, bool isRun, std::string add) {
    return dogMove(positionX, muki, isRun, std::move(add));
}

Routine timeZoneScript::_dogMove(float positionX, int muki, bool isRun, std::string add) {
    isDogMove = true;
    // Chosen before the wait: g++ 12 mis-evaluates a conditional inside co_await.
    const RoutineHandle move =
        isRun ? run(dogAni, positionX, muki, std::move(add)) : walk(dogAni, positionX, muki, std::move(add));
    co_await move;
    isDogMove = false;
}

RoutineHandle timeZoneScript::fatherWaitMove(std::string next) {
    return startRoutine(_fatherWaitMove(std::move(next)), "fatherWaitMove");
}

RoutineHandle timeZoneScript::waitMoveFather(std::string next) { return fatherWaitMove(std::move(next)); }

// fatherMove and fatherMoveDogTogether both hold the flag, so this waits for either. With an empty
// name it is purely a wait.
Routine timeZoneScript::_fatherWaitMove(std::string next) {
    while (isFatherMove) co_await engine::nextFrame();
    if (!next.empty()) fatherCross(next);
}

RoutineHandle timeZoneScript::dogWaitMove(std::string next, std::string next2) {
    return startRoutine(_dogWaitMove(std::move(next), std::move(next2)), "dogWaitMove");
}

RoutineHandle timeZoneScript::waitMoveDog(std::string next, std::string next2) {
    return dogWaitMove(std::move(next), std::move(next2));
}

Routine timeZoneScript::_dogWaitMove(std::string next, std::string next2) {
    while (isDogMove) co_await engine::nextFrame();
    if (next.empty()) co_return;
    // sleepSet starts a whole sequence instead of naming a state to play. It is not awaited, so
    // this routine ends while the dog is still settling, and next2 is ignored.
    if (next == sleepSet) {
        dogSleep();
        co_return;
    }
    co_await dogCross(next);
    if (!next2.empty()) co_await dogCross(next2);
}

RoutineHandle timeZoneScript::fatherMoveDogTogether(float positionX, int muki, std::string add) {
    return startRoutine(_fatherMoveDogTogether(positionX, muki, std::move(add)), "fatherMoveDogTogether");
}

// He walks in stretches of 100 and after each lets the dog come within 20 units. For 250 units
// that makes two stretches and a last walk of 50; for exactly 200, two stretches and a last walk
// of no length, which still sets the final state and facing.
Routine timeZoneScript::_fatherMoveDogTogether(float positionX, int muki, std::string add) {
    if (!father) co_return;
    isFatherMove = true;
    float remaining = std::abs(positionX - father->position().x);
    const float direction = positionX >= father->position().x ? 1.f : -1.f;
    while (remaining >= 100) {
        remaining -= 100;
        if (!father) co_return;
        co_await walk(fatherAni, father->position().x + 100 * direction, muki, add);
        if (!father || !dog) break;
        faceTowards(father, dog->position().x);
        co_await engine::seconds(1);
        // He waits for the dog to catch up before the next stretch.
        while (father && dog && std::abs(dog->position().x - father->position().x) > 20) co_await engine::nextFrame();
    }
    co_await walk(fatherAni, positionX, muki, add);
    isFatherMove = false;
}

// ---- the dog's companion behaviours ----------------------------------------------

RoutineHandle timeZoneScript::dogFollow(float posX, Obj target) {
    return startRoutine(_dogFollow(posX, target), "dogFollow");
}

// Turns the end of the walk into the end of the loop in _dogFollow. The watch is stopped together
// with its walk, so a walk broken off for a new run does not count as an arrival.
Routine timeZoneScript::_arrivalWatch(RoutineHandle walkHandle) {
    co_await walkHandle;
    dogFollowMoving = false;
}

// The dog heads for posX but lets the target set the pace: once it is more than 50 behind, it runs
// to 70 beyond the target and walks on from there. With the dog at 0, posX 500 and the target at
// 120, it runs to 190; with the target at 440 the run is cut off at 500 and is the last one.
Routine timeZoneScript::_dogFollow(float posX, Obj target) {
    constexpr float kDistance = 50, kLead = 70;
    if (!dog) co_return;
    const bool goRight = dog->position().x < posX;
    dogFollowMoving = true;
    isDogMove = true;
    if (goRight)
        right(dog);
    else
        left(dog);
    engine::logInfo("loop!!!!!!!!!!!!!!!!!!!");
    bool finalRun = false;
    RoutineHandle walkHandle, watchHandle;
    while (dogFollowMoving) {
        GameObject* d = dog.get();
        GameObject* t = target.get();
        if (!d) co_return;
        if (!t) {
            engine::logError("timeZoneScript: the dog has lost the target it follows");
            break;
        }
        const float gap = t->position().x - d->position().x;
        if (goRight ? gap <= kDistance : gap >= -kDistance) {
            co_await engine::nextFrame();
            continue;
        }
        if (finalRun) break;
        const float at = static_cast<float>(engine::roundHalfEven(t->position().x));
        const float point = goRight ? std::min(posX, at + kLead) : std::max(posX, at - kLead);
        finalRun = point == posX;
        // The old walk ends before the run starts; otherwise two routines would set the dog's
        // position in the same frame.
        if (walkHandle) {
            stopRoutine(walkHandle);
            stopRoutine(watchHandle);
            walkHandle = watchHandle = {};
        }
        co_await run(dogAni, point, 0, {});
        if (finalRun) break;
        walkHandle = walk(dogAni, posX, 0, {});
        watchHandle = startRoutine(_arrivalWatch(walkHandle), "dogFollowWatch");
        engine::logInfo("loop!!!!!!!!!!!!!!!!!!!");
    }
    if (GameObject* d = dog.get()) d->setPosition({posX, d->position().y, d->position().z});
    isDogMove = false;
}

void timeZoneScript::dogTogether() {
    dogTogetherEnabled = true;
    startRoutine(_dogTogether(), "dogTogether");
}

void timeZoneScript::dogTogetherStop() { dogTogetherEnabled = false; }

// The dog keeps to a point that moves with the man as his child. It walks towards the point until
// it has passed it, is set exactly on it when close, and sits down after standing there for more
// than a second.
Routine timeZoneScript::_dogTogether() {
    const Obj point = father ? father->findChild("dogTogetherPoint") : nullptr;
    if (!point) {
        engine::logError("timeZoneScript: the man has no child \"dogTogetherPoint\"");
        co_return;
    }
    int phase = 0;  // 0 standing, 1 walking right, -1 walking left, 2 arrived
    double stillTime = 0;
    bool sat = false;
    RoutineHandle walkHandle, sitHandle;
    while (true) {
        if (!dogTogetherEnabled) break;
        GameObject* d = dog.get();
        if (!d || !point) break;
        // Exact equality works because the crossing test further down copies the point's x to the
        // dog.
        if (point->position().x == d->position().x) {
            if (phase != 0) {
                phase = 0;
                dogCross(idleSippo);
                isDogMove = false;
            }
            if (stillTime > 1 && !sat) {
                sitHandle = dogCrossSet({sitIdle, sitSippo});
                sat = true;
            }
            stillTime += world().time().deltaTime;
            co_await engine::nextFrame();
            continue;
        }
        if (phase == 2) {
            phase = 0;
            dogCross(idleSippo);
        }
        if (phase == 0) {
            const Vec3 p = d->position();
            d->setPosition({static_cast<float>(engine::roundHalfEven(p.x)), p.y, p.z});
            co_await engine::seconds(0.5);
            if (!dogTogetherEnabled) break;
            if (!(d = dog.get()) || !point) break;
            // If the sitting sequence went on, its second state would replace the walking picture.
            stopRoutine(sitHandle);
            phase = d->position().x < point->position().x ? 1 : -1;
            walkHandle = walk(dogAni, phase * 10000.f, 0, {});
            sat = false;
            stillTime = 0;
            isDogMove = true;
        }
        const float x = d->position().x, px = point->position().x;
        // Tested by side, since a frame's step goes past the point rather than onto it. With the
        // point at 100, a dog at 100.2 is put on 100; one at 108, after the man turned round,
        // stays there and walks back on a later pass.
        if ((phase == 1 && x >= px) || (phase == -1 && x <= px)) {
            if (std::abs(x - px) <= 3) d->setPosition({px, d->position().y, d->position().z});
            phase = 2;
            stopRoutine(walkHandle);
            walkHandle = {};
            isDogMove = false;
        }
        co_await engine::nextFrame();
    }
    stopRoutine(walkHandle);
}

RoutineHandle timeZoneScript::dogTargetAttention(Obj target) {
    isAttention = true;
    return startRoutine(_dogTargetAttention(target), "dogTargetAttention");
}

void timeZoneScript::dogTargetAttentionStop() { isAttention = false; }

Routine timeZoneScript::_dogTargetAttention(Obj target) {
    while (isAttention) {
        if (!isDogMove)
            if (GameObject* t = target.get()) faceTowards(dog, t->position().x);
        co_await engine::nextFrame();
    }
}

// ---- animation states ----------------------------------------------------------

RoutineHandle timeZoneScript::fatherCross(std::string name) {
    SpriteAnimator* a = fatherAni.get();
    if (!a) return {};
    a->speed = 1;  // a stopped walk may have left its playback speed behind
    // Through "Default", so the state always starts from its first frame.
    a->play("Default");
    a->playFromStart(name);
    return wait(static_cast<float>(a->stateLength(name)));
}

RoutineHandle timeZoneScript::dogCross(std::string name) {
    SpriteAnimator* a = dogAni.get();
    if (!a) return {};
    a->speed = 1;
    // Read while the speed is 1. A state of 2 seconds takes 2.5 on the weak dog at 0.8, but the
    // returned wait still ends after 2.
    const double length = a->stateLength(name);  // the scenes' timing does not stretch with the weak dog
    a->speed = dogWeaker ? 0.8f : 1.f;
    a->play("Default");
    a->playFromStart(name);
    // up is the state with paw sounds of its own. Starting it again replaces the old sound routine
    // so that two do not run side by side; changing to another state clears isUp, and _upPaws ends
    // in the next frame.
    if (name == up) {
        isUp = true;
        stopRoutine(upRoutine);
        upRoutine = startRoutine(_upPaws(length), "upPaws");
    } else {
        isUp = false;
    }
    return wait(static_cast<float>(length));
}

Routine timeZoneScript::_upPaws(double length) {
    // One pass of the state gets six footfalls. They are started on the dog's component, not on
    // the scene, so that they can be stopped together when the state changes.
    auto schedule = [this] {
        if (dogScript* d = dogOf(dog))
            for (float at : {0.2f, 0.22f, 0.4f, 0.6f, 0.62f, 0.8f}) d->startRoutine(d->asiotoDilay(at, false));
    };
    schedule();
    double counted = 0;
    while (true) {
        co_await engine::nextFrame();
        if (!isUp) {
            // The paws still pending belong to the dog's object and go with the state.
            if (dogScript* d = dogOf(dog)) d->stopAllRoutines();
            co_return;
        }
        counted += world().time().deltaTime;
        // Subtracting the length keeps the surplus, so the sounds stay in time over many passes. A
        // length of 0 gets no repeat.
        if (length > 0 && counted >= length) {
            counted -= length;
            schedule();
        }
    }
}

RoutineHandle timeZoneScript::fatherCrossSet(std::vector<std::string> names) {
    return startRoutine(_crossSet(false, std::move(names)), "fatherCrossSet");
}

RoutineHandle timeZoneScript::dogCrossSet(std::vector<std::string> names) {
    return startRoutine(_crossSet(true, std::move(names)), "dogCrossSet");
}

Routine timeZoneScript::_crossSet(bool isDog, std::vector<std::string> names) {
    for (const std::string& name : names) {
        const RoutineHandle state = isDog ? dogCross(name) : fatherCross(name);
        co_await state;
    }
}

RoutineHandle timeZoneScript::dogSitAndSippo() { return dogCrossSet({sitIdle, sitSippo}); }

RoutineHandle timeZoneScript::dogSleep() { return startRoutine(_dogSleep(), "dogSleep"); }

// The pauses come on top of the state lengths: 1 second before huse here, then 1 and 3 in
// _dogSleepHuse, so 5 seconds in all.
Routine timeZoneScript::_dogSleep() {
    co_await dogCross(sitIdle);
    co_await engine::seconds(1);
    co_await dogCross(huse);
    co_await dogSleepHuse();
}

RoutineHandle timeZoneScript::dogSleepHuse() { return startRoutine(_dogSleepHuse(), "dogSleepHuse"); }

Routine timeZoneScript::_dogSleepHuse() {
    co_await engine::seconds(1);
    co_await dogCross(huseUnder);
    co_await engine::seconds(3);
    co_await dogCross(huseUnderSleep);
}

RoutineHandle timeZoneScript::dogStand() { return startRoutine(_dogStand(), "dogStand"); }

// These states are not awaited: each gets half a second whatever its length, and the routine takes
// 1 second.
Routine timeZoneScript::_dogStand() {
    dogCross(huseIdle);
    co_await engine::seconds(0.5);
    dogCross(sitSippo);
    co_await engine::seconds(0.5);
}

// ---- holding and props ---------------------------------------------------------

void timeZoneScript::fatherHave(Obj haveObj, float diffX, float diffY) {
    fatherScript* m = manOf(father);
    GameObject* o = haveObj.get();
    if (!m || !o) {
        engine::logError("timeZoneScript: fatherHave without ", m ? "an object" : "the man's fatherScript");
        return;
    }
    m->isHave = true;
    m->haveObject = haveObj;
    m->haveObjectDifferencePoint = {diffX, diffY};
    o->setParent(&m->gameObject(), true);
    o->setLocalScale({1, 1, o->localScale().z});
    const Vec2 p = m->callHavePoint() + Vec2{diffX, diffY};
    o->setLocalPosition({p.x, p.y, 0});
    traceHolding("hold", m->gameObject(), *o);
}

void timeZoneScript::fatherNotHave() {
    fatherScript* m = manOf(father);
    if (!m) return;
    // Works with empty hands too. The object is left without a parent; parentReset gives the
    // listed ones their home again.
    m->isHave = false;
    if (GameObject* o = m->haveObject.get()) {
        o->setParent(nullptr, true);
        traceHolding("release", m->gameObject(), *o);
    }
    m->haveObject = {};
    m->haveObjectDifferencePoint = {};
}

void timeZoneScript::dogHave(Obj haveObj, float diffX, float diffY) {
    dogScript* d = dogOf(dog);
    GameObject* o = haveObj.get();
    if (!d || !o) {
        engine::logError("timeZoneScript: dogHave without ", d ? "an object" : "the dog's dogScript");
        return;
    }
    d->isHave = true;
    d->haveObject = haveObj;
    d->haveObjectDifferencePoint = {diffX, diffY};
    o->setParent(&d->gameObject(), true);  // placed at the mouth after this frame
    traceHolding("hold", d->gameObject(), *o);
}

void timeZoneScript::dogNotHave() {
    dogScript* d = dogOf(dog);
    if (!d) return;
    d->isHave = false;
    if (GameObject* o = d->haveObject.get()) {
        o->setParent(nullptr, true);
        traceHolding("release", d->gameObject(), *o);
    }
    d->haveObject = {};
    d->haveObjectDifferencePoint = {};
}

RoutineHandle timeZoneScript::fatherGet(int armCount, Obj obj, float diffX, float diffY) {
    return startRoutine(_fatherGet(armCount, obj, diffX, diffY), "fatherGet");
}

Routine timeZoneScript::_fatherGet(int armCount, Obj obj, float diffX, float diffY) {
    fatherCross(armCount == 1 ? getOne : getTwo);
    const double reach = armCount == 1 ? 0.5 : 0.3;
    co_await engine::seconds(reach);
    fatherHave(obj, diffX, diffY);
}

RoutineHandle timeZoneScript::getMiddle(Obj obj, float diffX, float diffY, int order) {
    return startRoutine(_takeInHand(getOneMiddle, 0.55, obj, diffX, diffY, order, 0.3), "getMiddle");
}

RoutineHandle timeZoneScript::getTwoUnder(Obj obj, float diffX, float diffY, int order) {
    return startRoutine(_takeInHand(getTwo, 0.5, obj, diffX, diffY, order, 1), "getTwoUnder");
}

RoutineHandle timeZoneScript::putOneMiddle(Obj obj, float posX, float posY, int order) {
    return startRoutine(_putDown(getOneMiddle, 0.55, obj, posX, posY, order, 0.3, false), "putOneMiddle");
}

RoutineHandle timeZoneScript::putTwo(Obj putObj, float posX, float posY, int order) {
    return startRoutine(_putDown(getTwo, 0.5, putObj, posX, posY, order, 1, true), "putTwo");
}

Routine timeZoneScript::_takeInHand(std::string state, double reach, Obj obj, float diffX, float diffY, int order,
                                    double rest) {
    fatherCross(state);
    co_await engine::seconds(reach);
    fatherHave(obj, diffX, diffY);
    if (order != 1000) orderChange(obj, order);  // 1000 leaves the order
    co_await engine::seconds(rest);
}

Routine timeZoneScript::_putDown(std::string state, double reach, Obj obj, float posX, float posY, int order,
                                 double rest, bool stayAt1000) {
    fatherCross(state);
    co_await engine::seconds(reach);
    // Let go before placing: while isHave is set, lateUpdate would pull the object back to the
    // hand. Whatever he holds is released, even when it is not obj.
    fatherNotHave();
    if (GameObject* o = obj.get(); o && !(stayAt1000 && posX == 1000)) {  // 1000: it stays where he let go
        place(o, {posX, posY, 0});
        o->setLocalScale({1, 1, o->localScale().z});
    }
    if (order != 1000) orderChange(obj, order);
    co_await engine::seconds(rest);
}

void timeZoneScript::orderChange(Obj obj, int orderNumber) {
    GameObject* o = obj.get();
    if (!o) return;
    // The group counts for the man alone; other objects are changed by their own sprite, and one
    // without a sprite keeps its order. setDrawingOrder differs: it looks for a group on any
    // object.
    if (o == father.get()) {
        if (auto* group = o->getComponent<engine::SortingGroup>())
            setSortingOrder(*o, group->sortingOrder, orderNumber);
    } else if (auto* sprite = o->getComponent<engine::SpriteRenderer>()) {
        setSortingOrder(*o, sprite->sortingOrder, orderNumber);
    }
}

void timeZoneScript::moveToAndOrder(Obj obj, float posX, float posY, int order) {
    if (GameObject* o = obj.get()) o->setActive(true);
    moveTo(obj, posX, posY, 0);
    orderChange(obj, order);
}

RoutineHandle timeZoneScript::fatherMaskVisible(float posX, float posY, float duration, Obj target) {
    return startRoutine(_fatherMaskVisible(posX, posY, duration, target), "fatherMaskVisible");
}

// Without a target the man's own sprite is used, first the one set in scene data, then the one on
// his object.
Routine timeZoneScript::_fatherMaskVisible(float posX, float posY, float duration, Obj target) {
    Ref<engine::SpriteRenderer> sprite;
    if (target)
        sprite = target->getComponent<engine::SpriteRenderer>();
    else if (fatherScript* m = manOf(father))
        sprite = m->spr ? m->spr : Ref<engine::SpriteRenderer>(m->gameObject().getComponent<engine::SpriteRenderer>());
    if (sprite) sprite->maskInteraction = "outside";
    if (GameObject* mask = mask_father.get()) {
        mask->setActive(true);
        mask->setLocalPosition({posX, posY, 0});
    }
    co_await engine::seconds(duration);
    if (sprite) sprite->maskInteraction = "none";
    if (GameObject* mask = mask_father.get()) mask->setActive(false);
}

void timeZoneScript::fatherMaskScale(float scaleX, float scaleY) {
    if (GameObject* mask = mask_father.get()) mask->setLocalScale({scaleX, scaleY, mask->localScale().z});
}

void timeZoneScript::kaidanSe(bool play) {
    // Stopping first means that a second call with true restarts the rhythm instead of adding
    // another.
    stopRoutine(kaidanRoutine);
    kaidanRoutine = {};
    if (play) kaidanRoutine = startRoutine(_kaidan(), "kaidanSe");
}

Routine timeZoneScript::_kaidan() {
    while (true) {
        co_await engine::seconds(0.45);
        if (fatherScript* m = manOf(father)) m->asiotoPlay(true);
    }
}

}  // namespace core
