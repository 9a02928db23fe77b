/*
 * Puts the man and the dog to bed, or begins with them already there, and then shows a dream;
 * over2030 chooses between two sets of routines. The bedroom routines close the picture, clear the
 * room, start the dream routine and open the picture again. Without over2030 the dream follows the
 * count of days and changes with it; with it, one dream is drawn at random. dreamNumber records
 * which dream was started, so that reset can stop it.
 */
#include "story/dream_parent.hpp"

#include "core/main_script.hpp"
#include "engine/random.hpp"
#include "story/machine_parts.hpp"

namespace story {

void dreamParent::fields(engine::Fields& f) {
    timeZoneScript::fields(f);
    f.add("dreams", &dreamParent::dreams)
        .add("deskLight", &dreamParent::deskLight)
        .add("isu", &dreamParent::isu)
        .add("danboll", &dreamParent::danboll)
        .add("doorOpen_room", &dreamParent::doorOpen_room)
        .add("roomLightColor", &dreamParent::roomLightColor)
        .add("lightRoom", &dreamParent::lightRoom)
        .add("chair", &dreamParent::chair)
        .add("chairEmptySprite", &dreamParent::chairEmptySprite);
}

const engine::MessageTable* dreamParent::messages() const {
    static const engine::MessageTable table{
        {"firstDream", &dreamParent::firstDream}, {"run", &dreamParent::run}, {"reset", &dreamParent::reset}};
    return &table;
}

void dreamParent::awake() { dreams_ = checkedList(*this, "dreams", dreams, kDreams); }

// Only sets the flag, so the message has to come before "run" to change what run picks.
void dreamParent::firstDream() { first = true; }

// The result is the case number in run's switch, 0 to 2 or, with over2030, 3 to 5. A first dream
// with over2030 gives 3 at hour 22 and 4 at hour 23; without first it is 5 at either hour. The two
// places must be changed together.
int dreamParent::routineFor(bool over2030, bool first, int hour) {
    const int base = over2030 ? 3 : 0;
    if (!first) return base + 2;
    return base + (hour == 22 ? 0 : 1);
}

void dreamParent::run() {
    // Without a main script the hour counts as 22, so a first dream starts with the whole way to
    // bed.
    const int hour = main ? main->now.hour() : 22;
    switch (routineFor(over2030, first, hour)) {
        case 0: startRoutine(sleepAll(), "sleepAll"); break;
        case 1: startRoutine(sleepDog(false), "sleepDog"); break;
        case 2: startRoutine(inDream(), "inDream"); break;
        case 3: startRoutine(sleepAll_2030(), "sleepAll_2030"); break;
        case 4: startRoutine(sleepDog(true), "sleepDog_2030"); break;
        default: startRoutine(inDream_2030(), "inDream_2030"); break;
    }
}

// Puts the drawing orders back after the bedroom routines, which set the dog to 0 or the man to 7.
// partsScript is looked up only in sleepAll, so it may be empty here.
void dreamParent::resetLights() {
    if (sleepMachinePartsScript* parts = partsScript.get()) parts->lightReflection(false);
    lightReflectionStop();
    vignetting(*this, false);
    orderChange(father, 1);
    orderChange(dog, 5);
}

// Ends the whole scene, with the dream that is running. A dream that is not shown is passed over,
// so a reset in the bedroom is fine too.
void dreamParent::reset() {
    parentReset(false);
    stopDream(dreamNumber);
    resetLights();
}

// Clears the bedroom between the close of the picture and the first dream. There is no dream to
// stop yet, so dreamNumber is not used.
void dreamParent::resetDream() {
    parentReset(true);
    resetLights();
}

void dreamParent::lightColor(Obj obj) { tint(obj, roomLightColor); }

// The dream is switched on before it gets "run"; stopDream keeps the mirrored order, "reset" first
// and then off.
void dreamParent::startDream(int number) {
    const Obj* d = at(dreams_, number);
    if (!d || !*d) return;  // reported at set-up
    (*d)->setActive(true);
    world().sendMessage(d->get(), "run");
}

void dreamParent::stopDream(int number) {
    const Obj* d = at(dreams_, number);
    if (!d || !shown(*d)) return;
    world().sendMessage(d->get(), "reset");
    (*d)->setActive(false);
}

Routine dreamParent::sleepAll() {
    mark(*this, "sleepAll 1");
    fatherPosition(475, true);
    right(father);
    dogPosition(530, true);
    right(dog);
    backgroundSet(true, false);
    orderChange(dog, 0);
    if (engine::GameObject* o = world().findWithTag("SleepMachineParts"))
        partsScript = o->getComponent<sleepMachinePartsScript>();
    // The parts are set up before their reflection is switched on below.
    if (sleepMachinePartsScript* parts = partsScript.get()) parts->setup();
    show(deskLight, true);
    lightReflectionRiset();
    if (sleepMachinePartsScript* parts = partsScript.get()) parts->lightReflection(true);
    lightColor(isu);
    lightColor(danboll);
    show(lightRoom, true);
    orderChange(isu, 3);
    proCameraStart(father);
    cameraOffset(0, -3, 0);
    fatherCross(work + "0");
    dogCross(bedSleep);
    co_await wait(5);

    mark(*this, "sleepAll 2");
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(stand);
    mark(*this, "sleepAll 3");
    co_await wait(1);
    mark(*this, "sleepAll 4");
    co_await fatherMove(483, -1);
    mark(*this, "sleepAll 5");
    co_await wait(1);
    mark(*this, "sleepAll 6");
    // Not awaited: the click and the dark come 0.7 seconds into this movement, not at its end.
    fatherCross(getOneUp);
    co_await wait(0.7f);

    mark(*this, "sleepAll 7");
    sePlay("switch_0");
    show(deskLight, false);
    // The chair and the box were tinted with the lamp's colour above, so they need the zone's
    // colour once the lamp is out.
    timeZoneColorChange(isu);
    timeZoneColorChange(danboll);
    show(lightRoom, false);
    if (sleepMachinePartsScript* parts = partsScript.get()) parts->lightReflection(false);
    lightReflectionStop();
    co_await wait(2);

    // Marks 1 to 7 are used up, so the shared part counts on from 8.
    co_await toBed("sleepAll ", 8, false);
}

// The common end of both ways to bed. The name is taken by value, so the coroutine holds its own
// copy across the waits. Each call of next uses up one number: from 8 the marks run to 16.
Routine dreamParent::toBed(std::string name, int step, bool robot) {
    auto next = [&] { mark(*this, name + std::to_string(step++)); };
    next();
    co_await fatherMove(548, 1);
    next();
    co_await wait(1);
    next();
    sePlay("huton_0", 1.2f);
    sePlay("huton_1", 3.6f);
    co_await fatherCross(bedIn);
    next();
    co_await wait(3);
    next();
    cameraParent(*this, dog);
    co_await cameraOffset(0, -3, 3);
    next();
    co_await wait(3);
    next();
    if (main) co_await main->blueLetterBoxClose();
    next();
    // The exchange lies between the awaited close and the open. The second of waiting after the
    // start gives the dream time to set itself up before it is seen.
    resetDream();
    if (robot)
        startRoutine(inDream_2030(), "inDream_2030");
    else
        startRoutine(inDream(), "inDream");
    co_await wait(1);
    next();
    if (main) co_await main->blueLetterBoxOpen();
}

// The short way in: the man already lies at 548, the place to which toBed walks him. Both variants
// share it and differ in the marks and in the dream routine they start.
Routine dreamParent::sleepDog(bool robot) {
    const std::string name = robot ? "sleepDog_2030 " : "sleepDog ";
    mark(*this, name + "1");
    fatherPosition(548, true);
    right(father);
    dogPosition(530, true);
    right(dog);
    backgroundSet(true, false);
    proCameraStart(dog);
    cameraOffset(0, -3, 0);
    fatherCross(bedIdle);
    dogCross(bedSleep);
    co_await wait(8);
    mark(*this, name + "2");
    if (main) co_await main->blueLetterBoxClose();
    mark(*this, name + "3");
    resetDream();
    if (robot)
        startRoutine(inDream_2030(), "inDream_2030");
    else
        startRoutine(inDream(), "inDream");
    co_await wait(1);
    mark(*this, name + "4");
    if (main) co_await main->blueLetterBoxOpen();
}

Routine dreamParent::sleepAll_2030() {
    mark(*this, "sleepAll_2030 1");
    show(chair, true);
    // The empty chair's picture is set only if there is a renderer and a sprite name; otherwise
    // the chair keeps the one it has.
    if (chair)
        if (auto* spr = chair->getComponent<engine::SpriteRenderer>(); spr && !chairEmptySprite.empty())
            spr->setSprite(chairEmptySprite);
    show(isu, false);
    show(lightRoom, true);
    show(deskLight, true);
    show(danboll, false);
    fatherPosition(469, true);
    left(father);
    fatherCross(isuBook);
    // Draws the man in order 7 while he sits here; resetLights later sets him back to 1.
    orderChange(father, 7);
    dogPosition(530, true);
    right(dog);
    dogCross(bedSleep);
    lightReflectionRiset();
    proCameraStart(father);
    cameraOffset(0, -3, 0);
    co_await wait(5);
    mark(*this, "sleepAll_2030 2");
    co_await fatherCross(isuGet);
    mark(*this, "sleepAll_2030 3");
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(isuStand);
    mark(*this, "sleepAll_2030 4");
    co_await wait(1);
    mark(*this, "sleepAll_2030 5");
    co_await fatherMove(483, -1);
    mark(*this, "sleepAll_2030 6");
    co_await wait(1);
    mark(*this, "sleepAll_2030 7");
    fatherCross(getOneUp);
    co_await wait(0.7f);
    mark(*this, "sleepAll_2030 8");
    show(deskLight, false);
    show(lightRoom, false);
    timeZoneColorChange(chair);
    sePlay("switch_0");
    lightReflectionStop();
    co_await wait(2);
    // There is one mark more than in sleepAll, so the count goes on from 9, and true leads to
    // inDream_2030.
    co_await toBed("sleepAll_2030 ", 9, true);
}

// Does not open the picture for its own dream: whoever starts this routine does that a second
// later, be it toBed, sleepDog or the round before.
Routine dreamParent::inDream() {
    // Reads the count afresh at each call, which is how the loop below notices a new day. Without
    // a main script the count is 0 and the dream stays the same.
    auto days = [this] { return dreamOfDays(main ? main->sinceTheDay() : 0); };
    mark(*this, "inDream 1");
    dreamNumber = days();
    startDream(dreamNumber);
    vignetting(*this, true);
    co_await wait(1);
    mark(*this, "inDream 2");
    co_await wait(1);
    // From here the day is compared once a second, and the dream plays on as long as its number is
    // still the day's.
    mark(*this, "inDream 3");
    while (days() == dreamNumber) co_await wait(1);
    if (main) co_await main->blueLetterBoxClose();
    mark(*this, "inDream 4");
    // Has to come before dreamNumber is renewed, or the old dream would stay switched on.
    stopDream(dreamNumber);
    dreamNumber = days();
    // The new round starts its dream behind the closed picture; this one lives on for a second,
    // just to open it.
    startRoutine(inDream(), "inDream");
    co_await wait(1);
    mark(*this, "inDream 5");
    if (main) co_await main->blueLetterBoxOpen();
}

// Draws one of the dreams 0 to 5 and leaves it running; there is no change of dream and no next
// round here.
Routine dreamParent::inDream_2030() {
    mark(*this, "inDream_2030 1");
    dreamNumber = engine::random().rangeInt(0, 6);
    startDream(dreamNumber);
    co_await wait(1);
}

}  // namespace story
