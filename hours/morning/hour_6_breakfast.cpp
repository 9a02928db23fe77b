// Hour 6's second half: the man's breakfast for the rest of the hour and,
// beside it, the dog's attempts at its food.
#include "engine/random.hpp"
#include "hours/morning/dish_dog.hpp"
#include "hours/morning/hour_6.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
// Both bounds drawn anew at every call: the loops compare with a fresh draw at each test.
int drawInt(int min, int maxExclusive) { return engine::random().rangeInt(min, maxExclusive); }
float drawReal(float min, float maxInclusive) { return engine::random().rangeFloat(min, maxInclusive); }
}  // namespace

// Keeps the handle of the latest challenge, because _breakfast has to stop it before giving the
// dog states of its own. A second start overwrites the handle, so the running challenge must be
// stopped first, as the interlude does.
RoutineHandle _6::startEatChallenge(bool weaker) {
    eatChallenge_ = weaker ? startRoutine(dogEatChallenge_weaker(), "dogEatChallenge_weaker")
                           : startRoutine(dogEatChallenge(), "dogEatChallenge");
    return eatChallenge_;
}

// Both sounds are queued with their delays before the state is awaited, so they fall 0.5 s and
// 2.45 s into the drinking.
Routine _6::sip() {
    sePlay("cop_get", 0.5f);
    sePlay("table_put_lite", 2.45f);
    co_await fatherCross(coffee);
}

// Runs beside the dog's challenge and never returns by itself: each pass of the loop is one round
// of eating, the single floor interlude or a spell at the window. It has to be stopped from
// outside.
Routine _6::_breakfast(bool weaker) {
    const char* name = weaker ? "breakfast_weaker" : "breakfast";

    mark(name, 1);
    startEatChallenge(weaker);
    show(kagonuno, false);
    tableShown(false);  // the man's seated states draw the table now
    sePlay("nuno_open", 0.75f);
    co_await fatherCross(panget);

    mark(name, 2);
    bool once = true;
    int i = 0;

    while (true) {
        mark(name, 3);
        // The limit is drawn again at each test, from 2 to 5. Rounds 0 and 1 therefore always run;
        // at i = 2 a draw of 2 ends the eating (one in four), at i = 3 a draw of 2 or 3, and i = 5
        // never passes. He eats 2 to 5 rounds, with the shorter runs favoured.
        if (i < drawInt(2, 6)) {
            co_await wait(2);

            mark(name, 4, ".1");
            sePlay("knife_get", 0.9f);
            sePlay("knife_put", 1.3f);
            sePlay("pan_cheese", 1.95f);
            sePlay("knife_put", 3.3f);
            co_await fatherCross(paneat);

            mark(name, 4, ".2");
            // Not awaited: the drawn 10 to 15 s decide how long he chews before the next sip.
            fatherCross(eat);
            co_await wait(drawReal(10, 15));

            mark(name, 4, ".3");
            co_await sip();

            mark(name, 4, ".4");
            co_await wait(drawReal(5, 10));

            mark(name, 4, ".5");
            ++i;
        } else if (once) {
            co_await wait(1);

            mark(name, 5, ".1");
            once = false;
            // The table props come back before he stands up, since from here until he sits again
            // his states no longer draw them.
            tableShown(true);
            sePlay("isu_hiku", 0.3f);
            co_await fatherCross(isuStand);

            mark(name, 5, ".2");
            // The challenge sets the dog's states too, so it must end before the interlude sets
            // them; otherwise both routines would pull at the same dog.
            stopRoutine(eatChallenge_);
            eatChallenge_ = {};
            dogCross(sitSippo);
            co_await wait(0.3f);

            mark(name, 5, ".3");
            dogCross(idleSippo);
            co_await wait(1.3f);

            mark(name, 5, ".4");
            co_await fatherCross(squatIdle);

            if (!weaker) {  // the weak dog does not get up
                mark(name, 5, ".5");
                co_await dogStates(up, up, idleSippo);
            }

            mark(name, 5, ".6");
            co_await wait(2);

            mark(name, 5, ".7");
            co_await fatherCross(squatGetUnder);
            co_await wait(1);

            mark(name, 5, ".8");
            // The dog goes back to its food while the man still squats beside it, for two waits of
            // 30 s with a second reach between them.
            startEatChallenge(weaker);
            co_await wait(30);

            mark(name, 5, ".9");
            fatherCross(squatGetUnder);
            co_await wait(30);

            mark(name, 5, ".10");
            co_await fatherCross(squatStand);
            co_await wait(3);

            mark(name, 5, ".11");
            sePlay("isu_hiku", 0.3f);
            co_await fatherCross(isuSit);
            co_await wait(3);

            mark(name, 5, ".12");
            tableShown(false);
            co_await sip();
            co_await wait(1);

            mark(name, 5, ".13");
            // A new count gives another 2 to 5 rounds; with once now false, the next break is the
            // window.
            i = 0;
        } else {
            co_await fatherCross(window);

            mark(name, 6, ".1");
            // Neither the idle state nor tableKnock is awaited, so the drawn 30 to 60 s alone set
            // the time at the window.
            fatherCross(windowIdle);
            startRoutine(tableKnock(), "tableKnock");
            co_await wait(drawReal(30, 60));

            mark(name, 6, ".2");
            isKnock = false;
            co_await fatherCross(windowReturn);

            mark(name, 6, ".3");
            i = 0;
        }
    }
}

Routine _6::breakfast_2030() {
    const char* name = "breakfast_2030";

    mark(name, 1);
    // The handle is not kept, because this form has no interlude that would stop the challenge.
    startRoutine(dogEatChallenge_2030(), "dogEatChallenge_2030");
    co_await wait(1);

    mark(name, 2);
    // These are members, so sip() and the window branch of _breakfast would use the robot's states
    // from now on as well.
    coffee = robotCoffee;
    window = isuWindow;
    windowIdle = isuWindowIdle;
    windowReturn = isuWindowReturn;
    int i = 0;

    while (true) {
        mark(name, 3);
        if (i < drawInt(2, 6)) {
            sePlay("hera_mix_5", 1);
            sePlay("table_put_lite", 2.45f);
            show(cup, false);  // in the robot's hand now
            co_await fatherCross(robotCoffee);
            show(cup, true);
            co_await wait(drawReal(5, 10));
            ++i;
        } else {
            co_await fatherCross(window);

            mark(name, 4);
            fatherCross(windowIdle);
            startRoutine(tableKnock(), "tableKnock");
            co_await wait(drawReal(30, 60));
            isKnock = false;
            co_await fatherCross(windowReturn);
            i = 0;
        }
    }
}

// ---- the dog's eating challenge --------------------------------------------------

Routine _6::_dogEatChallenge(bool weaker) {
    // The weak dog sniffs twice, gives up sooner and sleeps until the breakfast stops it.
    static constexpr DishPace weakPace{2, 2, 3, 5, 5, 10, 30, 60, true};
    return dishChallenge(*this, weaker ? "dogEatChallenge_weaker" : "dogEatChallenge", weaker ? weakPace : kDishPace);
}

Routine _6::dogEatChallenge_2030() { return dishEatUp(*this, "dogEatChallenge_2030", dogfood_food, dogEatGet, dogEat); }

}  // namespace hours
