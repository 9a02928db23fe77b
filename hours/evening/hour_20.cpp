/*
 * Stages the way from washing up to the desk. run places man, dog, background and camera, then
 * picks one routine: bookRead_2030 when over2030 holds, otherwise ready or ready_weaker, which are
 * the two forms of _ready. loop skips the walk and begins with both already in their desk poses.
 * _ready and loop both hand over to machineCreate for the desk work, and the normal form also
 * starts dogSleep beside it, so from there man and dog run on independently.
 */
#include "hours/evening/hour_20.hpp"

#include "engine/random.hpp"
#include "story/story_common.hpp"

namespace hours {

namespace {
constexpr float kStart = 279, kDogStart = 292, kSwitch = 213, kDoor = 388, kDesk = 483, kSeat = 475, kDogBed = 495;
}  // namespace

const engine::MessageTable* _20::messages() const {
    static const engine::MessageTable table{{"run", &_20::run}, {"loop", &_20::loop}, {"reset", &_20::reset}};
    return &table;
}

void _20::run() {
    mark("run 1");
    checkSoundTable();
    fatherPosition(kStart, true);
    right(father);
    dogPosition(kDogStart, true);
    left(dog);
    backgroundSet(true, false);
    partsSetup();
    proCameraStart(father);
    cameraOffset(0, -3, 0);
    // The stage set up above is shared by all forms; this return keeps the lamp and filter lines
    // below out of the 2030 form.
    if (over2030) {
        mark("run 2");
        startRoutine(bookRead_2030(), "bookRead_2030");
        return;
    }
    mark("run 3");
    roomLamp(true);  // the room lamp is still on
    // Hour 19 stays the filter's target until step 6 of _ready, where the lamp goes out and the
    // target moves to hour 20 in the same step.
    timeZoneCameraFilterChangeTargetHour(19);
    if (dogWeaker)
        startRoutine(ready_weaker(), "ready_weaker");
    else
        startRoutine(ready(), "ready");
}

void _20::loop() {
    // A true result ends loop before it sets a pose or starts a routine of its own.
    if (seatedStart("loop")) return;
    fatherCross(work + "0");
    dogCross(huseUnderSleep);
    startRoutine(machineCreate(), "machineCreate");
}

void _20::reset() { deskReset(); }

// Most crosses are not awaited, so the waits between the steps set the timing; a changed wait
// shifts everything after it.
Routine _20::_ready(bool weaker) {
    const std::string form = weaker ? "ready_weaker " : "ready ";
    auto step = [&](const char* n) { mark(form + n); };
    if (!weaker) {
        step("0");
        co_await engine::nextFrame();
    }

    step("1");
    fatherCross(backWorkMiddle);
    dogCross(weaker ? huseUnderSleep : sitIdle);
    sePlay("dish_wash", 0.5f);
    co_await wait(5);

    step("2");
    fatherCross(idle + back);
    co_await wait(1);

    step("3");
    co_await fatherMove(kSwitch, 0);

    step("4");
    if (!weaker) {
        dogTogether();
        dogTargetAttention(father);
    }
    co_await wait(1);

    step("5");
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    step("6");
    if (const std::string s = clip(Sounds::switchOn, 0); !s.empty()) sePlay(s);
    roomLamp(false);
    timeZoneCameraFilterChangeTargetHour(20);
    co_await wait(1);

    step("7");
    co_await fatherMove(kDoor, 0);

    step("8");
    co_await wait(1);

    step("9");
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    step("10");
    sePlay("door_room");
    story::show(doorOpen_room, true);
    co_await wait(1);

    if (weaker) {
        step("10 stand");
        co_await dogStand();

        step("11");
        dogMove(kDogBed, -1, false);
        dogWaitMove(sleepSet, "");
        // Not awaited, so man and dog travel at the same time; fatherWaitMove in step 12 then
        // holds the routine for the man alone.
        fatherMove(kDesk, -1);
        co_await wait(1);

        step("12");
        co_await fatherWaitMove("");
    } else {
        // The man leaves first. The following begun in step 4 is stopped before step 12 gives the
        // dog its own target, a second behind him.
        step("11");
        fatherMove(kDesk, -1);
        dogTogetherStop();
        dogTargetAttentionStop();
        co_await wait(1);

        step("12");
        dogMove(kDogBed, -1, false);
        dogWaitMove(sitIdle, sitSippo);
        co_await fatherWaitMove("");
    }

    step("13");
    co_await wait(1);

    step("14");
    fatherCross(getOneUp);
    co_await wait(0.7f);

    step("15");
    if (const std::string s = clip(Sounds::switchOn, 0); !s.empty()) sePlay(s);
    deskLights();
    co_await wait(1);

    step("16");
    fatherCross(idle + back);
    right(father);
    co_await wait(1);

    step("17");
    if (const std::string s = clip(Sounds::danbollAsaru, 1); !s.empty()) sePlay(s, 0.4f);
    co_await fatherCross(danbollGet);

    step("18");
    co_await wait(1);

    step("19");
    orderChange(isu, 3);
    co_await fatherMove(kSeat, 1, back);

    step("20");
    co_await wait(1);

    step("21");
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(sit);

    step("22");
    co_await wait(1);

    step("23");
    startRoutine(machineCreate(), "machineCreate");
    // The weaker dog was already given sleepSet for its arrival, so only the normal one needs this
    // routine.
    if (!weaker) startRoutine(dogSleep(), "dogSleep");
}

Routine _20::dogSleep() {
    mark("dogSleep 1");
    co_await wait(15);

    mark("dogSleep 2");
    // Started before the wait: g++ 12 cannot keep a braced list alive across co_await.
    const RoutineHandle wagging = dogCrossSet({huse, huseSippo});
    co_await wagging;

    mark("dogSleep 3");
    co_await wait(30);

    mark("dogSleep 4");
    co_await dogCross(huseUnder);

    // Dozing off: stays in the pose, each ended by a blink, until the budget is spent.
    float duration = 60;
    // Each pass spends 5.1 to 11 of the 60 seconds, so there are 6 to 12 blinks; a stay of 7 and a
    // blink of 0.5 leave 52.5. The last pass may overrun the budget.
    while (duration > 0) {
        mark("dogSleep 5 stay");
        const float value = engine::random().rangeFloat(5, 10);
        co_await wait(value);

        mark("dogSleep 5 blink");
        const float t = engine::random().rangeFloat(0.1f, 1);
        dogCross(huseUnderSleep);
        co_await wait(t);
        dogCross(huseUnderIdle);
        duration -= value + t;
    }

    mark("dogSleep 6");
    // The loop leaves the dog in huseUnderIdle, so the sleeping pose has to be set once more to
    // last.
    dogCross(huseUnderSleep);
}

}  // namespace hours
