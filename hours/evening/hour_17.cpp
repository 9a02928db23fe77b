/*
 * Drives the hour from the pasture to the milking as a chain of routines. run places man, dog and
 * cows outside and starts _ready, whose walk home ends in a cut to the barn; _milkReady takes over
 * there and starts the milking that comes from milkingHour. loop enters the chain at _milkReady,
 * so it has to set up in the barn what _ready would have left behind. A bool carries the choice of
 * the weak dog's form down the chain, and reset gives back the draw orders and ends the dog's
 * modes.
 */
#include "hours/evening/hour_17.hpp"

#include <cmath>

#include "core/main_script.hpp"

namespace hours {

namespace {
constexpr float kOutStart = -116, kDogOutStart = -128, kFarEnd = -514, kCowHome = -75;
// The walk home aims at -104, while the loop that watches it ends at -105, so arriving at the
// target ends the loop. kCatchUp and kPassBy are distances between man and cow, not places.
constexpr float kHomeWalk = -104, kHomeLine = -105, kCatchUp = 20, kPassBy = 40;
constexpr float kBarnMan = -207, kBarnDog = -215, kLoopMan = 34, kLoopDog = 40, kDogSleeps = -103;
constexpr float kMachinePlace = 67;
}  // namespace

void _17::fields(engine::Fields& f) {
    milkingHour::fields(f);
    f.add("doorFarm", &_17::doorFarm);
}

const engine::MessageTable* _17::messages() const {
    static const engine::MessageTable table{{"run", &_17::run}, {"loop", &_17::loop}, {"reset", &_17::reset}};
    return &table;
}

void _17::cowOrders(int order) {
    for (int i = 0; i < 3; ++i)
        if (usiScript* c = cow(i)) orderChange(Obj(&c->gameObject()), order);
}

void _17::run() {
    barnDoorsOpen(true);
    if (doorFarm) {
        doorFarm->setActive(true);
        timeZoneHsvChange(doorFarm);
    }
    if (leftExit) leftExit->setActive(true);
    fatherPosition(kOutStart, false);
    dogPosition(kDogOutStart, false);
    left(father);
    left(dog);
    backgroundSet(false, false);
    machineDefault();
    if (usiGroupScript* herd = usiGroup.get()) {
        herd->gameObject().setActive(true);
        herd->start_world();
    }
    orderChange(dog, -12);
    orderChange(father, -13);
    // The cows get -14, -15 and -16, following the man's -13; once they are in the barn they all
    // share -1.
    for (int i = 0; i < 3; ++i)
        if (usiScript* c = cow(i)) orderChange(Obj(&c->gameObject()), -14 - i);
    if (usiScript* first = cow(0)) first->goHomeWait();
    if (niwatoriGroupScript* flock = niwaGroup.get()) {
        flock->gameObject().setActive(true);
        flock->start_room();
    }
    dogTargetAttention(father);
    proCameraStart(father);
    if (dogWeaker)
        startRoutine(ready_weaker(), "ready_weaker");
    else
        startRoutine(ready(), "ready");
    bgmDilay(5, bgm_pm, false, 1, false);
}

void _17::loop() {
    barnDoorsOpen(true);
    if (leftExit) leftExit->setActive(true);
    fatherPosition(kLoopMan, true);
    left(father);
    machineDefault();
    animalsIntoTheBarn();
    backgroundSet(true, false);
    proCameraStart(father);
    cameraOffset(0, -3, 0);
    if (dogWeaker) {
        dogPosition(kDogSleeps, true);
        left(dog);
        dogCross(huseUnderSleep);
        startRoutine(milkReady_weaker(), "milkReady_weaker");
    } else {
        dogPosition(kLoopDog, true);
        left(dog);
        dogTargetAttention(father);
        // _milkReady does not call dogTogether. Coming from run it was called in step 2 of _ready,
        // so this entrance has to do it.
        dogTogether();
        startRoutine(milkReady(), "milkReady");
    }
}

void _17::reset() {
    dogTargetAttentionStop();
    dogTogetherStop();
    // The outdoor orders from run still stand if the hour ends before the cut to the barn, so they
    // are given back here too.
    orderChange(dog, 5);
    orderChange(father, 1);
    cowOrders(-1);
    barnDoorsOpen(false);
    machineDefault();
    parentReset(false);
}

Routine _17::_ready(bool weaker) {
    const char* form = weaker ? "ready_weaker" : "ready";
    // The weak form has one step more after the walk home.
    auto s = [weaker](int step) { return weaker && step >= 8 ? step + 1 : step; };

    mark(form, 1);
    dogCross(idle);
    fatherCross(idle);
    co_await wait(3);

    mark(form, 2);
    dogTogether();
    co_await fatherMove(kFarEnd, 1);

    mark(form, 3);
    co_await wait(1);

    mark(form, 4);
    cameraOffset(30, 0, 5);
    co_await fatherCross(getOneMiddle);

    mark(form, 5);
    usiScript* first = cow(0);
    if (first) first->callFather(kCowHome);
    co_await wait(1);

    mark(form, 6);
    for (int i = 1; i < 3; ++i)
        if (usiScript* c = cow(i)) startRoutine(usiGoHomeWait(engine::Ref<usiScript>(c)), "usiGoHomeWait");
    // Held as a Ref because the loop below looks her up again each frame; with no cow there he
    // walks on without stopping.
    const engine::Ref<usiScript> targetUsi(first);

    // Behind the first cow, stopping whenever he catches up with her.
    mark(form, 7);
    fatherMove(kHomeWalk, 0);
    while (father && father->position().x < kHomeLine) {
        const usiScript* c = targetUsi.get();
        // The distance counts on either side of her: with the cow at -180 and the man at -195 it
        // is 15, so he stops, waits 2 and sets off again for the same target.
        if (c && std::abs(c->gameObject().position().x - father->position().x) < kCatchUp) {
            fatherMoveStop();
            co_await wait(2);
            fatherMove(kHomeWalk, 0);
        } else {
            co_await engine::nextFrame();
        }
    }
    if (weaker)
        co_await dogWaitMove("", "");
    else
        co_await fatherWaitMove("");

    if (weaker) {
        mark(form, 8);
        dogTargetAttentionStop();
        dogTogetherStop();
        co_await dogMove(kHomeWalk, 0, false);
    }

    // s(8) is 8 with the strong dog and 9 with the weak one, whose own walk took step 8; the form
    // thus ends at 12 or 13.
    mark(form, s(8));
    // Without a main script the bars are left out and the cut still takes place.
    if (core::mainScript* m = main.get()) co_await m->letterBoxClose(1);

    // Into the barn behind the bars.
    mark(form, s(9));
    fatherPosition(kBarnMan, true);
    dogPosition(kBarnDog, true);
    cameraOffset(4, 0, 0);
    orderChange(dog, 5);
    orderChange(father, 1);
    cowOrders(-1);
    if (usiGroupScript* herd = usiGroup.get()) herd->start_room();
    if (weaker)
        dogSleep();
    else
        dogCross(sitSippo);
    backgroundSet(true, false);
    co_await wait(1);

    mark(form, s(10));
    if (core::mainScript* m = main.get()) co_await m->letterBoxOpen(1);

    mark(form, s(11));
    co_await wait(1);

    mark(form, s(12));
    startRoutine(weaker ? milkReady_weaker() : milkReady(), weaker ? "milkReady_weaker" : "milkReady");
}

Routine _17::usiGoHomeWait(engine::Ref<usiScript> usi) {
    while (true) {
        // Looked up each frame, so a cow that is gone ends the routine.
        usiScript* c = usi.get();
        if (!c) co_return;
        if (father && std::abs(c->gameObject().position().x - father->position().x) < kPassBy) {
            c->callFather(kCowHome);
            co_return;
        }
        co_await engine::nextFrame();
    }
}

Routine _17::_milkReady(bool weaker) {
    const char* form = weaker ? "milkReady_weaker" : "milkReady";
    mark(form, 1);
    co_await fatherMove(kMachinePlace, -1);

    mark(form, 2);
    if (weaker) {
        // Neither call is awaited, so the dog goes to its sleeping place while the man carries on
        // with the machine. Coming from loop it already lies at -103.
        dogMove(kDogSleeps, -1, false);
        dogWaitMove(sleepSet, "");
    }
    co_await wait(1);

    mark(form, 3);
    machineRides(true);
    startRoutine(weaker ? milk_weaker() : milk(), weaker ? "milk_weaker" : "milk");
}

}  // namespace hours
