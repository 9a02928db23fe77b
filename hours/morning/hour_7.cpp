/*
 * Plays the milking hour in the barn as a chain of routines. run() sets up doors, animals and
 * camera and starts the ready routine, which walks the man to the machine, attaches it to him and
 * hands over to the milk routine. That one goes through three cows and calls emptyTank() between
 * them. The machine's parent is the state handed from step to step: each cow's pass expects it
 * attached to the man when it begins. dogWeaker picks the form once in run(), and from then on it
 * is passed along as a flag. milkPushSe() runs beside the milking and ends through isMilkPush.
 */
#include "hours/morning/hour_7.hpp"

#include <string>

#include "core/camera_target.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"

namespace hours {

namespace {
constexpr float kStart = 34, kDogStart = 40, kMachinePlace = 67;
// Places along x in the room. The machine is let go at kMilkingPush and taken up again there by
// emptyTank, so both have to use the same value; kTankPush plays the same part at the tank end.
constexpr float kMilkingPush = -107, kStand = -135, kMilkingSpot = -121, kCowAway = -245, kManAway = -207;
constexpr float kDogBeside = -103, kTankPush = 50, kTankStep = 45, kTankWall = 55;
}  // namespace

void _7::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("doorOpen", &_7::doorOpen)
        .add("doorClose", &_7::doorClose)
        .add("milkMachine", &_7::milkMachine)
        .add("usiGroup", &_7::usiGroup)
        .add("niwaGroup", &_7::niwaGroup)
        .add("leftExit", &_7::leftExit);
}

const engine::MessageTable* _7::messages() const {
    static const engine::MessageTable table{{"run", &_7::run}, {"reset", &_7::reset}};
    return &table;
}

// Leaves before building any string when tracing is off. A negative cow drops the cow part: form
// "milk", step 4 and cow 0 give "milk 4 cow 0", while the tank steps give only "tank 4".
void _7::mark(const char* form, int step, int cow) {
    if (!engine::trace().enabled()) return;
    std::string marker = std::string(form) + " " + std::to_string(step);
    if (cow >= 0) marker += " cow " + std::to_string(cow);
    engine::trace().step(gameObject().path(), marker);
}

// As a child of the man the machine moves with his walk; without a parent it stays where he let go
// of it.
void _7::machineRides(bool withTheMan) {
    if (engine::GameObject* m = machine()) m->setParent(withTheMan ? father.get() : nullptr, true);
}

void _7::run() {
    if (doorOpen) doorOpen->setActive(true);
    if (leftExit) leftExit->setActive(true);
    if (doorClose) doorClose->setActive(false);
    fatherPosition(kStart, true);
    dogPosition(kDogStart, true);
    left(father);
    left(dog);
    if (milkMachine) milkMachine->crossFade("Default", 0);
    if (usiGroupScript* herd = usiGroup.get()) {
        herd->gameObject().setActive(true);
        herd->start_room();
    }
    if (niwatoriGroupScript* flock = niwaGroup.get()) {
        flock->gameObject().setActive(true);
        flock->start_room();
    }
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

// May cut in while a cow is being milked, so the machine is put back to "Default" whatever it was
// doing. The two dog calls are made for both forms, though only the stronger dog is ever set to
// watch or follow the man.
void _7::reset() {
    dogTargetAttentionStop();
    dogTogetherStop();
    if (doorOpen) doorOpen->setActive(false);
    if (doorClose) doorClose->setActive(true);
    if (milkMachine) milkMachine->crossFade("Default", 0);
    parentReset(false);
}

Routine _7::ready() { return _ready(false); }
Routine _7::ready_weaker() { return _ready(true); }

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
    // Must happen before the milk routine starts, whose first step already walks with the machine
    // and does not attach it itself.
    machineRides(true);
    startRoutine(weaker ? milk_weaker() : milk(), weaker ? "milk_weaker" : "milk");
}

// One pass per cow: push the machine to the stand, call the cow, fit the machine, milk, take it
// off, send the cow away, empty the tank. Without a herd the count is 0, every pass is skipped and
// the routine simply ends.
Routine _7::_milk(bool weaker) {
    const char* form = weaker ? "milk_weaker" : "milk";
    const size_t cows = usiGroup ? usiGroup->usis.size() : 0;
    for (int usiCount = 0; usiCount < 3; ++usiCount) {
        usiScript* cow = size_t(usiCount) < cows ? usiGroup->usis[size_t(usiCount)].get() : nullptr;
        if (!cow) continue;  // said once when the herd woke
        engine::GameObject& cowObject = cow->gameObject();

        mark(form, 1, usiCount);
        sePlay("car_turn", 0, 1, true);
        co_await fatherMove(kMilkingPush, 0, carry);

        mark(form, 2, usiCount);
        seStop("car_turn", 0.3f);
        // The weaker dog walks over only for the first cow and stays there for the others, because
        // this form never makes it follow the man again.
        if (weaker && usiCount == 0) {
            dogMove(kDogBeside, 0, false);
            dogWaitMove(sleepSet, "");
        }
        co_await wait(1);

        mark(form, 3, usiCount);
        machineRides(false);
        const float x = father ? father->position().x : 0;
        // A step of 18 towards the cow's side. With the man at -107, a cow at -200 sends him to
        // -125 and a cow at 0 sends him to -89.
        co_await fatherMove(x < cowObject.position().x ? x + 18 : x - 18, 0);

        mark(form, 4, usiCount);
        co_await fatherCross(getOneMiddle);

        mark(form, 5, usiCount);
        orderChange(Obj(&cowObject), 0);
        co_await cow->callFather(usiScript::kMilkingPlace);

        mark(form, 6, usiCount);
        co_await fatherMove(kStand, 1);

        mark(form, 7, usiCount);
        co_await fatherCross(squatIdle);
        co_await wait(1);

        mark(form, 8, usiCount);
        co_await fatherCross(squatWork);

        mark(form, 9, usiCount);
        fatherCross(squatGet);
        // The squatting state runs on while the machine changes 0.7 s into it; taking the machine
        // off further down uses the same timing.
        co_await wait(0.7f);

        mark(form, 10, usiCount);
        if (milkMachine) milkMachine->crossFade("use", 0);
        sePlay("milkmachine_joint");
        co_await wait(1.5f);

        mark(form, 11, usiCount);
        co_await fatherCross(squatStand);
        co_await wait(1);

        mark(form, 12, usiCount);
        // The following has to end before the man moves, or it would work against the dog's own
        // walk to kDogBeside in the next step.
        dogTogetherStop();
        co_await fatherMove(kMilkingSpot, 1);

        mark(form, 13, usiCount);
        if (!weaker) {
            dogMove(kDogBeside, 0, false);
            dogWaitMove(sitIdle, sitSippo);
        }
        co_await wait(1);

        // The milking itself: as long in both forms.
        const float doze = 600.0f * float(usiCount + 1);
        mark(form, 14, usiCount);
        // Only the first cow asks for the music, so the later ones do not start it again.
        if (usiCount == 0) bgmDilay(7, bgm_am, false, 1, false);
        startRoutine(milkPushSe(), "milkPushSe");
        fatherCross("milk_get");
        // Hidden for as long as the man is in "milk_get", and shown again in the step that returns
        // him to idle.
        if (engine::GameObject* m = machine()) m->setActive(false);
        // The weak form waits in one piece what the other splits into 30 + 30 + 60 s around the
        // dog's changes. With the doze of 600, 1200 or 1800 s both forms milk for 720, 1320 and
        // 1920 s.
        co_await wait(weaker ? 120 : 30);

        if (weaker) {
            mark(form, 15, usiCount);
            co_await wait(doze);
        } else {
            mark(form, 15, usiCount);
            dogCrossSet({huse, huseSippo});
            co_await wait(30);
            mark(form, 16, usiCount);
            dogCrossSet({huseUnder, huseUnderIdle});
            co_await wait(60);
            mark(form, 17, usiCount);
            dogCross(huseUnderSleep);
            co_await wait(doze);
        }

        mark(form, 18, usiCount);
        if (!weaker) dogCross(huseUnderIdle);
        if (engine::GameObject* m = machine()) m->setActive(true);
        fatherCross(idle);
        // Ends milkPushSe at its next test, at most 1.21 s later and without another sound.
        isMilkPush = false;
        co_await fatherMove(kStand, 1);

        mark(form, 19, usiCount);
        if (weaker) dogCross(huseUnderIdle);
        co_await fatherCross(squatIdle);

        mark(form, 20, usiCount);
        if (!weaker) dogTogether();
        co_await wait(1);

        mark(form, 21, usiCount);
        co_await fatherCross(squatWork);

        mark(form, 22, usiCount);
        fatherCross(squatGet);
        co_await wait(0.7f);

        mark(form, 23, usiCount);
        if (milkMachine) milkMachine->crossFade("Default", 0);
        co_await wait(1.5f);

        mark(form, 24, usiCount);
        co_await fatherCross(squatStand);

        mark(form, 25, usiCount);
        if (weaker) dogCross(huseUnderSleep);
        // Not awaited, so man and cow walk off together; he stops 38 short of her place and then
        // turns left after her.
        fatherMove(kManAway, 1);
        co_await cow->callFather(kCowAway);

        mark(form, 26, usiCount);
        left(father);
        co_await wait(1);

        if (usiCount == 2) co_return;  // the last cow: no tank to empty
        co_await emptyTank();
    }
}

// Across the barn to the wall and back; the next cow follows.
Routine _7::emptyTank() {
    // Starts with the machine standing at kMilkingPush, where the cow's pass left it, and ends
    // with it attached to the man at kTankPush, as the next pass needs it.
    mark("tank", 1);
    co_await fatherMove(kMilkingPush, -1);

    mark("tank", 2);
    fatherCross(idle + carry);
    co_await wait(1);

    mark("tank", 3);
    machineRides(true);
    sePlay("car_turn", 0, 1, true);
    co_await fatherMove(kTankPush, 0, carry);

    mark("tank", 4);
    fatherCross(idle);
    machineRides(false);
    seStop("car_turn", 0.3f);
    co_await wait(1);

    mark("tank", 5);
    co_await fatherMove(kTankStep, 0);

    mark("tank", 6);
    // The machine's order is 0 only while he is at the wall; it goes to 3 when he has stepped
    // back, before he takes hold again.
    if (engine::GameObject* m = machine()) orderChange(Obj(m), 0);
    co_await fatherMove(kTankWall, 0, back);

    mark("tank", 7);
    co_await wait(1);

    mark("tank", 8);
    fatherCross(backWorkMiddle);
    co_await wait(3);

    mark("tank", 9);
    sePlay("tank_get", 0.2f);
    co_await fatherCross(getOneBack);

    mark("tank", 10);
    fatherCross(idle + back);
    sePlay("tank_put");
    co_await wait(1);

    mark("tank", 11);
    co_await fatherMove(kTankStep, 0);

    mark("tank", 12);
    if (engine::GameObject* m = machine()) orderChange(Obj(m), 3);
    co_await fatherMove(kTankPush, 0);

    mark("tank", 13);
    fatherCross(idle + carry);
    co_await wait(1);

    mark("tank", 14);
    machineRides(true);
}

// Sets its own flag, then plays a push sound every 1.21 s until another routine clears it. If the
// flag is cleared within the first 0.25 s nothing is heard. num goes back into the draw as the
// previous pick.
Routine _7::milkPushSe() {
    isMilkPush = true;
    co_await wait(0.25f);
    int num = 0;
    while (isMilkPush) {
        num = randomNoSame(num, 3);
        sePlay("milkmachine_push_" + std::to_string(num));
        co_await wait(1.21f);
    }
}

}  // namespace hours
