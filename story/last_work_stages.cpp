/*
 * Plays the first four last-work stages, from work on the machine through filling and watching it
 * to stroking the dog beside it. The message "run" sets a stage up from the start: man, common
 * set-up, props, lamp checker, then the routine that carries the action, which stage 3 does
 * without. Stage 1 also answers "loop", which enters after the filling. Stages 1 and 2 end in the
 * shared monitorWork. Positions are absolute numbers repeated between methods, so a prop moved in
 * one place must be moved in the others.
 */
#include "story/last_work_stages.hpp"

#include "core/main_script.hpp"
#include "engine/random.hpp"
#include "story/machine_parts.hpp"

namespace story {

namespace {
// The lamp checker takes objects, while stages 1 to 3 hold the machine as an animator. A missing
// animator gives an empty entry.
Obj objectOf(const Ref<engine::SpriteAnimator>& a) { return a ? Obj(&a->gameObject()) : Obj{}; }
}  // namespace

// ---- stage 0 -------------------------------------------------------------------

void lastWork_0::fields(engine::Fields& f) {
    timeZoneLastWorkScript::fields(f);
    f.add("danboll", &lastWork_0::danboll).add("isu", &lastWork_0::isu).add("machine", &lastWork_0::machine);
}

const engine::MessageTable* lastWork_0::messages() const {
    // Built at the first call and shared by all instances. It is static because its address is
    // handed out and has to stay valid after the return.
    static const engine::MessageTable table{{"run", &lastWork_0::run}, {"reset", &lastWork_0::reset}};
    return &table;
}

void lastWork_0::run() {
    mark(*this, "run 1");
    fatherPosition(459, true);
    right(father);
    fatherCross(work + "0");
    commonSetup();
    mark(*this, "run 2");
    partsScript = parts();
    if (sleepMachinePartsScript* p = partsScript.get()) p->partsSetup(12);
    // The box stands at 109 here and at 102 in the later stages.
    moveToLocal(danboll, 109, -33, 0);
    mark(*this, "run 3");
    startRoutine(timeColorChecker({danboll, isu, machine}), "timeColorChecker");
    mark(*this, "run 4");
    startRoutine(lastwork(), "lastwork");
}

// An endless round: a burst of work, a walk to the box at 499, a search in it, then back to the
// machine on the other side. Since run puts him at 459, the bursts take place at 459, 487, 459 and
// so on.
Routine lastWork_0::lastwork() {
    bool side = true;
    for (;;) {
        mark(*this, "lastwork 1");
        // The upper end is excluded, which gives 30 to 49 gestures.
        const int n = engine::random().rangeInt(30, 50);
        int lastState = 0, lastSe = 0;
        mark(*this, "lastwork 2");
        for (int i = 0; i < n; ++i) {
            // The previous draw goes back in each time, separately for pose and sound, so the two
            // sequences do not depend on each other. Both start from 0 in every burst.
            lastState = randomNoSame(lastState, 6);
            lastSe = randomNoSame(lastSe, 6);
            burstStates.push_back(lastState);
            burstSounds.push_back(lastSe);
            sePlay("work_" + std::to_string(lastSe));
            // Awaited, so a gesture plays to its end before the random pause begins and the next
            // one is drawn.
            co_await fatherCross(work + std::to_string(lastState));
            co_await wait(engine::random().rangeFloat(0.3f, 1.f));
        }
        mark(*this, "lastwork 3");
        co_await fatherCross(backSquatStand);
        co_await wait(1);
        mark(*this, "lastwork 4");
        co_await fatherMove(499, 1, back);
        co_await wait(1);
        mark(*this, "lastwork 5");
        sePlay("danboll_asaru_" + std::to_string(engine::random().rangeInt(0, 5)), 0.4f);
        co_await fatherCross(danbollGet);
        co_await wait(1);
        mark(*this, "lastwork 6");
        // Chosen before the wait: g++ 12 mis-evaluates a conditional inside co_await.
        const RoutineHandle toSide = side ? fatherMove(487, -1, back) : fatherMove(459, 1, back);
        co_await toSide;
        side = !side;
        co_await wait(1);
        mark(*this, "lastwork 7");
        co_await fatherCross(backSquat);
        co_await wait(1);
    }
}

// ---- stage 1 -------------------------------------------------------------------

void lastWork_1::fields(engine::Fields& f) {
    timeZoneLastWorkScript::fields(f);
    f.add("machine", &lastWork_1::machine)
        .add("danboll", &lastWork_1::danboll)
        .add("isu", &lastWork_1::isu)
        .add("bottle_fill", &lastWork_1::bottle_fill)
        .add("bottles_empty", &lastWork_1::bottles_empty)
        .add("setumeisho", &lastWork_1::setumeisho);
}

const engine::MessageTable* lastWork_1::messages() const {
    static const engine::MessageTable table{
        {"run", &lastWork_1::run}, {"loop", &lastWork_1::loop}, {"reset", &lastWork_1::reset}};
    return &table;
}

// liquidIn and loop both work on this checked list and not on the bound field, so it has to be
// built before either message arrives.
void lastWork_1::awake() { bottles_ = checkedList(*this, "bottles_empty", bottles_empty, kBottles); }

void lastWork_1::run() {
    mark(*this, "run 1");
    fatherPosition(459, true);
    right(father);
    fatherCross(work + "0");
    commonSetup();
    mark(*this, "run 2");
    if (sleepMachinePartsScript* p = parts()) p->partsSetup(-1);
    show(machine, true);
    show(setumeisho, true);
    moveToLocal(danboll, 102, -33, 0);
    mark(*this, "run 3");
    startRoutine(timeColorChecker({objectOf(machine), danboll, isu, setumeisho}), "timeColorChecker");
    mark(*this, "run 4");
    startRoutine(liquidIn(), "liquidIn");
}

// Opens the lid, then for each bottle fetches a full one from the box, pours it in and sets the
// empty one on the table, closes the lid, lays the manual ready and hands over to monitorCheck.
// Each step waits for the one before, because the walks start from where the last one ended.
Routine lastWork_1::liquidIn() {
    mark(*this, "liquidIn 1");
    co_await wait(1);
    mark(*this, "liquidIn 2");
    co_await fatherCross(backSquatStand);
    co_await wait(1);
    mark(*this, "liquidIn 3");
    co_await fatherMove(468, 1, back);
    co_await wait(1);
    mark(*this, "liquidIn 4");
    // Started but not awaited: the picture changes to the open lid half a second into the gesture,
    // when his hand is there. The closing below works the same way.
    fatherCross(backGetMiddle);
    sePlay("machine_huta_open", 0.4f);
    co_await wait(0.5f);
    mark(*this, "liquidIn 5");
    play(machine, machine_sleep_open);
    co_await wait(1);
    mark(*this, "liquidIn 6");
    int i = 0;
    co_await fatherMove(490, 1, back);
    co_await wait(1);
    for (;;) {
        mark(*this, "liquidIn 7");
        // Cycles through the five search sounds in order, unlike stage 0, which draws one at
        // random.
        sePlay("danboll_asaru_" + std::to_string(i % 5), 0.4f);
        co_await fatherCross(danbollGet);
        mark(*this, "liquidIn 8");
        fatherCross(idle);
        // One full bottle serves every round. It is shown in his hand here and hidden after
        // pouring, when the empty bottle of this round takes its place.
        showLit(bottle_fill);
        fatherHave(bottle_fill, 0, 0);
        co_await fatherMove(478, -1);
        co_await wait(1);
        mark(*this, "liquidIn 9");
        // The sound follows the filling level: bottles 0 to 2 use the first, 3 and 4 the second,
        // and from 5 on the third.
        sePlay(i < 3 ? "milk_in_0" : i < 5 ? "milk_in_1" : "milk_in_2", 0.6f);
        co_await fatherCross(machineBottleIn);
        co_await wait(1);
        mark(*this, "liquidIn 10");
        // He lets go before the full bottle is hidden, so that his hand is free for the empty one.
        fatherNotHave();
        show(bottle_fill, false);
        const Obj bottle = *at(bottles_, i);
        showLit(bottle);
        // Raised while it is carried; putTwo gives it its final order on the table.
        orderChange(bottle, 3);
        // The slot may be empty. Then nothing is put in his hand, but the walk and the rest of the
        // round go on.
        if (bottle) fatherHave(bottle, 0, 0);
        // He stops 10 to the right of the bottle's place. Bottle 0 goes to 434 with order -10 and
        // he stands at 444; bottle 3 goes to 422 with order -7 and he stands at 432.
        co_await fatherMove(444.f - 4.f * static_cast<float>(i), -1);
        mark(*this, "liquidIn 11");
        sePlay("table_knock_" + std::to_string(engine::random().rangeInt(0, 5)), 0.5f);
        co_await putTwo(bottle, 434.f - 4.f * static_cast<float>(i), 182, i - 10);
        co_await wait(1);
        mark(*this, "liquidIn 12");
        ++i;
        // After the last bottle he goes to 468, where he opened the lid, and not back to the box
        // at 490.
        if (i >= static_cast<int>(kBottles)) {
            co_await fatherMove(468, 1, back);
            break;
        }
        co_await fatherMove(490, 1, back);
        co_await wait(1);
    }
    mark(*this, "liquidIn 13");
    co_await wait(1);
    fatherCross(backGetMiddle);
    sePlay("machine_huta_close", 0.4f);
    co_await wait(0.5f);
    mark(*this, "liquidIn 14");
    play(machine, machine_sleep);
    co_await wait(1);
    mark(*this, "liquidIn 15");
    co_await fatherMove(476, 1, back);
    mark(*this, "liquidIn 16");
    fatherCross(backGetMiddle);
    co_await wait(0.5f);
    mark(*this, "liquidIn 17");
    sePlay("table_knock_3");
    // The manual slides to the place where setupAfterFilling puts it at once; the two targets must
    // agree.
    moveToLocal(setumeisho, 84, -20, 0.3f, false, nomalAnimationCurve, true);
    co_await wait(1);
    mark(*this, "liquidIn 18");
    // Started as a routine of its own, so this one can end. monitorWork begins with the walk from
    // 476 to 458.
    startRoutine(monitorCheck(), "monitorCheck");
}

// Puts the props where liquidIn leaves them, without the bottles, which loop places itself.
void lastWork_1::setupAfterFilling() {
    if (sleepMachinePartsScript* p = parts()) p->partsSetup(-1);
    show(machine, true);
    show(setumeisho, true);
    startRoutine(timeColorChecker({objectOf(machine), danboll, isu, setumeisho}), "timeColorChecker");
    moveToLocal(danboll, 102, -33, 0);
    moveToLocal(setumeisho, 84, -20, 0);
}

// Enters the stage with the filling already done: the man at 458, the lid closed and the bottles
// on the table.
void lastWork_1::loop() {
    mark(*this, "loop 1");
    fatherPosition(458, true);
    right(father);
    fatherCross(idle + back);
    commonSetup();
    mark(*this, "loop 2");
    setupAfterFilling();
    mark(*this, "loop 3");
    for (size_t i = 0; i < bottles_.size(); ++i) {
        if (!bottles_[i]) continue;
        showLit(bottles_[i]);
        // The same place and order that liquidIn gives bottle i, so both ways into the monitoring
        // show the same table. Empty slots are skipped and leave a gap; the others do not move up.
        moveToAndOrder(bottles_[i], 434.f - 4.f * static_cast<float>(i), 182, static_cast<int>(i) - 10);
    }
    mark(*this, "loop 4");
    play(machine, machine_sleep);
    startRoutine(monitorCheck(), "monitorCheck");
}

Routine lastWork_1::monitorCheck() { return monitorWork(machine, setumeisho, readSetumeisho, true); }

// ---- stage 2 -------------------------------------------------------------------

void lastWork_2::fields(engine::Fields& f) {
    timeZoneLastWorkScript::fields(f);
    f.add("machine", &lastWork_2::machine)
        .add("danboll", &lastWork_2::danboll)
        .add("isu", &lastWork_2::isu)
        .add("setumeisho", &lastWork_2::setumeisho);
}

const engine::MessageTable* lastWork_2::messages() const {
    static const engine::MessageTable table{{"run", &lastWork_2::run}, {"reset", &lastWork_2::reset}};
    return &table;
}

// Uses the layout that stage 1 ends with, and puts the man at 458 with his back turned, because
// monitorWork without the monitor does not walk him there first.
void lastWork_2::run() {
    mark(*this, "run 1");
    fatherPosition(458, true);
    right(father);
    fatherCross(idle + back);
    commonSetup();
    mark(*this, "run 2");
    if (sleepMachinePartsScript* p = parts()) p->partsSetup(-1);
    show(machine, true);
    show(setumeisho, true);
    startRoutine(timeColorChecker({objectOf(machine), danboll, isu, setumeisho}), "timeColorChecker");
    moveToLocal(danboll, 102, -33, 0);
    moveToLocal(setumeisho, 84, -20, 0);
    mark(*this, "run 3");
    play(machine, machine_run);
    startRoutine(monitorCheck(), "monitorCheck");
}

// False keeps monitorWork away from the machine's picture. With true, each gesture would replace
// the running state set in run by the sleep states.
Routine lastWork_2::monitorCheck() { return monitorWork(machine, setumeisho, readSetumeisho, false); }

// ---- stage 3 -------------------------------------------------------------------

void lastWork_3::fields(engine::Fields& f) {
    timeZoneLastWorkScript::fields(f);
    f.add("machine", &lastWork_3::machine).add("danboll", &lastWork_3::danboll).add("isu", &lastWork_3::isu);
}

const engine::MessageTable* lastWork_3::messages() const {
    static const engine::MessageTable table{{"run", &lastWork_3::run}, {"reset", &lastWork_3::reset}};
    return &table;
}

// Nothing moves on from here: the man crouches at 466 and strokes the dog, the machine runs, and
// only the lamp checker goes on working.
void lastWork_3::run() {
    mark(*this, "run 1");
    fatherPosition(466, true);
    right(father);
    fatherCross(squatDognade);
    // Without an animator the pose is still requested, just not slowed.
    if (fatherAni) fatherAni->speed = 0.6f;  // stroking slowly
    commonSetup();
    mark(*this, "run 2");
    if (sleepMachinePartsScript* p = parts()) p->partsSetup(-1);
    show(machine, true);
    startRoutine(timeColorChecker({objectOf(machine), danboll, isu}), "timeColorChecker");
    moveToLocal(danboll, 102, -33, 0);
    mark(*this, "run 3");
    play(machine, machine_run);
}

}  // namespace story
