/*
 * Runs the dog's behaviour around its dish as routines on the scene. dishChallenge repeats a round
 * of sniffing, sitting, lying, dozing and waking, paced by DishPace; dishEatUp plays a single meal
 * and ends with the dog asleep. Both lie the dog down with huseUnder before handing a random time
 * budget to dishDozing.
 */
#include "hours/morning/dish_dog.hpp"

#include "engine/random.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
float drawReal(float min, float maxInclusive) { return engine::random().rangeFloat(min, maxInclusive); }
// Drawn anew at every test of a loop.
// Built outside the routines: g++ 12 cannot keep a braced list across a suspension.
engine::RoutineHandle states(core::timeZoneScript& s, const std::string& a, const std::string& b) {
    return s.dogCrossSet({a, b});
}
// The upper bound given to rangeInt is exclusive, hence the + 1: 2 to 4 asks for rangeInt(2, 5).
// Equal bounds return without using up a random number.
int drawCount(int min, int maxInclusive) {
    return min == maxInclusive ? min : engine::random().rangeInt(min, maxInclusive + 1);
}
}  // namespace

// The wait comes first, in whatever pose the caller left, and the routine ends in huseUnderIdle,
// so callers set the sleeping pose themselves. A budget of zero or less does nothing.
engine::Routine dishDozing(core::timeZoneScript& s, float budget) {
    while (budget > 0) {
        const float value = drawReal(5, 10);
        co_await s.wait(value);
        s.dogCross(s.huseUnderSleep);
        const float t = drawReal(0.1f, 1);
        co_await s.wait(t);
        s.dogCross(s.huseUnderIdle);
        budget -= value + t;
    }
}

// Has no exit of its own, so whoever starts it must stop it through the handle. The routine keeps
// only the pointer to name, which must stay valid that long.
engine::Routine dishChallenge(core::timeZoneScript& s, const char* name, DishPace pace) {
    const engine::GameObject& scene = s.gameObject();
    while (true) {
        stepMarker(scene, name, 1);
        int i = 0;

        do {
            stepMarker(scene, name, 2);
            s.dogCross(s.idleSippo);
            co_await s.wait(drawReal(1, 2));
            s.dogCross(s.smell);
            co_await s.wait(drawReal(3, 5));
            // The limit is drawn again at each test. With 2 to 4, a second round always follows, a
            // third in two cases of three, and the fourth is the last.
            ++i;
        } while (i < drawCount(pace.sniffsMin, pace.sniffsMax));

        stepMarker(scene, name, 3);
        co_await s.wait(2);

        stepMarker(scene, name, 4);
        co_await states(s, s.sitIdle, s.sitSippo);
        co_await s.wait(drawReal(pace.sitMin, pace.sitMax));

        stepMarker(scene, name, 5);
        co_await states(s, s.huse, s.huseSippo);
        co_await s.wait(drawReal(pace.lieMin, pace.lieMax));

        stepMarker(scene, name, 6);
        co_await s.dogCross(s.huseUnder);

        stepMarker(scene, name, 7);
        co_await dishDozing(s, drawReal(pace.dozeMin, pace.dozeMax));

        stepMarker(scene, name, 8);
        // With sleepsOn the loop below never ends, so the dog stays in this pose and steps 9 to 12
        // are not reached.
        s.dogCross(s.huseUnderSleep);
        while (pace.sleepsOn) co_await s.wait(10000);
        co_await s.wait(drawReal(30, 60));

        stepMarker(scene, name, 9);
        s.dogCross(s.huseUnderIdle);
        co_await s.wait(drawReal(5, 15));

        stepMarker(scene, name, 10);
        s.dogCross(s.huseSippo);
        co_await s.wait(3);

        stepMarker(scene, name, 11);
        s.dogCross(s.sitSippo);
        co_await s.wait(0.3f);

        stepMarker(scene, name, 12);
        s.dogCross(s.idleSippo);
        co_await s.wait(0.3f);
    }
}

engine::Routine dishEatUp(core::timeZoneScript& s, const char* name, core::Obj food, std::string eatGet,
                          std::string eat) {
    const engine::GameObject& scene = s.gameObject();

    stepMarker(scene, name, 1);
    co_await s.dogMove(355, 0, false);

    for (int i = 0; i < 10; ++i) {
        stepMarker(scene, name, 2, "cycle " + std::to_string(i));
        s.dogCross(eatGet);
        co_await s.wait(drawReal(3, 6));
        // i is 7 in the eighth of ten cycles, after its eatGet; the dog goes on for two more with
        // the food hidden. A null food is allowed and merely skips this.
        if (i == 7 && food) food->setActive(false);  // the dish is empty
        s.dogCross(eat);
        co_await s.wait(drawReal(4, 7));
    }

    stepMarker(scene, name, 3);
    s.dogCross(s.idleSippo);
    co_await s.wait(2);

    stepMarker(scene, name, 4);
    co_await states(s, s.sitIdle, s.sitSippo);
    co_await s.wait(drawReal(3, 5));

    stepMarker(scene, name, 5);
    co_await states(s, s.huse, s.huseSippo);
    co_await s.wait(drawReal(5, 10));

    stepMarker(scene, name, 6);
    co_await s.dogCross(s.huseUnder);

    stepMarker(scene, name, 7);
    co_await dishDozing(s, drawReal(30, 60));

    stepMarker(scene, name, 8);
    s.dogCross(s.huseUnderSleep);
}

}  // namespace hours
