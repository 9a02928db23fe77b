#pragma once
// The horse-cart drive, one for every scene that drives a cart (the dung and
// planting mornings, the mowing, tedding and hay afternoons, the cart dream).
// A drive starts at speed 4, gains 8 a second up to the scene's top speed and,
// in its last 15 units, slows by 8 a second (never below 5) when it got up to
// speed; the cart ends exactly on its target. The walking state's playback
// follows the speed and paces paired hoofbeats.
//
// A scene keeps its cart in its own fields and makes a `Cart` view for each
// call, so its own operations stay one-line forwards:
//
//   RoutineHandle _8::moveCar(float x, int muki, std::string add) { return cart().moveCar(x, muki, add); }
//   hours::Cart _8::cart() { return {*this, car, carAni, hours::CartSettings::hour8()}; }
//
// Every routine runs on the scene object, so the scene's reset stops it, and
// uses the scene's sounds, camera target and the man's `fatherMoveLength`.
#include <string>

#include "core/scene/time_zone_script.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

// What differs between the scenes that drive a cart.
struct CartSettings {
    const char* user = "";     // for the log and the trace
    float topSpeed = 10;       // units per second
    std::string secondLoop;    // looping with "car_run" in drives and turns
    std::string workLoop;      // looping too in drives with no suffix; empty for none
    bool robotAfter2030 = false;   // the walking state gains "_robot" once the story is past 2030
    bool leadOnlyWhenStill = false;  // no camera lead when the target's offset is moving at the start
    bool syncWithMan = false;  // the cart falls into step with the man's walk
    bool idleAtEnd = false;    // "idle" on arrival; else the walking state plays on
    bool turnSounds = false;   // "turn_1" starts the two loops, "turn_2" fades them after it played out
    bool turnSwingsCamera = true;  // the second half of a turn swings the camera offset back from 30 units
    float dogX = 0;            // local x of the dog riding on the cart; 0: no dog rides

    static const CartSettings& hour8();
    static const CartSettings& hour11();
    static const CartSettings& hour13();
    static const CartSettings& hour14();
    static const CartSettings& hour15();
    static const CartSettings& dream3();
};

// The number in a cart's sprite name "<word> <number>"; false when there is none.
bool spriteNumber(const std::string& name, long& n);

struct Cart {
    core::timeZoneScript& scene;
    Obj car;
    engine::Ref<engine::SpriteAnimator> carAni;
    const CartSettings& settings;

    static constexpr float kRoomFloor = 182, kOutdoorFloor = -34;
    static constexpr int kParkedOrder = -30;

    // At (posX, 182) in the room, else at (posX, -34).
    void carPosition(float posX, bool room) const;
    // "idle", then at once name; the handle waits name's length (and plays the turn sounds).
    RoutineHandle carCross(std::string name) const;
    // Drives to posX in "walk" + add; muki 1 ends facing right, other non-zero left, 0 as it is.
    // Unless add is "_back" the cart first turns to where it goes.
    RoutineHandle moveCar(float posX, int muki, std::string add) const;
    RoutineHandle backCar(float posX) const { return moveCar(posX, 0, "_back"); }
    // The man climbs on or steps down, with the seat's creak; the handle waits the state.
    RoutineHandle getOn(const std::string& state) const;
    RoutineHandle getOff(const std::string& state) const;
    // Keeps the riding dog (already a child of the cart) on the cart's bobbing frames while
    // *isDogInCar holds; sets it. Sprites are named "<word> <number>": odd numbers sit at y 8, even at 7.
    RoutineHandle dogInCar(bool* isDogInCar) const;
    // A turn at a field end in two halves, each waited by the caller: "turn_1"; then the cart faces
    // facing (1 right, else left), stands at x outdoors and plays "turn_2".
    RoutineHandle turnFirst() const { return carCross("turn_1"); }
    RoutineHandle turnSecond(int facing, float x) const;
    // What every reset leaves: "idle_empty" through "idle" at x outdoors, facing right, order -30,
    // every state at its own speed.
    void park(float x) const;

    // The walking state a drive with this suffix plays.
    std::string walkState(const std::string& add) const;
};

}  // namespace hours
