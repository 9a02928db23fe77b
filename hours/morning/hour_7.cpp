#include "hours/morning/hour_7.hpp"

#include <string>

#include "core/camera_target.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"

namespace hours {

namespace {
constexpr float kStart = 34, kDogStart = 40, kMachinePlace = 67;
}  // namespace

const engine::MessageTable* _7::messages() const {
    static const engine::MessageTable table{{"run", &_7::run}, {"reset", &_7::reset}};
    return &table;
}

void _7::run() {
    barnDoorsOpen(true);
    if (leftExit) leftExit->setActive(true);
    fatherPosition(kStart, true);
    dogPosition(kDogStart, true);
    left(father);
    left(dog);
    machineDefault();
    animalsIntoTheBarn();
    backgroundSet(true, false);
    proCameraStart(father);
    cameraOffset(0, 0, 0);
    if (dogWeaker) {
        startRoutine(ready_weaker(), "ready_weaker");
    } else {
        dogTargetAttention(father);
        startRoutine(ready(), "ready");
    }
}

void _7::reset() {
    dogTargetAttentionStop();
    dogTogetherStop();
    barnDoorsOpen(false);
    machineDefault();
    parentReset(false);
}

Routine _7::_ready(bool weaker) {
    const char* form = weaker ? "ready_weaker" : "ready";
    mark(form, 1);
    fatherCross(idle);
    dogCross(weaker ? huseUnderSleep : idle);
    co_await wait(3);

    mark(form, 2);
    if (!weaker) dogTogether();
    cameraOffset(4, 0, 4);
    co_await fatherMove(kMachinePlace, -1);

    mark(form, 3);
    if (weaker) dogCross(huseUnderIdle);
    co_await wait(1);

    mark(form, 4);
    machineRides(true);
    startRoutine(weaker ? milk_weaker() : milk(), weaker ? "milk_weaker" : "milk");
}

}  // namespace hours
