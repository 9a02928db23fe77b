// Hour 12, lunch: the skeleton of each form, the bites and series at both ends
// of their draws, the dog's lunch, the robot's window for good, what "loop"
// places, a reset in the middle of the play with the dog, a reset after every
// step of every form, and the shipped farm at noon.
#include <gtest/gtest.h>

#include "core/main_script.hpp"
#include "engine/render/components.hpp"
#include "hours/noon/delivery.hpp"
#include "hours/noon/hour_12.hpp"
#include "tests/hours/noon_fixture.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::ExpectedEvent;
using core::RandomPolicy;
using core::SceneHarness;
using testing::markerTime;
using testing::noonFarm;
using testing::noonOptions;
using testing::runToMarker;

// Picks the farm that load() builds. Weak and Robot are passed on to noonFarm, and Robot also sets
// over2030 on the main script.
enum class Form { Normal, Weak, Robot };

// Holds the bench and the hour under test. scene is valid only after load(), and a second load()
// in the same test points it at the new farm's hour.
struct Hour12 : ::testing::Test {
    SceneHarness h{noonOptions()};
    _12* scene = nullptr;
    // copSprites is raw JSON put into the farm, with the empty cup first and the full one second.
    // A test can pass a shorter list to see what a missing picture does.
    void load(Form form = Form::Normal, RandomPolicy policy = RandomPolicy::Seeded,
              const std::string& copSprites = R"(["cop_empty", "cop_full"])") {
        // Expected messages are announced before loadJson, because loading can already log them.
        h.expectError("SleepMachineParts");
        h.expectError("no hand point");  // the harness draws every state with one pixel
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(h.loadJson(noonFarm(655, form == Form::Weak, form == Form::Robot, copSprites)));
        h.useRandom(policy, 12);
        // The flag can be set only once loading has made the main script, and it is set before _12
        // is activated so that the hour finds the right form from its first moment.
        h.component<core::mainScript>("main")->over2030 = form == Form::Robot;
        h.object("_12")->setActive(true);
        scene = h.component<_12>("_12");
        ASSERT_TRUE(scene);
    }
    std::string copSprite() const { return scene->cop.get()->getComponent<engine::SpriteRenderer>()->spriteName; }
    // Counts a step in a span that includes its start and leaves out its end, so two spans that
    // share a border never count the same event twice. The whole marker must match: "lunch 1" does
    // not count "lunch 10".
    size_t markersBetween(const std::string& marker, double from, double to) const {
        size_t n = 0;
        for (const auto& e : h.events())
            n += e.kind == "step" && e.details.value("marker", "") == marker && e.time >= from && e.time < to;
        return n;
    }
};

// One form with the steps it must pass. The last one has two uses: the test waits for it, and it
// closes the ordered list.
struct Skeleton {
    Form form;
    std::string name;
    std::vector<std::string> markers;  // in this order, ending at the steady lunch
};

class Hour12Forms : public Hour12, public ::testing::WithParamInterface<Skeleton> {};

TEST_P(Hour12Forms, RunLeadsThroughEveryStepIntoTheEndlessLunch) {
    const Skeleton& s = GetParam();
    load(s.form);
    h.world.sendMessage(h.object("_12"), "run");
    ASSERT_TRUE(runToMarker(h, s.markers.back(), 900, 0)) << "the lunch never comes";
    std::vector<ExpectedEvent> expected;
    for (const std::string& m : s.markers) expected.push_back({"step", "_12", m});
    EXPECT_TRUE(h.expectOrdered(expected));
    engine::GameObject* man = h.object("father");
    EXPECT_NEAR(man->position().x, 336, 1e-3) << "seated at the table";
    EXPECT_EQ(man->localScale().x, 1);
    EXPECT_EQ(copSprite(), "cop_full");
    EXPECT_TRUE(man->children().size() <= 2) << "nothing in his hands";
    // The cup stands 3 units further left at the robot's table, at 342 where the other forms have
    // 345.
    EXPECT_NEAR(scene->cop.get()->position().x, s.form == Form::Robot ? 342 : 345, 1e-3);
}

// The lists show how the routines overlap. In the normal form the dog's lunch begins between steps
// 32 and 33 of the cooking, and the robot's begins while the water is still being drunk. The weak
// form has no such step, which the test after this one checks over a longer time.
INSTANTIATE_TEST_SUITE_P(
    Forms, Hour12Forms,
    ::testing::Values(
        Skeleton{Form::Normal, "Normal",
                 {"danbollCarry 1", "danbollCarry 5", "danbollCarry 9", "danbollCarry 12", "danbollCarry 19",
                  "danbollCarry 22", "pastaCooking 1", "pastaCooking 12", "pastaCooking 17", "pastaCooking 22",
                  "pastaCooking 30", "pastaCooking 32", "dogLunch 1", "pastaCooking 33", "lunch 1", "lunch 4"}},
        Skeleton{Form::Weak, "Weak",
                 {"danbollCarry_weaker 1", "danbollCarry_weaker 20", "danbollCarry_weaker 22",
                  "pastaCooking_weaker 1", "pastaCooking_weaker 16", "pastaCooking_weaker 17",
                  "pastaCooking_weaker 33", "lunch_weaker 1", "lunch_weaker 4"}},
        Skeleton{Form::Robot, "Robot",
                 {"waterDrink_2030 1", "waterDrink_2030 6", "waterDrink_2030 11", "dogLunch 1",
                  "waterDrink_2030 12", "lunch_2030 1", "lunch_2030 3"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Hour12, TheWeakDogHasNoLunchRoutineAndSleepsOn) {
    load(Form::Weak);
    h.world.sendMessage(h.object("_12"), "run");
    ASSERT_TRUE(runToMarker(h, "lunch_weaker 4", 900, 0));
    // Plays another minute of lunch before counting, so a dog routine that began late would be
    // seen as well. "dogLunch" is given without a number so as to match whichever of its steps
    // came.
    h.run(60);
    EXPECT_EQ(h.countEvents("step", "_12", "dogLunch"), 0u);
    EXPECT_EQ(h.countEvents("routine_start", "_12", "dogTogether"), 0u) << "it never follows him";
}

// Each bound is drawn afresh at every test: the lowest draws give 2 bites and 2
// series, the highest 3 bites and 5 series before the window.
struct Draws {
    RandomPolicy policy;
    size_t bites, series;
};

class Hour12Draws : public Hour12, public ::testing::WithParamInterface<Draws> {};

TEST_P(Hour12Draws, BitesAndSeriesBeforeTheWindow) {
    load(Form::Normal, GetParam().policy);
    h.world.sendMessage(h.object("_12"), "loop");
    ASSERT_TRUE(runToMarker(h, "lunch 8", 900, 0));
    // Waits for another look out of the window, so that the second time read below exists and the
    // span between the two is a full round.
    ASSERT_TRUE(runToMarker(h, "lunch 8", 900));
    const double firstWindow = markerTime(h, "lunch 8"), secondWindow = markerTime(h, "lunch 8", 1);
    const double firstDrink = markerTime(h, "lunch 6");
    // Step 5 is a bite, step 6 the drink that ends a series, and step 8 the window. With the
    // lowest draws there are 2 bites before the first drink and 2 drinks before the window; with
    // the highest 3 and 5.
    EXPECT_EQ(markersBetween("lunch 5", 0, firstDrink), GetParam().bites);
    EXPECT_EQ(markersBetween("lunch 6", 0, firstWindow), GetParam().series);
    EXPECT_EQ(markersBetween("lunch 6", firstWindow, secondWindow), GetParam().series) << "the count starts again";
    // The quotes keep out states whose names only begin with lunch_window. One such animation for
    // each of the two windows is expected.
    EXPECT_EQ(h.countEvents("animation", "father", "\"lunch_window\""), 2u);
}

INSTANTIATE_TEST_SUITE_P(Policies, Hour12Draws,
                         ::testing::Values(Draws{RandomPolicy::Lowest, 2, 2}, Draws{RandomPolicy::Highest, 3, 5}));

// Waking 5 to 10 s and dozing 0.1 to 1 s under the table until 45 s are spent.
class Hour12DogLunch : public Hour12, public ::testing::WithParamInterface<RandomPolicy> {};

TEST_P(Hour12DogLunch, EndsAsleepOnceFortyFiveSecondsHavePassed) {
    load(Form::Normal, GetParam());
    h.world.sendMessage(h.object("_12"), "loop");
    ASSERT_TRUE(runToMarker(h, "dogLunch 4", 60, 0));
    const double under = markerTime(h, "dogLunch 4");
    // Long enough for the slowest case: with the highest draws the dog falls asleep for good 55 s
    // after it lies down.
    h.run(80);
    // Overwritten by each later doze, so the last one remains. If there was none it stays at -1,
    // and the difference below is negative and fails.
    double lastDoze = -1;
    for (const auto& e : h.events())
        if (e.kind == "step" && e.details.value("marker", "") == "dogLunch 6") lastDoze = e.time;
    const double waking = GetParam() == RandomPolicy::Lowest ? 5 : 10, doze = GetParam() == RandomPolicy::Lowest ? 0.1 : 1;
    // Whole rounds of waking and dozing until 45 s are spent (each wait ends on a frame).
    EXPECT_GE(lastDoze - under, 45) << "asleep only once 45 s have passed";
    // The time is checked only between rounds, so the total goes past 45 to the end of a round.
    // Lowest: rounds of 5.1 s, 45 / 5.1 is 8.8, so 9 rounds and 45.9 s. Highest: rounds of 11 s,
    // 45 / 11 is 4.1, so 5 rounds and 55 s. The half second allows for waits that end on a frame.
    EXPECT_NEAR(lastDoze - under, std::ceil(45 / (waking + doze)) * (waking + doze), 0.5);
    EXPECT_EQ(h.component<engine::SpriteAnimator>("dog")->currentState(), "huse_under_sleep");
}

INSTANTIATE_TEST_SUITE_P(Policies, Hour12DogLunch, ::testing::Values(RandomPolicy::Lowest, RandomPolicy::Highest));

TEST_F(Hour12, AfterTheRobotsLunchTheWindowStaysTheRobotsForGood) {
    load(Form::Robot, RandomPolicy::Lowest);
    h.world.sendMessage(h.object("_12"), "loop");
    ASSERT_TRUE(runToMarker(h, "lunch_2030 4", 300, 0));
    // In quotes, so that isu_window_idle and isu_window_return are not counted with it.
    EXPECT_EQ(h.countEvents("animation", "father", "\"isu_window\""), 1u);
    // Resets, a new run and switching the hour off and on are the events that might put the names
    // back. All of them are tried before the three names are read.
    for (const char* message : {"reset", "run", "reset"}) h.world.sendMessage(h.object("_12"), message);
    h.object("_12")->setActive(false);
    h.object("_12")->setActive(true);
    h.world.sendMessage(h.object("_12"), "run");
    EXPECT_EQ(scene->window, "isu_window");
    EXPECT_EQ(scene->windowIdle, "isu_window_idle");
    EXPECT_EQ(scene->windowReturn, "isu_window_return");
}

// "loop" is where "run" ends: the man seated, the dog under the table, cup and plate in their places.
TEST_F(Hour12, LoopPlacesWhatTheRunLeavesAtTheTable) {
    // Plain values, not pointers, so the picture taken from the first farm can still be compared
    // after the second load() has replaced it.
    struct Picture {
        float manX, manScale, cupX, cupY, plateX, plateY;
        int cupOrder, plateOrder;
        std::string cup;
    };
    // Captures by reference and reads scene at each call, so the same lambda serves both farms.
    auto picture = [&] {
        // By name: the man puts them down wherever they were.
        engine::GameObject* cup = scene->cop.get();
        engine::GameObject* plate = scene->dish.get();
        auto order = [](engine::GameObject* o) { return o->getComponent<engine::SpriteRenderer>()->sortingOrder; };
        return Picture{h.object("father")->position().x, h.object("father")->localScale().x, cup->position().x,
                       cup->position().y, plate->position().x, plate->position().y, order(cup), order(plate),
                       copSprite()};
    };
    load();
    h.world.sendMessage(h.object("_12"), "run");
    ASSERT_TRUE(runToMarker(h, "lunch 4", 900, 0));
    const Picture fromRun = picture();
    const double dogAtRun = h.object("dog")->position().x;

    load();
    h.world.sendMessage(h.object("_12"), "loop");
    // Taken before a single frame is played: this is what "loop" itself sets down, with nothing
    // the routines do afterwards mixed in.
    const Picture atOnce = picture();
    EXPECT_NEAR(atOnce.cupX, 345, 1e-3);
    EXPECT_NEAR(atOnce.cupY, 193, 1e-3);
    EXPECT_EQ(atOnce.cupOrder, -2);
    EXPECT_NEAR(atOnce.plateX, 338, 1e-3);
    EXPECT_NEAR(atOnce.plateY, 193, 1e-3);
    EXPECT_EQ(atOnce.plateOrder, -1);
    ASSERT_TRUE(runToMarker(h, "lunch 4", 60, 0));
    const Picture fromLoop = picture();
    // Compared exactly, with no tolerance: both ways must put things at the same coordinates and
    // in the same drawing order, or a player would see a jump depending on how the hour was
    // entered.
    EXPECT_EQ(fromLoop.manX, fromRun.manX);
    EXPECT_EQ(fromLoop.manScale, fromRun.manScale);
    EXPECT_EQ(fromLoop.cupX, fromRun.cupX);
    EXPECT_EQ(fromLoop.cupOrder, fromRun.cupOrder);
    EXPECT_EQ(fromLoop.plateX, fromRun.plateX);
    EXPECT_EQ(fromLoop.plateOrder, fromRun.plateOrder);
    EXPECT_EQ(fromLoop.cup, fromRun.cup);
    EXPECT_FALSE(scene->cop.get()->activeSelf()) << "the lunch hides them, as after the run";
    // After "loop" the dog still needs time to reach its place, so its position is read only now.
    // After "run" it was already there when the lunch began.
    h.run(40);
    EXPECT_NEAR(h.object("dog")->position().x, 332, 1e-3);
    EXPECT_NEAR(dogAtRun, 332, 1e-3);
}

TEST_F(Hour12, AResetWhileThePictureDrawsTheDogShowsItAgainAndEmptiesTheCup) {
    load();
    h.world.sendMessage(h.object("_12"), "run");
    ASSERT_TRUE(runToMarker(h, "pastaCooking 17", 900, 0));
    h.run(15);  // on the man's knee, sitting
    // An ASSERT, because the reset has to meet a hidden dog and a full cup for the checks below to
    // mean anything. The picture of the man includes the dog here, and the dog's own is scaled to
    // nothing.
    ASSERT_EQ(h.object("dog")->localScale().x, 0) << "hidden in the man's picture";
    EXPECT_EQ(copSprite(), "cop_full");
    h.world.sendMessage(h.object("_12"), "reset");
    EXPECT_EQ(h.object("dog")->localScale().x, 1);
    EXPECT_EQ(h.object("dog")->localScale().y, 1);
    EXPECT_EQ(copSprite(), "cop_empty");
    EXPECT_EQ(scene->cop.get()->getComponent<engine::SpriteRenderer>()->sortingOrder, -2);
}

TEST_F(Hour12, AShortCupListIsSaidAtLoadAndTheMissingPictureSkipped) {
    // The message about the list comes during loading, so it has to be announced before load().
    h.expectError("copSprites");
    load(Form::Normal, RandomPolicy::Seeded, R"(["cop_empty"])");
    EXPECT_EQ(h.errors().size(), 1u);
    h.world.sendMessage(h.object("_12"), "loop");
    // "loop" asks for the full cup, the second entry, which this list lacks. The cup then keeps
    // the picture it was loaded with instead of failing.
    EXPECT_EQ(copSprite(), "harness_pixel") << "the full picture is missing: the cup keeps its own";
    h.run(5);
}

// One sweep: the form, the message that starts the play, and the name shown for the case.
struct Sweep {
    Form form;
    std::string message, name;
};

class Hour12Sweep : public Hour12, public ::testing::WithParamInterface<Sweep> {};

TEST_P(Hour12Sweep, AResetAfterEachStepPutsTheHouseBack) {
    const Form form = GetParam().form;
    load(form);
    // The robot's flag is in the main script and not in _12, so prepare sets it on the bench it is
    // handed. It captures the form by value and does not depend on the fixture.
    const int markers = h.checkResetAfterEachStep(
        {.objectPath = "_12", .message = GetParam().message, .maxSeconds = 700, .maxSteps = 120,
         .prepare = [form](SceneHarness& bench) {
             bench.component<core::mainScript>("main")->over2030 = form == Form::Robot;
         }});
    // The lunch from "loop" soon repeats itself and has few steps, so 8 are enough; the longer
    // plays must give at least 30. Both are lower bounds under the limit of 120 steps.
    EXPECT_GE(markers, GetParam().message == "loop" ? 8 : 30);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour12Sweep,
                         ::testing::Values(Sweep{Form::Normal, "run", "Normal"}, Sweep{Form::Weak, "run", "Weak"},
                                           Sweep{Form::Robot, "run", "Robot"}, Sweep{Form::Normal, "loop", "Loop"},
                                           Sweep{Form::Normal, "carryEvent", "Carry"}),
                         [](const auto& info) { return info.param.name; });

// The shipped farm at noon on a fresh save: the day's first noon hour plays the delivery.
TEST(Hour12Shipped, AtNoonTheDroneBringsTheParcelWithoutAnError) {
    core::ShippedFarm farm("hour12-shipped", engine::DateTime::make(2027, 1, 4, 12, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    // 2700 frames, 45 s at 60 a second, which leaves about 4 s after the handover for the drone to
    // be put away.
    farm.frames(60 * 45);  // the delivery hands over about 41 s in
    engine::GameObject* hour = farm.world.find("_12");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    auto* scene = hour->getComponent<_12>();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->isCarry) << "the delivery is over";
    engine::GameObject* delivery = farm.world.find("timeZone/delivery");
    ASSERT_TRUE(delivery);
    EXPECT_TRUE(delivery->activeSelf());
    auto* flight = delivery->getComponent<hours::delivery>();
    // The drone is checked together with its owner, since the next line reads it.
    ASSERT_TRUE(flight && flight->drone);
    EXPECT_FALSE(flight->drone->activeSelf()) << "put away behind the bars";
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
