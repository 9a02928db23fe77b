#pragma once
// The dog at its dish while the man eats at the table: breakfast and dinner
// share it. The ill dog sniffs, sits, lies down and dozes, and starts again;
// in 2030 it eats its food up and sleeps.
#include <string>

#include "core/scene/time_zone_script.hpp"

namespace hours {

// How long the ill dog stays at each stage; the ranges' upper bounds are reached.
struct DishPace {
    int sniffsMin, sniffsMax;  // equal: that many, drawn nowhere
    float sitMin, sitMax;      // sitting before it lies down
    float lieMin, lieMax;      // lying before it puts its head down
    float dozeMin, dozeMax;    // the dozing budget
    bool sleepsOn;             // after the dozing it sleeps until its routine is stopped
};

inline constexpr DishPace kDishPace{3, 4, 10, 30, 10, 30, 30, 60, false};

// Endless; the markers are "<name> 1" to "<name> 12".
engine::Routine dishChallenge(core::timeZoneScript& s, const char* name, DishPace pace);
// Lying with open eyes, now and then closing them, until the budget is used up:
// at least the budget and less than one stay and one blink more.
engine::Routine dishDozing(core::timeZoneScript& s, float budget);
// The well dog: walks to its dish, eats (the food gone before the eighth bite), sleeps.
engine::Routine dishEatUp(core::timeZoneScript& s, const char* name, core::Obj food, std::string eatGet,
                          std::string eat);

}  // namespace hours
