/*
 * Plays one hour as coroutines that move the man, the dog and the props through marked steps. run
 * sets the opening scene and starts _ready, which works through the preparation once and then
 * starts _milkMix, an endless cycle; loop sets the scene as _ready leaves it and enters that cycle
 * directly. Both sequences are built from the same helpers for the step, the paddle, the tanks and
 * the bottles. dogWeaker picks the variant in which the dog lies asleep. isHeraMix is shared
 * between the stirring steps and a separate sound routine, and reset restores what a sequence cut
 * short may leave changed.
 */
#include "hours/morning/hour_9.hpp"

#include <string>

#include "core/camera_target.hpp"
#include "engine/log.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
// These are x positions along the kitchen floor. kDogPlay and kStove are the same spot, 626, so
// the dog's place and the man's place at the stove must be changed with each other in mind.
constexpr float kStart = 609, kDogStart = 620, kTankPick = 642, kPot = 623, kTankPut = 647;
constexpr float kNyusanPick = 650, kRennetPick = 655, kBeforeStep = 636, kDogPlay = 626, kStrokeSpot = 633;
constexpr float kStove = 626, kStoke = 600;
constexpr float kStepX = 631, kStepY = 188, kFloorX = 635, kFloorY = 182, kHeraX = 637, kHeraY = 186;
constexpr float kBottleY = 194, kTankRow = 645;
constexpr int kTanks = 3;
}  // namespace

void _9::fields(engine::Fields& f) {
    // The base registers its fields first. The state names such as milkIn and the flag isHeraMix
    // are not added here, so they start from their defaults in the header.
    core::timeZoneScript::fields(f);
    f.add("kamado_open", &_9::kamado_open)
        .add("fire", &_9::fire)
        .add("hera", &_9::hera)
        .add("bottle_nyusan", &_9::bottle_nyusan)
        .add("bottle_rennet", &_9::bottle_rennet)
        .add("milkTanks", &_9::milkTanks);
}

const engine::MessageTable* _9::messages() const {
    static const engine::MessageTable table{{"run", &_9::run}, {"loop", &_9::loop}, {"reset", &_9::reset}};
    return &table;
}

void _9::parentStart() {
    core::timeZoneScript::parentStart();
    // Said once here; a missing tank only skips its own steps.
    size_t found = 0;
    for (const Obj& tank : milkTanks) found += tank ? 1 : 0;
    // Both numbers are checked because either can be wrong alone: four entries with three tanks
    // set fail on the size, and three entries with one empty fail on the count, logged as 2 tanks
    // of 3 entries.
    if (milkTanks.size() != size_t(kTanks) || found != size_t(kTanks))
        engine::logError("_9: milkTanks holds ", found, " tanks of ", milkTanks.size(), " entries, expected ", kTanks);
}

void _9::mark(const std::string& form, const std::string& step, const std::string& suffix) {
    stepMarker(gameObject(), form, step, suffix);
}

void _9::cameraMove(float x, float y, float duration) {
    // Without a camera target, or without the script on it, the move is skipped and the scene goes
    // on.
    if (engine::GameObject* target = cameraTarget.get())
        if (auto* follow = target->getComponent<core::cameraTargetScript>()) follow->move(x, y, duration);
}

// A prop put down goes back among the kitchen's props, as a reset would leave it.
void _9::backHome(const Obj& prop) {
    if (prop && parent) prop->setParent(parent.get(), true);
}

// Hidden at scale 0 while the man's picture draws both; shown again at (1, 1).
void _9::dogScale(float scale) {
    if (engine::GameObject* d = dog.get()) d->setLocalScale({scale, scale, 1});
}

void _9::run() {
    // The stove starts shut and unlit because _ready opens it at step 42 and lights it at step 44.
    if (kamado_open) kamado_open->setActive(false);
    if (fire) fire->setActive(false);
    fatherPosition(kStart, true);
    dogPosition(kDogStart, true);
    left(father);
    left(dog);
    fatherCross(idle);
    backgroundSet(true, false);
    proCameraStart(father);
    cameraMove(0, -3, 0);
    if (dogWeaker) {
        startRoutine(ready_weaker(), "ready_weaker");
    } else {
        dogTargetAttention(father);
        startRoutine(ready(), "ready");
    }
}

void _9::loop() {
    fatherPosition(kBeforeStep, true);
    dogPosition(kDogPlay, true);
    left(father);
    right(dog);
    // loop skips _ready, so the open stove and the burning fire that _ready would have left are
    // set here by hand.
    if (kamado_open) kamado_open->setActive(true);
    if (fire) fire->setActive(true);
    backgroundSet(true, false);
    proCameraStart(father);
    cameraMove(0, -3, 0);
    if (dogWeaker) {
        dogCross(huseUnderSleep);
        startRoutine(milkMix_weaker(), "milkMix_weaker");
    } else {
        dogTargetAttention(father);
        dogTogether();
        startRoutine(milkMix(), "milkMix");
    }
}

void _9::reset() {
    // A sequence can be stopped at any wait, so this undoes its half-done states: the dog hidden
    // at scale 0, the paddle turned by 90 and drawn at order 2, the stirring sound still on.
    // parentReset runs after these.
    dogTargetAttentionStop();
    dogTogetherStop();
    dogScale(1);
    orderChange(hera, -5);
    rotateTo(hera, 0, 0);
    isHeraMix = false;
    parentReset(false);
}

void _9::heraMixSe(bool play) {
    // Starting launches a new sound loop, while stopping just lowers the flag, which the loop sees
    // when its current 1.25 second wait ends. A restart sooner than that would leave two loops
    // running; the sequences here leave far longer between two stirs.
    isHeraMix = play;
    if (play) startRoutine(heraMixSeLoop(), "heraMixSe");
}

Routine _9::heraMixSeLoop() {
    int heraNum = 0;
    while (isHeraMix) {
        // The last number drawn is handed back in for the next draw, starting from 0.
        heraNum = randomNoSame(heraNum, 7);
        sePlay("hera_mix_" + std::to_string(heraNum));
        co_await wait(1.25f);
    }
}

// ---- the four sequences that recur

Routine _9::climbStep() {
    mark("climb", "1");
    kaidanSe(true);
    fatherCross("walk");
    // The camera move is not awaited, so it runs during the same second as the man's walk onto the
    // step. stepDown mirrors this and brings the offset back from -6 to -3.
    cameraMove(0, -6, 1);
    co_await moveTo(father, kStepX, kStepY, 1);

    mark("climb", "2");
    fatherCross(idle);
    kaidanSe(false);
    co_await wait(1);
}

Routine _9::stepDown() {
    mark("down", "1");
    cameraMove(0, -3, 1);
    fatherCross("walk");
    kaidanSe(true);
    co_await moveTo(father, kFloorX, kFloorY, 1);

    mark("down", "2");
    fatherCross(idle);
    kaidanSe(false);
    co_await wait(1);
}

Routine _9::takeHera() {
    mark("hera_get", "1");
    right(father);
    fatherCross(getOneMiddle);
    // The reaching state is started without waiting for its end, so the paddle changes hands 0.55
    // seconds into it. Changing that animation's timing means changing this wait and the one in
    // putHeraBack.
    co_await wait(0.55f);

    mark("hera_get", "2");
    rotateTo(hera, 90, 0);
    fatherHave(hera, 10, 0);
    orderChange(hera, 2);
    sePlay("hook_0");
    co_await wait(0.3f);
}

Routine _9::putHeraBack(std::string se) {
    mark("hera_put", "1");
    right(father);
    fatherCross(getOneMiddle);
    co_await wait(0.55f);

    mark("hera_put", "2");
    rotateTo(hera, 0, 0);
    // The man lets go before the paddle is placed, and the scale is set after backHome has changed
    // the parent, so the paddle ends at (1, 1, 1) under the kitchen's props. Order -5 is also the
    // value reset gives it.
    fatherNotHave();
    moveToAndOrder(hera, kHeraX, kHeraY, -5);
    backHome(hera);
    if (engine::GameObject* h = hera.get()) h->setLocalScale({1, 1, 1});
    sePlay(se);
    co_await wait(0.3f);
}

// ---- one tank from its place into the pot and back beside the others

Routine _9::milkTank(std::string form, int i) {
    // An index past the end gives an empty Obj, so a short list and an empty entry take the same
    // early way out. The caller still marks 3.11 and goes on to the next tank.
    const Obj tank = size_t(i) < milkTanks.size() ? milkTanks[size_t(i)] : Obj();
    if (!tank) co_return;  // said once at activation
    const std::string tag = "tank " + std::to_string(i);

    mark(form, "3.1", tag);
    co_await wait(1);

    mark(form, "3.2", tag);
    sePlay("tank_get", 0.5f);
    co_await getTwoUnder(tank, -4, -2, 2);

    mark(form, "3.3", tag);
    co_await wait(1);

    mark(form, "3.4", tag);
    co_await fatherMove(kPot, 0, carry);

    mark(form, "3.5", tag);
    co_await wait(1);

    mark(form, "3.6", tag);
    sePlay("milk_in_" + std::to_string(i), 0.4f);
    co_await fatherCross(milkIn);

    mark(form, "3.7", tag);
    co_await wait(1);

    mark(form, "3.8", tag);
    co_await fatherMove(kTankPut, 0, carry);

    mark(form, "3.9", tag);
    co_await wait(1);

    // The middle tank stands in front of the two others.
    mark(form, "3.10", tag);
    sePlay("tank_put", 0.5f);
    // Tanks are set 2 apart from 645: tank 0 at 645 with order -5, tank 1 at 647 with order -4,
    // tank 2 at 649 with order -5.
    co_await putTwo(tank, kTankRow + 2.0f * float(i), kFloorY, i == 1 ? -4 : -5);
    backHome(tank);
}

// One bottle, from its place into the pot and back, numbered from `first`:
// the first bottle waits a second after the walk to it, the rennet does not.
Routine _9::pourBottle(std::string form, int first, Obj bottle, float pickX, float putX, std::string knockGet,
                       std::string knockPut, std::string pour) {
    int n = first;
    // The lambda holds n and form by reference across the waits. That works because both live in
    // the coroutine's frame, form having been passed by value.
    auto step = [&] { mark(form, std::to_string(n++)); };
    step();
    co_await fatherMove(pickX, 0);
    // first serves as a step number and also selects the extra wait, so renumbering the first
    // bottle would drop its pause unless this test changes too.
    if (first == 4) {
        step();
        co_await wait(1);
    }

    step();
    sePlay(knockGet, 0.5f);
    co_await getMiddle(bottle, -2, -1, 2);

    step();
    co_await wait(1);

    step();
    co_await fatherMove(kPot, 0);

    step();
    co_await wait(1);

    step();
    sePlay("cheesebottle_in");
    co_await fatherCross(pour);

    step();
    co_await wait(1);

    step();
    co_await fatherMove(pickX, 0);

    step();
    sePlay(knockPut, 0.5f);
    co_await putOneMiddle(bottle, putX, kBottleY, -5);
    backHome(bottle);

    step();
    co_await wait(1);
}

Routine _9::_ready(bool weaker) {
    const std::string form = weaker ? "ready_weaker" : "ready";
    mark(form, "1");
    if (weaker) {
        // run has put the dog at 620; the sleeping variant moves it to 626, where the man later
        // strokes it and where loop places it as well.
        dogPosition(kDogPlay, true);
        right(dog);
        dogCross(huseUnderSleep);
    } else {
        dogCross(sitSippo);
    }
    co_await wait(3);

    mark(form, "2");
    if (!weaker) dogTogether();
    co_await fatherMove(kTankPick, 1);

    for (int i = 0; i < kTanks; ++i) {
        co_await milkTank(form, i);
        mark(form, "3.11", "tank " + std::to_string(i));
        // After tanks 0 and 1 he walks back to 642 for the next one. After the last he just waits,
        // since pourBottle begins with its own walk.
        if (i < kTanks - 1)
            co_await fatherMove(kTankPick, 1);
        else
            co_await wait(1);
    }

    // The first bottle takes eleven steps, 4 to 14, and the second ten, 15 to 24, so the numbering
    // resumes at 25 below. A step added in pourBottle shifts these starts.
    co_await pourBottle(form, 4, bottle_nyusan, kNyusanPick, 657, "table_knock_3", "table_knock_1", bottleIn0);
    co_await pourBottle(form, 15, bottle_rennet, kRennetPick, 662, "table_knock_0", "table_knock_2", bottleIn1);

    mark(form, "25");
    co_await fatherMove(kBeforeStep, 0);
    co_await wait(1);

    mark(form, "26");
    co_await climbStep();

    mark(form, "27");
    co_await takeHera();

    mark(form, "28");
    left(father);
    bgmPlay(bgm_am, false, 1, false);
    co_await wait(1);

    mark(form, "29");
    co_await fatherCross(heraIn);

    mark(form, "30");
    heraMixSe(true);
    // heraMix is not awaited; the ten second wait sets how long he stirs.
    fatherCross(heraMix);
    co_await wait(10);

    mark(form, "31");
    // Lowering the flag directly does the same as heraMixSe(false).
    isHeraMix = false;
    fatherCross(idle);
    co_await wait(1);

    mark(form, "32");
    co_await putHeraBack("hook_1");
    co_await wait(1);

    mark(form, "33");
    co_await stepDown();

    if (weaker) {
        // He strokes the sleeping dog where it lies.
        mark(form, "34.1");
        co_await fatherMove(kStrokeSpot, -1);

        mark(form, "34.2");
        co_await fatherCross(squatIdle);

        mark(form, "34.3");
        co_await wait(5);

        mark(form, "34.4");
        fatherCross(squatDognade);
        co_await wait(20);

        mark(form, "34.5");
        dogCross(huseUnderIdle);
        co_await wait(10);

        mark(form, "34.6");
        dogCross(huseUnderSleep);
        co_await wait(30);

        mark(form, "34.7");
        co_await fatherCross(squatStand);
        co_await wait(1);

        mark(form, "34.8");
        // The walk is not awaited here, so the second of waiting overlaps it; step 34.9 then waits
        // on the walk before going on.
        fatherMove(kStove, -1);
        co_await wait(1);

        mark(form, "34.9");
        co_await fatherWaitMove("");
        co_await wait(1);
    } else {
        mark(form, "34");
        // The script moves and poses the dog itself from here, so both automatic behaviours are
        // stopped first. Step 38 starts them again.
        dogTogetherStop();
        dogTargetAttentionStop();
        left(father);
        co_await dogMove(kDogPlay, 0, false);

        mark(form, "35");
        co_await fatherCross(squatIdle);

        // While the dog is hidden the man's state draws both of them.
        mark(form, "36.1");
        // Each hiding is paired with a dogScale(1) in a later step: 36.1 with 36.2, 36.3 with
        // 36.4, 36.6 with 36.7. Keep the pairs when adding steps, or the dog stays invisible; a
        // stop in between is covered by reset.
        dogScale(0);
        fatherCross(squatDogMix0);
        co_await wait(10);

        mark(form, "36.2");
        dogScale(1);
        fatherCross(squatGet);
        co_await dogCross(sitIdle);

        mark(form, "36.3");
        dogScale(0);
        fatherCross(squatDogSit);
        co_await wait(20);

        mark(form, "36.4");
        dogScale(1);
        fatherCross(squatGet);
        co_await dogCross(huse);

        mark(form, "36.5");
        co_await dogCross(huseUnder);
        co_await dogCross(huseOver);

        mark(form, "36.6");
        dogScale(0);
        fatherCross(squatDogFlat);
        co_await wait(30);

        mark(form, "36.7");
        fatherCross(squatGet);
        dogScale(1);
        co_await dogCross(huseOverReturn);

        mark(form, "36.8");
        dogCross(huseSippo);
        co_await wait(1);

        mark(form, "37");
        co_await fatherCross(squatStand);
        co_await wait(1);

        mark(form, "38");
        dogCross(sitSippo);
        dogTargetAttention(father);
        dogTogether();
        fatherMove(kStove, 0);
        co_await wait(1);

        mark(form, "39");
        co_await fatherWaitMove("");
        co_await wait(1);
    }

    mark(form, "40");
    co_await fatherCross(squatIdle);
    co_await wait(1);

    mark(form, "41");
    fatherCross(squatGet);
    sePlay("kamado_open", 0.5f);
    // The door is swapped to open 0.55 seconds into the reach, not at its start.
    co_await wait(0.55f);

    mark(form, "42");
    if (kamado_open) kamado_open->setActive(true);
    co_await wait(1);

    mark(form, "43");
    sePlay("match", 0.35f);
    // This state is awaited, so the fire appears after the match has been used.
    co_await fatherCross(squatFire);

    mark(form, "44");
    if (fire) fire->setActive(true);
    co_await wait(2);

    mark(form, "45");
    co_await fatherCross(squatStand);
    co_await wait(1);

    mark(form, "46");
    // The cycle is started as a routine of its own, and _ready ends here instead of waiting on it.
    if (weaker)
        startRoutine(milkMix_weaker(), "milkMix_weaker");
    else
        startRoutine(milkMix(), "milkMix");
}

// weaker changes just the name in the step markers; the dog's different behaviour has been set up
// by _ready or loop beforehand.
Routine _9::_milkMix(bool weaker) {
    const std::string form = weaker ? "milkMix_weaker" : "milkMix";
    // There is no way out of this loop from inside, so the cycle runs until the routine is stopped
    // from outside.
    while (true) {
        mark(form, "1");
        co_await fatherMove(kBeforeStep, -1);
        co_await wait(1);

        mark(form, "2");
        co_await climbStep();

        mark(form, "3");
        co_await takeHera();

        mark(form, "4");
        left(father);
        co_await wait(1);

        mark(form, "5");
        cameraMove(-10, -6, 5);
        co_await fatherCross(heraIn);

        mark(form, "6");
        fatherCross(heraMix);
        heraMixSe(true);
        // Sound and stirring last through step 7 too, 185 seconds in all, which at one sound every
        // 1.25 seconds makes about 148.
        co_await wait(180);

        mark(form, "7");
        cameraMove(0, -6, 5);
        // The wait matches the five second camera move, so the view is back over the step before
        // he stops stirring.
        co_await wait(5);

        mark(form, "8");
        isHeraMix = false;
        fatherCross(idle);
        co_await wait(1);

        mark(form, "9");
        co_await putHeraBack("hera_mix_1");
        co_await wait(1);

        mark(form, "10");
        co_await stepDown();

        mark(form, "11");
        co_await fatherMove(kStoke, 1);
        co_await wait(1);

        mark(form, "12");
        co_await fatherCross(squatIdle);
        co_await wait(1);

        for (int stroke = 0; stroke < 4; ++stroke) {
            mark(form, "13", "stroke " + std::to_string(stroke));
            // The two sounds draw their numbers separately, so any taking sound can meet any
            // putting sound. Awaiting squatWork keeps the four strokes from overlapping.
            sePlay("maki_get_" + std::to_string(randomNum(3)), 0.5f);
            sePlay("maki_put_" + std::to_string(randomNum(3)), 1.65f);
            co_await fatherCross(squatWork);
        }

        mark(form, "14");
        co_await wait(1);
        co_await fatherCross(squatStand);
        co_await wait(1);
    }
}

}  // namespace hours
