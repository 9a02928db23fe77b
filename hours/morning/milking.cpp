/*
 * Directs the man, the dog, the cows and the machine through the milking as one long coroutine.
 * milking() runs a pass per cow and hands over to emptyTank() between passes, which ends with the
 * machine attached to the man again, as the next pass's push needs. Awaited calls hold the
 * sequence up; calls without an await overlap with the wait after them. isMilkPush is the signal
 * that ends the pump sound, which runs as a routine of its own. Missing cows are skipped, and the
 * machine, doors and groups are tested for null before use.
 */
#include "hours/morning/milking.hpp"

#include <string>

#include "engine/trace.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
// Stops along x. kMilkingSpot equals the cow's own kMilkingX, so man and cow meet at -121; change
// them together.
constexpr float kMilkingPush = -107, kStand = -135, kMilkingSpot = -121, kCowAway = -245, kManAway = -207;
constexpr float kDogBeside = -103, kTankPush = 50, kTankStep = 45, kTankWall = 55;
}  // namespace

void milkingHour::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("doorOpen", &milkingHour::doorOpen)
        .add("doorClose", &milkingHour::doorClose)
        .add("milkMachine", &milkingHour::milkMachine)
        .add("usiGroup", &milkingHour::usiGroup)
        .add("niwaGroup", &milkingHour::niwaGroup)
        .add("leftExit", &milkingHour::leftExit);
}

// Tracing off costs no string work; a negative cow leaves the detail empty.
void milkingHour::mark(const char* form, int step, int cow) {
    if (!engine::trace().enabled()) return;
    stepMarker(gameObject(), form, step, cow >= 0 ? "cow " + std::to_string(cow) : std::string());
}

void milkingHour::machineRides(bool withTheMan) {
    if (engine::GameObject* m = machine()) m->setParent(withTheMan ? father.get() : nullptr, true);
}

void milkingHour::machineDefault() {
    if (milkMachine) milkMachine->crossFade("Default", 0);
}

void milkingHour::barnDoorsOpen(bool open) {
    if (doorOpen) doorOpen->setActive(open);
    if (doorClose) doorClose->setActive(!open);
}

// Calling this again scatters the animals afresh, since start_room() ends their behaviour and
// places each at a random x.
void milkingHour::animalsIntoTheBarn() {
    if (usiGroupScript* herd = usiGroup.get()) {
        herd->gameObject().setActive(true);
        herd->start_room();
    }
    if (niwatoriGroupScript* flock = niwaGroup.get()) {
        flock->gameObject().setActive(true);
        flock->start_room();
    }
}

// Null for an index out of range as well as for an empty slot, so callers test only the result.
usiScript* milkingHour::cow(int index) const {
    if (!usiGroup || index < 0 || size_t(index) >= usiGroup->usis.size()) return nullptr;
    return usiGroup->usis[size_t(index)].get();
}

// The step numbers are each hour's own: s(morning, evening).
Routine milkingHour::milking(MilkingForm form) {
    const bool weaker = form.weaker, evening = form.evening;
    // Picks the marker number: s(3, 2) is 3 in the morning and 2 in the evening. The extra evening
    // marks 7 and 12 bring the evening count from one behind to level, then to one ahead.
    auto s = [evening](int morning, int eveningStep) { return evening ? eveningStep : morning; };
    const char* name = form.name;
    for (int usiCount = 0; usiCount < 3; ++usiCount) {
        usiScript* c = cow(usiCount);
        if (!c) continue;  // said once when the herd woke
        engine::GameObject& cowObject = c->gameObject();

        mark(name, s(1, 0), usiCount);
        sePlay("car_turn", 0, 1, true);
        co_await fatherMove(kMilkingPush, 0, carry);

        mark(name, s(2, 1), usiCount);
        seStop("car_turn", 0.3f);
        // The weaker morning places the dog once, before the first milking; the weaker evening
        // gives it no cue at all in this routine.
        if (weaker && !evening && usiCount == 0) {
            dogMove(kDogBeside, 0, false);
            dogWaitMove(sleepSet, "");
        }
        co_await wait(1);

        mark(name, s(3, 2), usiCount);
        // Detached before he steps away, or the machine would move with him.
        machineRides(false);
        const float x = father ? father->position().x : 0;
        // A step of 18 towards the cow: from -107, a cow at -60 brings him to -89 and one at -150
        // to -125.
        co_await fatherMove(x < cowObject.position().x ? x + 18 : x - 18, 0);

        mark(name, s(4, 3), usiCount);
        co_await fatherCross(getOneMiddle);

        mark(name, s(5, 4), usiCount);
        orderChange(Obj(&cowObject), 0);
        // kMilkingPlace is a marker value, not an x: the cow walks to -121, turns right and starts
        // grazing there.
        co_await c->callFather(usiScript::kMilkingPlace);

        mark(name, s(6, 5), usiCount);
        co_await fatherMove(kStand, 1);

        mark(name, s(7, 6), usiCount);
        co_await fatherCross(squatIdle);
        if (evening) mark(name, 7, usiCount);
        co_await wait(1);

        mark(name, 8, usiCount);
        co_await fatherCross(squatWork);

        mark(name, 9, usiCount);
        // Not awaited: the fixed 0.7 sets the pace, whatever the clip's length.
        fatherCross(squatGet);
        co_await wait(0.7f);

        mark(name, 10, usiCount);
        if (milkMachine) milkMachine->crossFade("use", 0);
        sePlay("milkmachine_joint");
        co_await wait(1.5f);

        mark(name, 11, usiCount);
        co_await fatherCross(squatStand);
        if (evening) mark(name, 12, usiCount);
        co_await wait(1);

        mark(name, s(12, 13), usiCount);
        if (!(evening && weaker)) dogTogetherStop();
        co_await fatherMove(kMilkingSpot, 1);

        mark(name, s(13, 14), usiCount);
        if (!weaker) {
            dogMove(kDogBeside, 0, false);
            dogWaitMove(sitIdle, sitSippo);
        }
        co_await wait(1);

        // The milking itself: as long in every form.
        const float doze = 600.0f * float(usiCount + 1);
        mark(name, s(14, 15), usiCount);
        if (!evening && usiCount == 0) bgmDilay(7, bgm_am, false, 1, false);
        startRoutine(milkPushSe(), "milkPushSe");
        fatherCross("milk_get");
        if (engine::GameObject* m = machine()) m->setActive(false);
        // Both branches add up to the same: for the first cow 120 + 600, or 30 + 30 + 60 + 600, is
        // 720; the second takes 1320 and the third 1920.
        co_await wait(weaker && !evening ? 120 : 30);

        if (weaker && !evening) {
            mark(name, 15, usiCount);
            co_await wait(doze);
        } else {
            mark(name, s(15, 16), usiCount);
            if (!weaker) dogCrossSet({huse, huseSippo});
            co_await wait(30);
            mark(name, s(16, 17), usiCount);
            if (!weaker) dogCrossSet({huseUnder, huseUnderIdle});
            co_await wait(60);
            mark(name, s(17, 18), usiCount);
            if (!weaker) dogCross(huseUnderSleep);
            co_await wait(doze);
        }

        mark(name, s(18, 19), usiCount);
        if (!weaker) dogCross(huseUnderIdle);
        if (engine::GameObject* m = machine()) m->setActive(true);
        fatherCross(idle);
        isMilkPush = false;
        co_await fatherMove(kStand, 1);

        mark(name, s(19, 20), usiCount);
        if (weaker && !evening) dogCross(huseUnderIdle);
        co_await fatherCross(squatIdle);

        mark(name, s(20, 21), usiCount);
        if (!weaker) dogTogether();
        co_await wait(1);

        mark(name, s(21, 22), usiCount);
        co_await fatherCross(squatWork);

        mark(name, s(22, 23), usiCount);
        fatherCross(squatGet);
        co_await wait(0.7f);

        mark(name, s(23, 24), usiCount);
        machineDefault();
        co_await wait(1.5f);

        mark(name, s(24, 25), usiCount);
        co_await fatherCross(squatStand);

        if (evening) {
            // Let go where she stands, to wander the barn again.
            mark(name, 26, usiCount);
            c->start_room(true);
            co_await wait(4);
        } else {
            mark(name, 25, usiCount);
            if (weaker) dogCross(huseUnderSleep);
            // The man sets off without an await, so he and the cow walk at the same time; only her
            // arrival is waited for.
            fatherMove(kManAway, 1);
            co_await c->callFather(kCowAway);

            mark(name, 26, usiCount);
            left(father);
            co_await wait(1);
        }

        if (usiCount == 2) co_return;  // the last cow: no tank to empty
        co_await emptyTank();
    }
}

// Across the barn to the wall and back; the next cow follows.
Routine milkingHour::emptyTank() {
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
    // Left at 50 while he goes on to 45 and the wall at 55 alone.
    machineRides(false);
    seStop("car_turn", 0.3f);
    co_await wait(1);

    mark("tank", 5);
    co_await fatherMove(kTankStep, 0);

    mark("tank", 6);
    // Order 0 holds for the visit to the wall; step 12 puts 3 back.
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
    // Attached for the next pass, which pushes it to -107 and detaches it there; milking() itself
    // does not attach it before the first push.
    machineRides(true);
}

Routine milkingHour::milkPushSe() {
    isMilkPush = true;
    co_await wait(0.25f);
    int num = 0;
    // The flag is read once per 1.21, so the loop can outlive its clearing by up to that long but
    // plays nothing more.
    while (isMilkPush) {
        num = randomNoSame(num, 3);
        sePlay("milkmachine_push_" + std::to_string(num));
        co_await wait(1.21f);
    }
}

}  // namespace hours
