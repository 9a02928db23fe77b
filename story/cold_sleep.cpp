/*
 * Plays the room with the running machine once, then hands over to a routine that picks a dream,
 * opens the picture, waits, closes it and starts itself again. The dreams are separate scene
 * objects, reached by index and driven with "run" and "reset" messages. dreamNumber links the
 * rounds: it is the base for the next pick and tells reset which dream to stop.
 */
#include "story/cold_sleep.hpp"

#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "engine/random.hpp"
#include "story/machine_parts.hpp"

namespace story {

void sleep::fields(engine::Fields& f) {
    timeZoneScript::fields(f);
    f.add("dreams", &sleep::dreams)
        .add("machine", &sleep::machine)
        .add("danboll", &sleep::danboll)
        .add("deskLight", &sleep::deskLight)
        .add("lightRoom", &sleep::lightRoom)
        .add("roomLightColor", &sleep::roomLightColor);
}

const engine::MessageTable* sleep::messages() const {
    static const engine::MessageTable table{{"run", &sleep::run}, {"reset", &sleep::reset}};
    return &table;
}

void sleep::awake() { dreams_ = checkedList(*this, "dreams", dreams, kDreams); }

// The random start value, 0 to 5, is not played itself; it is the "last" dream from which the
// first pick steps on.
void sleep::parentStart() {
    timeZoneScript::parentStart();
    dreamNumber = engine::random().rangeInt(0, 6);
}

void sleep::run() { startRoutine(sleepMachine(), "sleepMachine"); }

// A dream that is not shown gets no message, so this also holds while the machine scene is still
// playing.
void sleep::reset() {
    parentReset(false);
    showDream(dreamNumber, false);
    vignetting(*this, false);
}

void sleep::lightColor(Obj obj) { tint(obj, roomLightColor); }

// The zone gets the hour by day and night, the lamps only come on at night: hour 19 stops at the
// return, 20 and 5 go on. Without a main script the hour counts as 12.
void sleep::timeColorCheck() {
    const int h = main ? main->now.hour() : 12;
    if (core::ColorAdjustmentScript* zone = core::findColorAdjustment(world())) zone->timeZoneChange(h);
    if (!nightHour(h)) return;
    show(deskLight, true);
    lightReflectionRiset();
    if (machine) lightColor(Obj(&machine->gameObject()));
    show(lightRoom, true);
}

// A step of 1 to 4 modulo 5 cannot land on the same day dream: last 3 with r 4 gives 7 % 5 = 2.
// After the night dream, 5, the result is r itself, so dream 0 does not follow it directly.
int sleep::nextDream(int last, bool night, bool endevent, int r) {
    if (night || endevent) return kNightDream;
    return (last + r) % 5;
}

// The object is switched on before it gets "run" and is still on while it gets "reset". An empty
// slot or a number outside the list is skipped.
void sleep::showDream(int number, bool on) {
    const Obj* d = at(dreams_, number);
    if (!d || !*d) return;
    if (on) {
        (*d)->setActive(true);
        world().sendMessage(d->get(), "run");
    } else if (shown(*d)) {
        world().sendMessage(d->get(), "reset");
        (*d)->setActive(false);
    }
}

Routine sleep::sleepMachine() {
    mark(*this, "sleepMachine 1");
    fatherPosition(468, false);
    right(father);
    dogPosition(475, false);
    left(dog);
    if (engine::GameObject* o = world().findWithTag("SleepMachineParts"))
        if (auto* parts = o->getComponent<sleepMachinePartsScript>()) parts->partsSetup(-1);
    show(machine, true);
    show(danboll, false);
    timeColorCheck();
    play(machine, machine_run);
    backgroundSet(true, false);
    proCameraStart(machine ? Obj(&machine->gameObject()) : dog);
    cameraOffset(0, -3, 0);
    co_await wait(1);
    mark(*this, "sleepMachine 2");
    if (main) main->letterBoxOpen(1.5f);
    co_await wait(15);
    mark(*this, "sleepMachine 3");
    if (main) co_await main->blueLetterBoxClose();
    mark(*this, "sleepMachine 4");
    // Comes after the close has been awaited, so the room is cleared and the dream put in its
    // place before the picture opens again.
    parentReset(true);
    startRoutine(inDream(false), "inDream");
}

// endevent only steers the pick; how long the dream lasts still follows the hour read here at the
// start.
Routine sleep::inDream(bool endevent) {
    const int h = main ? main->now.hour() : 12;
    const bool night = nightHour(h);
    mark(*this, endevent ? "inDream(endevent) 1" : "inDream 1");
    dreamNumber = nextDream(dreamNumber, night, endevent, engine::random().rangeInt(1, 5));
    mark(*this, "dream " + std::to_string(dreamNumber) + (night ? " night" : " day"));
    mark(*this, "inDream 2");
    showDream(dreamNumber, true);
    vignetting(*this, true);
    co_await wait(1);
    mark(*this, "inDream 3");
    if (main) co_await main->blueLetterBoxOpen();
    if (night) {
        mark(*this, "inDream 4");
        for (;;) {
            // The clock is looked at every ten seconds, so the night dream ends shortly after 6:00
            // rather than on the dot.
            co_await engine::seconds(10);
            if (!nightHour(main ? main->now.hour() : 12)) break;
        }
    } else {
        mark(*this, "inDream 5");
        const int n = engine::random().rangeInt(5, 60);
        mark(*this, "day dream " + std::to_string(n) + " min");
        // For n = 5 this makes 301 waits of one second. The hour is not read in between, so a day
        // dream that runs past 20:00 still plays out its minutes.
        for (int i = 0; i < n * 60 + 1; ++i) co_await engine::seconds(1);
    }
    mark(*this, "inDream 6");
    if (main) co_await main->blueLetterBoxClose();
    mark(*this, "inDream 7");
    showDream(dreamNumber, false);
    startRoutine(inDream(false), "inDream");
}

}  // namespace story
