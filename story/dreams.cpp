/*
 * Plays the night's dreams as endless scenes. A "run" message places the man, the dog and the
 * props, picks the backdrop, points the camera and starts the dream's loop; "reset" undoes what
 * that dream changed by itself and leaves the rest to parentReset. The loops are coroutines: a
 * pose that is awaited plays to its end, while a pose started without co_await is held for the
 * length of the wait that follows. The mark calls name the step a routine has reached.
 */
#include "story/dreams.hpp"

#include <cmath>

#include "core/color_adjustment.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"
#include "story/machine_parts.hpp"

namespace story {

// rangeInt leaves out its upper end, so b + 1 is passed: randomInclusive(2, 5) draws from 2, 3, 4
// and 5.
int randomInclusive(int a, int b) { return engine::random().rangeInt(a, b + 1); }

namespace {
float randomReal(float a, float b) { return engine::random().rangeFloat(a, b); }
constexpr float kMusicAfter = 10;
}  // namespace

// ---------------------------------------------------------------- the hay field

void dream_0::fields(engine::Fields& f) {
    timeZoneDreamScript::fields(f);
    f.add("kiGroup", &dream_0::kiGroup)
        .add("kiBackGroup", &dream_0::kiBackGroup)
        .add("hosikusaFieldPrefab", &dream_0::hosikusaFieldPrefab);
}

// The table is built on the first call and lives as long as the program, so the returned pointer
// stays good. Messages find the methods by these strings, so renaming a method must not change its
// string.
const engine::MessageTable* dream_0::messages() const {
    static const engine::MessageTable table{{"run", &dream_0::run}, {"reset", &dream_0::reset}};
    return &table;
}

void dream_0::run() {
    mark(*this, "run 1");
    fatherPosition(279, true);  // away from the outdoor picture
    mark(*this, "run 2");
    // randomPosition measures from where the dog stands, so the dog is first put at 300, wherever
    // it was before. With the default limits the draw to the left then runs from -950 up to, but
    // not including, 300 - 500 = -200.
    dogPosition(300, false);
    dogPosition(static_cast<float>(randomPosition(true)), false);
    mark(*this, "run 3");
    // A second run without a reset in between would otherwise leave two fields in the world.
    if (engine::GameObject* old = hosikusaField.get()) world().destroy(old);
    hosikusaField = prefabCreate(hosikusaFieldPrefab);
    if (!hosikusaField) engine::logError("dream_0 on ", gameObject().path(), ": no hay field template");
    mark(*this, "run 4");
    show(kiGroup, true);
    show(kiBackGroup, true);
    backgroundSet(false, false);
    proCameraStart(dog);
    mark(*this, "run 5");
    startRoutine(runWorld(), "runWorld");
    bgmDilay(kMusicAfter, bgm_pm, false, 1, false);
}

void dream_0::reset() {
    parentReset(false);
    if (engine::GameObject* field = hosikusaField.get()) world().destroy(field);
    hosikusaField = nullptr;
}

// Draws a whole number between a world limit and a point 500 units from the dog. With the dog at
// 300 the right side gives 800 to 1499, as the upper limit is left out. A missing dog counts as
// standing at 0.
int dream_0::randomPosition(bool left) {
    const engine::GameObject* d = dog.get();
    const int x = d ? static_cast<int>(std::nearbyint(d->position().x)) : 0;  // halves to even
    return left ? engine::random().rangeInt(worldLimitLeft, x - 500)
                : engine::random().rangeInt(x + 500, worldLimitRight);
}

// One round is a draw, a run, a brake and a short pause. The colours are rechecked once a round,
// so a change is picked up between runs and not during one.
Routine dream_0::runWorld() {
    mark(*this, "runWorld 1");
    // False sends the dog right, true sends it left. It was set down on the left of the field, so
    // the first run goes right, and the camera offset of 25 below leads the same way.
    bool flag = false;
    cameraOffset(25, 0, 3);
    for (;;) {
        mark(*this, "runWorld 2");
        timeColorCheck();

        mark(*this, "runWorld 3");
        const int target = randomPosition(flag);
        dogMove(static_cast<float>(target), 0, true);

        mark(*this, "runWorld 4");
        // dogMove is not awaited, so this loop watches the distance itself. Twenty units off
        // counts as arrived: for a target of 800 coming from the left, the brake starts at 780. A
        // missing dog ends the watch, which would otherwise never finish.
        for (;;) {
            const engine::GameObject* d = dog.get();
            if (!d || std::abs(d->position().x - static_cast<float>(target)) <= 20) break;
            co_await engine::nextFrame();
        }

        mark(*this, "runWorld 5");
        // The side flips before the camera moves, so the offset already points along the coming
        // run: after a run to the right, flag turns true and the view shifts to -25 while the dog
        // is still braking.
        flag = !flag;
        dogCross(breakMotion);
        cameraOffset(flag ? -25.f : 25.f, 0, 4);
        co_await dogWaitMove("", "");

        mark(*this, "runWorld 6");
        co_await wait(1);
    }
}

// ---------------------------------------------------------------- stroking

const engine::MessageTable* dream_1::messages() const {
    static const engine::MessageTable table{{"run", &dream_1::run}, {"reset", &dream_1::reset}};
    return &table;
}

// Hides the dog by scaling its width and height to zero; the object itself stays active. In nade
// the man's squatDog states go with a hidden dog and squatGet with a shown one, so the state and
// this call have to be changed together.
void dream_1::dogShown(bool on) {
    if (engine::GameObject* d = dog.get()) d->setLocalScale(on ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 1});
}

void dream_1::run() {
    mark(*this, "run");
    fatherPosition(835, false);
    left(father);
    dogPosition(826, false);
    right(dog);
    backgroundSet(false, false);
    proCameraStart(dog);
    startRoutine(nade(), "nade");
    startRoutine(timeColorChecker(), "timeColorChecker");
    bgmDilay(kMusicAfter, bgm_pm, false, 1, false);
}

void dream_1::reset() {
    parentReset(false);
    // nade can be cut off in a step where the dog is hidden, and the zero scale must not carry
    // over into what comes next.
    dogShown(true);
}

Routine dream_1::nade() {
    mark(*this, "nade 1");
    co_await fatherCross(squatIdle);

    mark(*this, "nade 2");
    fatherCross(squatDogMix0);
    dogShown(false);
    co_await wait(randomReal(30, 60));

    // Each round begins with the man in squatDogMix0 and the dog hidden. Step 2 sets this up for
    // the first round and step 15 for the later ones, so steps 3 and 4 need not hide the dog
    // again.
    for (;;) {
        mark(*this, "nade 3");
        fatherCross(squatDogMix1);
        co_await wait(randomReal(5, 15));

        mark(*this, "nade 4");
        fatherCross(squatDogMix0);
        co_await wait(randomReal(5, 15));

        mark(*this, "nade 5");
        dogShown(true);
        // Man and dog change pose together, but the step lasts as long as the dog's state, since
        // that is the one awaited.
        fatherCross(squatGet);
        co_await dogCross(sitIdle);

        mark(*this, "nade 6");
        fatherCross(squatDogSit);
        dogShown(false);
        co_await wait(randomReal(30, 60));

        mark(*this, "nade 7");
        dogShown(true);
        fatherCross(squatGet);
        co_await dogCross(huse);

        mark(*this, "nade 8");
        co_await dogCross(huseUnder);

        mark(*this, "nade 9");
        co_await dogCross(huseOver);

        mark(*this, "nade 10");
        dogShown(false);
        fatherCross(squatDogFlat);
        co_await wait(randomReal(45, 75));

        mark(*this, "nade 11");
        fatherCross(squatGet);
        dogShown(true);
        co_await dogCross(huseOverReturn);

        mark(*this, "nade 12");
        dogCross(huseSippo);
        co_await wait(1);

        mark(*this, "nade 13");
        dogCross(sitSippo);
        co_await wait(1);

        mark(*this, "nade 14");
        fatherCross(squatDogSit);
        dogShown(false);
        co_await wait(randomReal(30, 60));

        mark(*this, "nade 15");
        fatherCross(squatDogMix0);
        dogShown(false);
        co_await wait(randomReal(30, 60));
    }
}

// ---------------------------------------------------------------- dinner

void dream_2::fields(engine::Fields& f) {
    timeZoneDreamScript::fields(f);
    f.add("dogdish", &dream_2::dogdish)
        .add("dogfood_food", &dream_2::dogfood_food)
        .add("cop", &dream_2::cop)
        .add("cup", &dream_2::cup);
}

const engine::MessageTable* dream_2::messages() const {
    static const engine::MessageTable table{{"run", &dream_2::run}, {"reset", &dream_2::reset}};
    return &table;
}

void dream_2::run() {
    mark(*this, "run 1");
    fatherPosition(336, true);
    right(father);
    dogPosition(355, true);
    left(dog);
    mark(*this, "run 2");
    moveTo(dogdish, 344, 182, 0);
    orderChange(dogdish, 7);
    show(dogfood_food, true);
    orderChange(dogfood_food, 0);
    show(cop, false);
    show(cup, false);
    mark(*this, "run 3");
    backgroundSet(true, false);
    proCameraStart(dog);
    cameraOffset(-5, -3, 0);
    mark(*this, "run 4");
    startRoutine(eatEndless(), "eatEndless");
    bgmDilay(kMusicAfter, bgm_pm, false, 1, false);
}

void dream_2::reset() { parentReset(false); }

// Both sounds are queued with their delays before the state starts, so they fall 0.7 and 3.2 into
// the drink. Waiting is left to the caller through the handle.
RoutineHandle dream_2::wineStep() {
    sePlay("cop_get", 0.7f);
    sePlay("table_put_lite", 3.2f);
    return fatherCross(wine);
}

Routine dream_2::eatEndless() {
    mark(*this, "eatEndless 1");
    // The dog eats in a routine of its own, so its rhythm doesn't depend on the man's courses.
    startRoutine(dogEatEndless(), "dogEatEndless");
    co_await wineStep();
    int courses = 0;
    for (;;) {
        mark(*this, "eatEndless 8");
        // The limit is drawn again on each pass. Courses 1 and 2 always come; after two, another
        // follows in three of four draws, after three in two of four, after four in one of four,
        // and after five none. A dinner so has 2 to 5 courses, with the smaller numbers favoured.
        if (courses < randomInclusive(2, 5)) {
            co_await wait(2);

            mark(*this, "eatEndless 2");
            // This limit is redrawn too: two spoonfuls are certain, and a third comes when the
            // draw at spoons = 2 gives 3.
            for (int spoons = 0; spoons < randomInclusive(2, 3); ++spoons) {
                sePlay("soup_eat", 0.8f);
                sePlay("soup_put", 3.8f);
                co_await fatherCross(soup);
                fatherCross(eat);
                co_await wait(randomReal(5, 10));
            }

            mark(*this, "eatEndless 3");
            sePlay("knife_get", 1);
            sePlay("knife_put", 3.8f);
            co_await fatherCross(cheese);

            mark(*this, "eatEndless 4");
            fatherCross(eat);
            co_await wait(randomReal(8, 13));

            mark(*this, "eatEndless 5");
            co_await wineStep();

            mark(*this, "eatEndless 6");
            co_await wait(randomReal(1, 3));

            mark(*this, "eatEndless 7");
            ++courses;
            continue;
        }

        mark(*this, "eatEndless 9");
        co_await fatherCross(window);

        mark(*this, "eatEndless 10");
        fatherCross(windowIdle);
        // The knocking runs beside the wait at the window. isKnock is cleared after that wait and
        // before the man turns back.
        startRoutine(tableKnock(), "tableKnock");
        co_await wait(randomReal(30, 60));

        mark(*this, "eatEndless 11");
        isKnock = false;
        co_await fatherCross(windowReturn);

        mark(*this, "eatEndless 12");
        courses = 0;
    }
}

// Besides feeding the dog, this loop keeps the dream's colours up to date; the man's loop doesn't
// check them. One round takes 3 to 6 plus 4 to 7, so the check comes about every 7 to 13.
Routine dream_2::dogEatEndless() {
    for (;;) {
        mark(*this, "dogEatEndless 1");
        timeColorCheck();
        dogCross(dogEatGet);
        co_await wait(randomReal(3, 6));

        mark(*this, "dogEatEndless 2");
        dogCross(dogEat);
        co_await wait(randomReal(4, 7));
    }
}


// ---------------------------------------------------------------- firewood

namespace {
constexpr float kManAt = 534, kDogSits = 517;
constexpr float kAxeX = 539, kAxeY = -26;
constexpr float kLandX = 162, kLandY = -33, kParkX = 0, kParkY = 1000;  // parked out of sight
// Each run has a target and a point just before it where the brake starts: out to 171 with the
// brake at 190, home to 525 with the brake at 505. Move a target and its brake point together, or
// the dog brakes too early or never reaches the brake point.
constexpr float kDogFetch = 171, kBrakeOut = 190, kDogBack = 525, kBrakeHome = 505;
constexpr double kFlight = 6.5;
}  // namespace

void dream_4::fields(engine::Fields& f) {
    timeZoneDreamScript::fields(f);
    f.add("ono", &dream_4::ono)
        .add("makiAni", &dream_4::makiAni)
        .add("makisAni", &dream_4::makisAni)
        .add("throwLine", &dream_4::throwLine);
}

const engine::MessageTable* dream_4::messages() const {
    static const engine::MessageTable table{{"run", &dream_4::run}, {"reset", &dream_4::reset}};
    return &table;
}

void dream_4::awake() {
    // Emptied first, so that a repeated call doesn't list the points twice.
    points_.clear();
    for (const Obj& p : throwLine)
        if (p) points_.push_back(p);
    if (points_.size() < 2 || points_.size() != throwLine.size())
        engine::logError("dream_4 on ", gameObject().path(), ": throwLine holds ", points_.size(), " points of ",
                         throwLine.size(), ", two or more expected; the piece only lands");
}

Obj dream_4::piece() const { return makiAni ? Obj(&makiAni->gameObject()) : Obj(); }

// Positions are read afresh for each throw, so a point that has moved since set-up bends the next
// flight. Points that are gone by then are left out.
std::vector<engine::Vec3> dream_4::path() const {
    std::vector<engine::Vec3> out;
    for (const Obj& p : points_)
        if (const engine::GameObject* g = p.get()) out.push_back(g->position());
    return out;
}

void dream_4::run() {
    mark(*this, "run 1");
    fatherPosition(kManAt, false);
    left(father);
    dogPosition(kDogSits, false);
    right(dog);
    dogCross(sitSippo);
    mark(*this, "run 2");
    backgroundSet(false, false);
    show(makiAni, true);
    show(makisAni, true);
    proCameraStart(dog);
    mark(*this, "run 3");
    startRoutine(makiThrow(false), "makiThrow");
    bgmDilay(kMusicAfter, bgm_pm, false, 1, false);
}

void dream_4::reset() {
    // The flight belongs to the tween service: left running it would carry the piece off the
    // place the reset lists put it.
    world().tweens().kill(flight);
    flight = {};
    // The reset may come while the dog is carrying the piece, between steps 9 and 13, so the dog
    // has to let go of it.
    dogNotHave();
    if (engine::GameObject* axe = ono.get()) {
        axe->setParent(nullptr, true);
        right(ono);
        moveTo(ono, kAxeX, kAxeY, 0);
    }
    right(dog);  // shown again if the petting hid it
    // The pictures too: hour 16 starts on the heap and the piece as they are.
    play(makisAni, "Default");
    play(makiAni, "Default");
    parentReset(false);
}

// One round goes: pick up, throw, dog out, dog home, petting, dog back to its seat. Step 1 is
// played once, before the loop. The piece changes hands in a fixed order, from the man to the
// flight, to the ground, to the dog and then to its parking place, and each holder lets go before
// the next one takes it.
Routine dream_4::makiThrow(bool /*last*/) {
    mark(*this, "makiThrow 1");
    play(makisAni, "12");
    timeColorCheck();
    co_await wait(3);

    for (;;) {
        mark(*this, "makiThrow 2");
        sePlay("maki_get_" + std::to_string(randomNum(2)), 0.5f);
        co_await fatherGet(1, piece(), 0, 0);

        mark(*this, "makiThrow 3");
        dogCross(up);
        co_await wait(3);

        mark(*this, "makiThrow 4");
        fatherCross(throwMotion);
        co_await wait(0.5f);

        mark(*this, "makiThrow 5");
        sePlay("asi_dog_room_3");
        fatherNotHave();
        play(makiAni, throwMotion);
        if (engine::GameObject* p = piece().get()) {
            // A curve needs two points that still exist. With fewer, no flight starts, and the
            // piece is simply set down at the landing place in step 6.
            std::vector<engine::Vec3> points = path();
            if (points.size() >= 2) flight = world().tweens().localPath(*p, std::move(points), kFlight);
        }
        dogMove(kDogFetch, -1, true);
        cameraOffset(-25, 0, 3);
        co_await wait(2);

        mark(*this, "makiThrow 6");
        play(makiAni, "Default");
        moveTo(piece(), kLandX, kLandY, 0);  // the flight runs on to its end

        // The dog runs left from 517 towards 171, so the wait ends once x is 190 or less;
        // dogWaitMove then sees the brake through. A missing dog ends the wait at once.
        mark(*this, "makiThrow 7");
        while (dog && dog->position().x > kBrakeOut) co_await engine::nextFrame();
        dogCross(breakMotion);
        cameraOffset(0, 0, 2);
        co_await dogWaitMove("", "");

        mark(*this, "makiThrow 8");
        fatherCross(squatIdle);
        dogCross(squat);
        co_await wait(0.4f);

        mark(*this, "makiThrow 9");
        dogHave(piece(), 0, 0);
        sePlay("uma_asi_2");
        co_await wait(0.5f);

        mark(*this, "makiThrow 10");
        dogMove(kDogBack, 1, true);
        cameraOffset(25, 0, 3);

        // The mirror of step 7: the dog now runs right, so the wait ends once x reaches 505.
        mark(*this, "makiThrow 11");
        while (dog && dog->position().x < kBrakeHome) co_await engine::nextFrame();
        dogCross(breakMotion);
        cameraOffset(0, 0, 2);
        co_await dogWaitMove("", "");

        mark(*this, "makiThrow 12");
        dogCross(squat);
        co_await wait(0.4f);

        mark(*this, "makiThrow 13");
        // The piece is released before it is moved, as it would otherwise still belong to the dog.
        // It waits at the parking place until fatherGet picks it up in the next round.
        dogNotHave();
        moveTo(piece(), kParkX, kParkY, 0);
        sePlay("maki_put_2");
        co_await wait(1);

        mark(*this, "makiThrow 14");
        fatherCross(squatDogMix0);
        if (engine::GameObject* d = dog.get()) d->setLocalScale({0, 0, d->localScale().z});  // in his arms
        co_await wait(5);

        mark(*this, "makiThrow 15");
        fatherCross(squatGet);
        // Facing the dog right also gives it back the scale that step 14 set to zero; without this
        // call it would walk to its seat unseen.
        right(dog);
        co_await wait(1);

        mark(*this, "makiThrow 16");
        dogMove(kDogSits, 1, false);
        co_await dogWaitMove(sitIdle, sitSippo);

        mark(*this, "makiThrow 17");
        fatherCross(squatStand);
        timeColorCheck();
        co_await wait(3);
    }
}

// ---------------------------------------------------------------- the rocking chair

void dream_5::fields(engine::Fields& f) {
    timeZoneDreamScript::fields(f);
    f.add("deskLight", &dream_5::deskLight)
        .add("chair", &dream_5::chair)
        .add("deskChair", &dream_5::deskChair)
        .add("danboll", &dream_5::danboll)
        .add("roomLightColor", &dream_5::roomLightColor)
        .add("lightRoom", &dream_5::lightRoom);
}

const engine::MessageTable* dream_5::messages() const {
    static const engine::MessageTable table{{"run", &dream_5::run}, {"reset", &dream_5::reset}};
    return &table;
}

void dream_5::run() {
    mark(*this, "run 1");
    show(chair, true);
    show(deskChair, false);
    show(lightRoom, true);
    show(deskLight, true);
    show(danboll, false);
    mark(*this, "run 2");
    fatherPosition(0, false);  // away from the room: the chair draws them
    dogPosition(0, false);
    mark(*this, "run 3");
    backgroundSet(true, false);
    mark(*this, "run 4");
    // Looked up by tag on each run. If the object or its script isn't there, the machine's parts
    // stay as they are and the dream goes on.
    if (engine::GameObject* o = world().findWithTag("SleepMachineParts"))
        partsScript = o->getComponent<sleepMachinePartsScript>();
    if (sleepMachinePartsScript* parts = partsScript.get()) parts->partsSetup(0);
    mark(*this, "run 5");
    // Always the evening lamp light; this dream never checks its colours again.
    if (core::ColorAdjustmentScript* zone = core::findColorAdjustment(world())) zone->timeZoneChange(21);
    mark(*this, "run 6");
    // The dog has just been moved to 0, away from the room, so the camera follows the chair and
    // falls back to the dog when there is no chair.
    proCameraStart(chair ? Obj(&chair->gameObject()) : dog);
    cameraOffset(0, -3, 0);
    mark(*this, "run 7");
    startRoutine(rockingChair(), "rockingChair");
    bgmDilay(kMusicAfter, bgm_pm, false, 1, false);
}

void dream_5::reset() { parentReset(false); }

Routine dream_5::rockingChair() {
    mark(*this, "rockingChair 1");
    play(chair, "Default");
    co_await wait(randomReal(1, 4));
    for (;;) {
        mark(*this, "rockingChair 2");
        play(chair, "nade");
        // Holds the state for 3 to 9 whole spans of 1.4, that is 4.2 to 12.6.
        co_await wait(static_cast<float>(randomInclusive(3, 9)) * 1.4f);

        mark(*this, "rockingChair 3");
        play(chair, "run");
        // Twice a whole number keeps the steps even: 10 to 28 of them at 0.5 each, so the rocking
        // lasts 5 to 14 with a footstep sound after each half.
        const int steps = 2 * randomInclusive(5, 14);

        mark(*this, "rockingChair 4");
        for (int i = 0; i < steps; ++i) {
            co_await wait(0.5f);
            sePlay("asi_dog_room_" + std::to_string(randomNum(8)));
        }

        mark(*this, "rockingChair 5");
        play(chair, "Default");
        co_await wait(randomReal(1, 4));
    }
}

}  // namespace story
