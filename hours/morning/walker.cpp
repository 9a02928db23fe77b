/*
 * Runs one behaviour per animal, held in current_, on top of small routines for walking and clip
 * changes. startWander() and callFather() first stop everything, then start their own routine;
 * walk() and cross() stop nothing, since they are steps within a behaviour. Derived classes supply
 * the player, the speed and the cycle.
 */
#include "hours/morning/walker.hpp"

#include <cmath>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"

namespace hours {

RoutineHandle farmWalker::walk(float posX) { return startRoutine(walkRoutine(posX), "walk"); }

Routine farmWalker::walkRoutine(float posX) {
    const engine::Vec3 at = gameObject().position();
    // A walk to its own x faces left.
    if (posX - at.x > 0)
        right();
    else
        left();
    cross("walk");
    const float speed = walkSpeed();
    // At speed 8, going from -100 to -180 takes 10 seconds; a speed of 0 or less gives 0 instead
    // of a division by zero.
    const float duration = speed > 0 ? std::abs(at.x - posX) / speed : 0;
    co_await moveTo(Obj(&gameObject()), posX, at.y, duration);
    cross("idle");
}

RoutineHandle farmWalker::cross(const std::string& name) {
    // Stays 0 without a player, so an awaiting routine goes on rather than hangs.
    double length = 0;
    if (engine::SpriteAnimator* a = player()) {
        a->crossFade("idle", 0);
        a->crossFade(name, 0);
        length = a->stateLength(name);
    } else {
        engine::logError(typeName(), " on ", gameObject().path(), ": no animation player; \"", name, "\" is not shown");
    }
    return startRoutine(waitLength(length), "cross");
}

Routine farmWalker::waitLength(double seconds) { co_await engine::seconds(seconds); }

RoutineHandle farmWalker::callFather(float posX) {
    stopBehaviour();
    current_ = startRoutine(callWalk(posX), "callFather");
    return current_;
}

Routine farmWalker::callWalk(float posX) {
    // An exact compare works here: the constant is passed through unchanged, and 10000 has an
    // exact float form.
    if (posX == kMilkingPlace) {
        co_await walk(kMilkingX);
        right();
        arrivedAtMilking();
        co_return;
    }
    co_await walk(posX);
}

void farmWalker::callFatherStop() { stopBehaviour(); }

void farmWalker::stopBehaviour() {
    if (current_) stopRoutine(current_);
    current_ = {};
    // Also ends the walks and clip waits that the behaviour started as routines of their own.
    stopAllRoutines();
}

void farmWalker::right() { gameObject().setLocalScale({1, 1, 1}); }
void farmWalker::left() { gameObject().setLocalScale({-1, 1, 1}); }

// The upper limit is left out, and the limits must be set first; startWander() does so before it
// places the animal.
int farmWalker::ranPos() const { return engine::random().rangeInt(leftLimit, rightLimit); }

void farmWalker::place(int x, float y) { gameObject().setPosition({static_cast<float>(x), y, 0}); }

void farmWalker::startBehaviour(Routine routine, const char* name) { current_ = startRoutine(std::move(routine), name); }

void farmWalker::startWander(int left, int right, float floorY, bool restart) {
    // A herd left walking by an hour cut short must not get a second cycle beside the first.
    stopBehaviour();
    leftLimit = left;
    rightLimit = right;
    if (!restart) place(ranPos(), floorY);
    startBehaviour(cycle(), "cycle");
}

void farmWalker::setSortingOrder(int order) {
    if (auto* sprite = gameObject().getComponent<engine::SpriteRenderer>())
        sprite->sortingOrder = order;
    else
        engine::logError(typeName(), " on ", gameObject().path(), ": no sprite to order");
}

}  // namespace hours
