/*
 * Plays the hour as a chain of coroutines, in a normal and a weak-dog form that share one body.
 * run() sets the bedroom picture and starts _wakeUp(), whose last step starts _esayari(); that
 * routine goes to the barn and back, awaiting hay() for the bundles and petting() near its end.
 * loop() skips the chain and sets the picture the chain ends on, so the two have to be kept in
 * step. Between steps the routines leave a light, draw orders, a hidden dog and a follow mode
 * switched on, and reset() puts these back when a routine is broken off.
 */
#include "hours/morning/hour_5.hpp"

#include <string>

#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "engine/log.hpp"
#include "hours/morning/hour_steps.hpp"
#include "story/machine_parts.hpp"
#include "story/story_common.hpp"

namespace hours {

namespace {
using story::show;

constexpr float kBed = 548, kDogBed = 530;
constexpr float kWindowSeat = 336, kDogUnderTable = 342;
// The step needs a y as well as an x, because the man stands higher here than on the path: -25 on
// the step against -34 at its foot. That is why moveTo() places him here and not fatherPosition(),
// which takes an x alone.
constexpr float kStepX = 333, kStepY = -25;           // the house's step
constexpr float kHookX = 347, kHookY = -2;            // the lantern's hook by the house door
constexpr float kBarnHookX = 18, kBarnHookY = 215;    // and the one in the barn
constexpr float kHayStack = 108, kFloor = 182;
}  // namespace

void _5::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("doorOpen_room", &_5::doorOpen_room)
        .add("doorOpen_farm", &_5::doorOpen_farm)
        .add("doorOpen_myhouse", &_5::doorOpen_myhouse)
        .add("lantern", &_5::lantern)
        .add("usiGroup", &_5::usiGroup)
        .add("uma", &_5::uma)
        .add("niwaGroup", &_5::niwaGroup)
        .add("hosikusas", &_5::hosikusas)
        .add("roomLightColor", &_5::roomLightColor)
        .add("cop", &_5::cop)
        .add("cup", &_5::cup);
}

const engine::MessageTable* _5::messages() const {
    // Built on the first call and shared by later ones. It holds member pointers, not an object,
    // so one table serves any instance.
    static const engine::MessageTable table{{"run", &_5::run}, {"loop", &_5::loop}, {"reset", &_5::reset}};
    return &table;
}

void _5::awake() {
    // Said once; the hay step of a missing bundle is then left out.
    size_t found = 0;
    // Both bounds are needed: the size guards a short list, and kBundles leaves further entries
    // uncounted because the hay loop does not reach them. A list of three with one empty entry
    // gives 2 and logs the error.
    for (size_t i = 0; i < kBundles && i < hosikusas.size(); ++i) found += hosikusas[i] ? 1 : 0;
    if (found < kBundles)
        engine::logError(gameObject().path(), ": hosikusas holds ", found, " hay bundles, ", kBundles, " expected");
}

// Comes back empty when the scene has no lantern, so callers test the result before they move or
// hold it.
Obj _5::lanternObject() const { return lantern ? Obj(&lantern->gameObject()) : Obj{}; }

// A list that is too short and an empty entry give the same empty result, so hay() and reset()
// need a single test for both.
Obj _5::bundle(size_t i) const { return i < hosikusas.size() ? hosikusas[i] : Obj{}; }

// The handle may be awaited at once, kept and awaited some steps later, or dropped when the next
// step should overlap the walk. Both forms take the same arguments, so the step code does not
// branch.
RoutineHandle _5::manWalk(bool weaker, float x, int muki, const std::string& add) {
    return weaker ? fatherMoveDogTogether(x, muki, add) : fatherMove(x, muki, add);
}

// A change of place follows one pattern: await letterBox(false), move the figures and swap the
// background, then await letterBox(true). Moving anything outside that pair would show the jump.
// Without a main script the handle is empty.
RoutineHandle _5::letterBox(bool open) {
    if (!main) return {};
    return open ? main->letterBoxOpen(1) : main->letterBoxClose(1);
}

// Hidden at scale 0 while the man's state draws the two of them.
void _5::showDog(bool shown) {
    // Showing writes the scale 1, 1, 1 and does not bring back the one from before hiding, so a
    // mirrored or resized figure loses that scale here.
    if (engine::GameObject* d = dog.get()) d->setLocalScale(shown ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 0});
}

void _5::inTheHouse(float manX, float dogX) {
    fatherPosition(manX, true);
    right(father);
    dogPosition(dogX, true);
    right(dog);
    backgroundSet(true, false);
    show(cop, false);
    show(cup, false);
}

void _5::run() {
    inTheHouse(kBed, kDogBed);
    // Three outcomes: with the tagged object and its component the parts are set up, without the
    // object a line is logged, and an object that lacks the component is passed over silently.
    if (engine::GameObject* o = world().findWithTag("SleepMachineParts")) {
        if (auto* parts = o->getComponent<story::sleepMachinePartsScript>()) parts->setup();
    } else {
        engine::logInfo(gameObject().path(), ": no object tagged \"SleepMachineParts\"; the machine's parts stay");
    }
    proCameraStart(father);
    cameraOffset(0, -3, 0);
    // No music: the forest of the activation plays on.
    if (dogWeaker)
        startRoutine(wakeUp_weaker(), "wakeUp_weaker");
    else
        startRoutine(wakeUp(), "wakeUp");
}

// Sets the closing picture directly and starts no routine. Places, states and radio arguments
// repeat the last steps of _esayari(), so a change there belongs here too.
void _5::loop() {
    inTheHouse(kWindowSeat, kDogUnderTable);
    proCameraStart(father);
    cameraOffset(13, -3, 0);
    fatherCross(isuWindowIdle);
    dogCross(huseUnderSleep);
    bgmPlay(bgm_radio, true, 0.2f, false);
}

void _5::reset() {
    dogTargetAttentionStop();
    dogTogetherStop();
    lightReflectionStop();
    if (core::lightScript* l = lantern.get()) l->lightOff();
    // hay() switches a bundle's tint on when it is picked up and off after it is put down. A reset
    // between the two would leave it running, so the bundles are gone through again here.
    for (size_t i = 0; i < kBundles; ++i)
        if (engine::GameObject* b = bundle(i).get())
            if (auto* tint = b->getComponent<core::lightReflectionScript>()) tint->stop();
    isKnock = false;
    parentReset(false);
    showDog(true);  // a reset in the middle of the petting
    // 1 and 5 are the resting draw orders of man and dog. The routines use others for a while,
    // such as -13 and -12 at the barn door or 10 and 15 inside, and a break there would carry them
    // into what plays next.
    orderChange(father, 1);
    orderChange(dog, 5);
}

// The flag changes three things: the name given to the step markers, the kind of walk in step 14,
// and which form of the next routine is started.
Routine _5::_wakeUp(bool weaker) {
    const char* form = weaker ? "wakeUp_weaker" : "wakeUp";
    stepMarker(gameObject(), form, 1);
    fatherCross(bedIdle);
    dogCross(bedSleep);
    co_await wait(8);

    stepMarker(gameObject(), form, 2);
    sePlay("huton_1", 0.2f);
    sePlay("huton_0", 3.2f);
    // Awaiting the state holds the routine until the man is out of bed. The two sounds above run
    // beside it, starting 0.2 and 3.2 into it. A state that is not awaited gets its length from
    // the wait() after it.
    co_await fatherCross(bedOut);
    co_await wait(2);

    stepMarker(gameObject(), form, 3);
    dogCross(bedWake);
    co_await wait(1);

    stepMarker(gameObject(), form, 4);
    // Lifts the man above the dog's resting order of 5 for the walk away from the bed; step 5 sets
    // him back to 1.
    orderChange(father, 6);
    co_await fatherMove(402, 0);

    stepMarker(gameObject(), form, 5);
    orderChange(father, 1);
    co_await wait(1);

    stepMarker(gameObject(), form, 6);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    stepMarker(gameObject(), form, 7);
    show(doorOpen_room, true);
    sePlay("door_room");
    // Not awaited: the dog walks over while the man turns and squats. Step 10 awaits
    // dogWaitMove(), so the dog has arrived before the petting hides its figure.
    dogMove(411, 0, false);
    co_await wait(1);

    stepMarker(gameObject(), form, 8);
    right(father);
    co_await wait(1);

    stepMarker(gameObject(), form, 9);
    co_await fatherCross(squatIdle);
    co_await fatherCross(squatGet);

    stepMarker(gameObject(), form, 10);
    cameraOffset(13, -3, 5);
    co_await dogWaitMove("", "");
    co_await wait(1);

    stepMarker(gameObject(), form, 11);
    // Hiding and the first shared state go in one step with no wait between them. A gap would show
    // two dogs or none.
    showDog(false);
    fatherCross(squatDogMix0);
    co_await wait(3);
    fatherCross(squatDogMix1);
    co_await wait(3);
    fatherCross(squatDogMix0);
    co_await wait(3);

    stepMarker(gameObject(), form, 12);
    fatherCross(squatGet);
    showDog(true);
    left(dog);
    co_await wait(2);

    stepMarker(gameObject(), form, 13);
    co_await fatherCross(squatStand);
    co_await wait(1);

    stepMarker(gameObject(), form, 14);
    // Stays on beyond this routine. _esayari() ends it when the weak dog lies down in the barn, or
    // at the radio for the other form.
    dogTargetAttention(father);
    cameraOffset(0, -3, 5);
    // The man's walk is left running and the dog's is awaited in the next step. He gets a head
    // start of 1 and stops at 220, the dog 10 behind him at 230.
    manWalk(weaker, 220, 0, {});
    co_await wait(1);

    stepMarker(gameObject(), form, 15);
    co_await dogMove(230, 0, false);

    stepMarker(gameObject(), form, 16);
    if (weaker)
        startRoutine(esayari_weaker(), "esayari_weaker");
    else
        startRoutine(esayari(), "esayari");
}

Routine _5::_esayari(bool weaker) {
    const char* form = weaker ? "esayari_weaker" : "esayari";
    // Fetched once and empty without a lantern. The moves of the lantern test this handle, the
    // light tests the component, and the sounds and waits run either way, so the routine still
    // reaches its end.
    const Obj lamp = lanternObject();
    const std::string withLantern = frontHand;

    stepMarker(gameObject(), form, 1);
    co_await wait(1);
    co_await letterBox(false);

    stepMarker(gameObject(), form, 2);  // outside the house
    sePlay("door_open");
    moveTo(father, kStepX, kStepY, 0);
    dogPosition(309, false);
    dogCross(sitIdle);
    backgroundSet(false, false);
    cameraOffset(0, -6, 0);
    show(doorOpen_myhouse, true);
    timeZoneHsvChange(doorOpen_myhouse);
    co_await wait(1);

    stepMarker(gameObject(), form, 3);
    co_await letterBox(true);
    co_await wait(1);

    stepMarker(gameObject(), form, 4);
    fatherCross(getOneMiddle);
    // The sound is delayed by 0.5 and the open door is hidden after 0.65, so it is heard just
    // before the picture changes.
    sePlay("door_close", 0.5f);
    co_await wait(0.65f);

    stepMarker(gameObject(), form, 5);
    show(doorOpen_myhouse, false);
    co_await wait(1);

    stepMarker(gameObject(), form, 6);
    fatherCross(idle);
    right(father);
    co_await wait(1);

    stepMarker(gameObject(), form, 7);
    sePlay("hook_0", 0.5f);
    if (lamp) co_await getMiddle(lamp, 0, 3, 1000);

    stepMarker(gameObject(), form, 8);
    left(father);
    co_await wait(1);

    stepMarker(gameObject(), form, 9);
    sePlay("lantern_on");
    if (lantern) lantern->lightOn();
    lightReflectionRiset();
    co_await wait(1);

    stepMarker(gameObject(), form, 10);  // down the steps
    kaidanSe(true);
    cameraOffset(0, 0, 1);
    // moveTo() shifts the figure without choosing a state, so the walk state is set by hand before
    // it and the idle one after it. The step sound is switched on and off around the same move.
    fatherCross("walk" + withLantern);
    co_await moveTo(father, 330, -34, 1);

    stepMarker(gameObject(), form, 11);
    fatherCross(idle + withLantern);
    kaidanSe(false);
    co_await wait(1);

    stepMarker(gameObject(), form, 12);
    dogTogether();
    co_await manWalk(weaker, 146, 0, withLantern);

    stepMarker(gameObject(), form, 13);
    // Orders below zero for the way through the barn door, with the dog one above the man. They
    // hold until the picture is closed and step 20 sets those of the inside.
    orderChange(father, -13);
    orderChange(dog, -12);
    co_await wait(1);

    stepMarker(gameObject(), form, 14);
    fatherCross(getOneMiddle);
    co_await wait(0.65f);

    stepMarker(gameObject(), form, 15);
    if (lantern) lantern->lightOff();
    show(doorOpen_farm, true);
    timeZoneHsvChange(doorOpen_farm);
    sePlay("door_open");
    co_await wait(1);

    stepMarker(gameObject(), form, 16);
    fatherCross(idle + withLantern);
    co_await wait(1);

    stepMarker(gameObject(), form, 17);
    // Following ends before the dog gets a target of its own; with both active, two movements
    // would steer it at once.
    dogTogetherStop();
    fatherMove(112, 0, withLantern);
    co_await wait(1);

    stepMarker(gameObject(), form, 18);
    co_await dogMove(112, 0, false);
    co_await wait(1);

    stepMarker(gameObject(), form, 19);
    co_await letterBox(false);

    stepMarker(gameObject(), form, 20);  // inside the barn
    orderChange(father, 10);
    orderChange(dog, 15);
    cameraOffset(0, -3, 0);
    fatherPosition(168, true);
    dogPosition(176, true);
    fatherCross(idle + withLantern);
    if (lantern) lantern->lightOn();
    // The animals are switched on before start_room() so that they are active when it runs, and
    // while the picture is closed so that nobody sees them appear. Step 32 switches them off
    // again.
    if (usiGroupScript* herd = usiGroup.get()) {
        herd->gameObject().setActive(true);
        herd->start_room();
    }
    if (usiScript* horse = uma.get()) {
        horse->gameObject().setActive(true);
        horse->start_room(false);
    }
    if (niwatoriGroupScript* flock = niwaGroup.get()) {
        flock->gameObject().setActive(true);
        flock->start_room();
        flock->lightReflectionRiset();
    }
    backgroundSet(true, false);
    co_await wait(1);

    stepMarker(gameObject(), form, 21);
    co_await letterBox(true);

    stepMarker(gameObject(), form, 22);
    // The handle is kept so that the dog can start following 1 later, while the man is still on
    // his way. Step 23 awaits it before he reaches up.
    RoutineHandle toTheHook = manWalk(weaker, 25, 0, withLantern);
    co_await wait(1);

    stepMarker(gameObject(), form, 23);
    dogTogether();
    co_await toTheHook;
    co_await wait(1);

    stepMarker(gameObject(), form, 24);
    fatherCross(getOneUp);
    co_await wait(0.55f);

    stepMarker(gameObject(), form, 25);
    // The lantern leaves his hand before it is set on the hook; a held object would go on moving
    // with him. He stands at 25, 7 away from the hook at 18.
    fatherNotHave();
    if (lamp) moveTo(lamp, kBarnHookX, kBarnHookY, 0);
    sePlay("hook_1");
    if (weaker) {
        // The weak dog lies down and sleeps through the hay.
        dogTogetherStop();
        dogTargetAttentionStop();
        dogSleep();
        // 9 lies just below the man's 10, so he passes in front of the sleeping dog with the hay.
        // Awake in the barn it has 15.
        orderChange(dog, 9);
    }
    co_await wait(2);

    // Awaited one after the other, since the man can carry one bundle at a time. For an empty
    // bundle hay() returns at once and the loop goes on.
    for (size_t i = 0; i < kBundles; ++i) co_await hay(form, i);
    stepMarker(gameObject(), form, "26.7");
    // The fourth bundle leaves him at -63, so he now comes to the hook from the other side and
    // stops at 9, 9 short of it.
    co_await fatherMove(9, 0);
    if (weaker) {
        orderChange(dog, 15);
        dogCross(huseUnderIdle);
    }
    co_await wait(1);

    stepMarker(gameObject(), form, 27);
    fatherCross(getOneUp);
    if (weaker) dogCross(huseSippo);
    co_await wait(0.55f);

    stepMarker(gameObject(), form, 28);
    if (lamp) fatherHave(lamp, 0, 4);
    sePlay("hook_0");
    co_await wait(0.4f);

    stepMarker(gameObject(), form, 29);
    fatherCross(idle + withLantern);
    if (weaker) dogCross(sitSippo);
    co_await wait(1);

    stepMarker(gameObject(), form, 30);
    RoutineHandle toTheDoor = manWalk(weaker, 192, 0, withLantern);
    // Only the weak dog needs this: its following and attention were stopped for its sleep, while
    // the other dog has kept both since before the hay.
    if (weaker) {
        co_await wait(1);
        dogTogether();
        dogTargetAttention(father);
    }
    co_await toTheDoor;
    co_await wait(2);

    stepMarker(gameObject(), form, 31);
    co_await letterBox(false);

    stepMarker(gameObject(), form, 32);  // outside the barn
    // Both forms stop following here. From now on the dog is sent to its own targets, 165 by the
    // barn door and 317 by the house.
    dogTogetherStop();
    orderChange(father, -13);
    orderChange(dog, -12);
    cameraOffset(0, 0, 0);
    fatherPosition(146, false);
    dogPosition(147, false);
    fatherCross(idle + withLantern);
    if (usiGroup) usiGroup->gameObject().setActive(false);
    if (uma) uma->gameObject().setActive(false);
    if (niwaGroup) niwaGroup->gameObject().setActive(false);
    backgroundSet(false, false);
    co_await wait(1);

    stepMarker(gameObject(), form, 33);
    co_await letterBox(true);

    stepMarker(gameObject(), form, 34);
    RoutineHandle toTheBarnDoor = fatherMove(157, -1, withLantern);
    dogMove(165, 0, false);
    // Nothing awaits this handle, so the dog sits down whenever it arrives, while the man shuts
    // the door.
    dogWaitMove(sitIdle, "");
    co_await toTheBarnDoor;
    co_await wait(1);

    stepMarker(gameObject(), form, 35);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    stepMarker(gameObject(), form, 36);
    sePlay("door_close");
    show(doorOpen_farm, false);
    co_await wait(1);

    stepMarker(gameObject(), form, 37);
    orderChange(father, 1);
    orderChange(dog, 5);
    RoutineHandle toTheHouse = manWalk(weaker, 327, 0, withLantern);
    co_await wait(2);

    stepMarker(gameObject(), form, 38);
    dogMove(317, 0, false);
    co_await toTheHouse;
    co_await wait(1);

    stepMarker(gameObject(), form, 39);  // up the steps
    kaidanSe(true);
    fatherCross("walk" + withLantern);
    co_await moveTo(father, kStepX, kStepY, 1);

    stepMarker(gameObject(), form, 40);
    kaidanSe(false);
    fatherCross(idle + withLantern);
    co_await wait(1);

    stepMarker(gameObject(), form, 41);
    if (lantern) lantern->lightOff();
    lightReflectionStop();
    sePlay("lantern_on");
    co_await wait(1);

    stepMarker(gameObject(), form, 42);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    stepMarker(gameObject(), form, 43);
    fatherNotHave();
    if (lamp) moveTo(lamp, kHookX, kHookY, 0);
    sePlay("hook_1");
    co_await wait(1);

    stepMarker(gameObject(), form, 44);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    stepMarker(gameObject(), form, 45);
    show(doorOpen_myhouse, true);
    sePlay("door_open");
    co_await wait(1);

    stepMarker(gameObject(), form, 46);
    co_await letterBox(false);

    stepMarker(gameObject(), form, 47);  // in the house
    fatherPosition(219, true);
    dogPosition(210, true);
    backgroundSet(true, false);
    cameraOffset(0, -3, 0);
    // This door has stood open since step 7 of _wakeUp(), right through the trip to the barn. It
    // is closed while the picture is dark.
    show(doorOpen_room, false);
    sePlay("door_close", 0.5f);
    co_await wait(1);

    stepMarker(gameObject(), form, 48);
    co_await letterBox(true);

    stepMarker(gameObject(), form, 49);
    co_await fatherMove(213, 0);

    stepMarker(gameObject(), form, 50);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    stepMarker(gameObject(), form, 51);  // the room light
    sePlay("switch_0");
    core::paintMarkedSprites(world(), roomLightColor);
    co_await wait(1);

    stepMarker(gameObject(), form, 52);
    RoutineHandle toTheRadio = fatherMove(351, 0);
    co_await wait(1);

    stepMarker(gameObject(), form, 53);
    dogMove(kDogUnderTable, 0, false);
    co_await toTheRadio;
    co_await wait(1);

    stepMarker(gameObject(), form, 54);
    fatherCross(getOneUp);
    co_await wait(0.5f);

    stepMarker(gameObject(), form, 55);
    sePlay("radio_on");
    // The music comes in 2.2 after the click of the radio while the steps go on. Track and
    // arguments match those in loop().
    bgmDilay(2.2f, bgm_radio, true, 0.2f, false);
    co_await wait(1);

    stepMarker(gameObject(), form, 56);
    dogTargetAttentionStop();
    left(father);
    co_await wait(1);

    stepMarker(gameObject(), form, 57);
    co_await fatherCross(squatIdle);

    co_await petting(form);

    stepMarker(gameObject(), form, 59);
    co_await fatherCross(squatStand);
    co_await wait(1);

    stepMarker(gameObject(), form, 60);
    co_await fatherMove(kWindowSeat, 1);
    co_await wait(1);

    stepMarker(gameObject(), form, 61);
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(isuSit);

    stepMarker(gameObject(), form, 62);
    cameraOffset(13, -3, 5);
    co_await wait(2);

    stepMarker(gameObject(), form, 63);
    co_await dogCross(huseUnder);
    co_await wait(1);

    stepMarker(gameObject(), form, 64);
    co_await fatherCross(isuWindow);
    co_await wait(5);

    stepMarker(gameObject(), form, 65);
    fatherCross(isuWindowIdle);
    // The knocking runs beside the last steps and is not awaited. reset() clears isKnock, so it
    // has to be called before another hour takes over.
    startRoutine(tableKnock(), "tableKnock");
    co_await wait(5);

    stepMarker(gameObject(), form, 66);
    dogCross(huseUnderSleep);
}

// One bundle from the stack to the animals; a bundle the scene data lacks is left out.
Routine _5::hay(const char* form, size_t i) {
    const Obj b = bundle(i);
    if (!b) co_return;
    const std::string which = "hay " + std::to_string(i);
    // Sets the bundles 40 apart, the farthest first. For i = 0 the man stops at -183 and puts the
    // hay at -188; for i = 3 x is 120, giving -63 and -68. He stops 5 short of the place each
    // time.
    const float x = 40.0f * float(i);

    stepMarker(gameObject(), form, "26.1", which);
    co_await fatherMove(kHayStack, 0);
    co_await wait(1);

    stepMarker(gameObject(), form, "26.2", which);
    fatherCross(getTwo);
    co_await wait(0.5f);

    stepMarker(gameObject(), form, "26.3", which);
    show(b, true);
    fatherHave(b, 2, 0);
    sePlay("hosikusa_0");
    // May be null, as the component is optional. The pointer is kept to stop the same tint after
    // the bundle is down.
    auto* tint = b->getComponent<core::lightReflectionScript>();
    if (tint) tint->riset();
    co_await wait(1);

    stepMarker(gameObject(), form, "26.4", which);
    co_await fatherMove(x - 183, 0, carry);
    co_await wait(1);

    stepMarker(gameObject(), form, "26.5", which);
    sePlay("hosikusa_1", 0.5f);
    // Order 13 lies between the man's 10 and the waking dog's 15, so the hay is drawn over him and
    // under the dog.
    co_await putTwo(b, x - 188, kFloor, 13);

    stepMarker(gameObject(), form, "26.6", which);
    if (tint) tint->stop();
    co_await wait(1);
}

// The man's states draw the dog with him while the dog's own figure is hidden.
Routine _5::petting(const char* form) {
    // Three shared poses of 10 each: lying close, sitting, flat. Between them the dog's own figure
    // is shown and its change of pose awaited, so that it already matches the next shared picture
    // when it is hidden again.
    stepMarker(gameObject(), form, "58.1");
    showDog(false);
    fatherCross(squatDogMix0);
    co_await wait(10);

    stepMarker(gameObject(), form, "58.2");
    showDog(true);
    fatherCross(squatGet);
    co_await dogCross(sitIdle);

    stepMarker(gameObject(), form, "58.3");
    showDog(false);
    fatherCross(squatDogSit);
    co_await wait(10);

    stepMarker(gameObject(), form, "58.4");
    showDog(true);
    fatherCross(squatGet);
    co_await dogCross(huse);

    stepMarker(gameObject(), form, "58.5");
    co_await dogCross(huseUnder);
    co_await dogCross(huseOver);

    stepMarker(gameObject(), form, "58.6");
    showDog(false);
    fatherCross(squatDogFlat);
    co_await wait(10);

    stepMarker(gameObject(), form, "58.7");
    fatherCross(squatGet);
    showDog(true);
    // Awaited so that the dog is up from the flat pose before the next state starts; without that
    // the last one would cut it short.
    co_await dogCross(huseOverReturn);

    stepMarker(gameObject(), form, "58.8");
    dogCross(huseSippo);
    co_await wait(1);
}

}  // namespace hours
