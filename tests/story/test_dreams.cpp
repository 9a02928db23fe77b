// The dreams on the story's test bench: each one's steps in order under the
// lowest, the highest and a seeded draw, its random ranges at both ends, what
// its reset leaves behind; and the shipped farm's night showing the dream of
// the day count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "story/dreams.hpp"
#include "tests/story/story_bench.hpp"
#include "tests/story/story_farm.hpp"

namespace story {
namespace {

using core::RandomPolicy;

// Plays dreams 0, 1, 2, 4 and 5 on a bench scene and judges them by what the harness logs. Bench
// loads the scene, fixes the random draws and starts a dream; its helpers then filter the one
// event log by kind and path into states, markers and routines. Parameterised tests repeat a dream
// under the lowest, highest and seeded draws, because the two extremes allow exact counts while a
// seeded draw can only be held to a range. Reset tests send "reset" and inspect the scene left
// behind. The last suite leaves the bench and loads the whole farm from a prepared save.
struct Bench {
    core::SceneHarness h{story_test::options()};
    explicit Bench(RandomPolicy policy = RandomPolicy::Seeded, uint64_t seed = 3) {
        // Expected errors are announced before the scene loads, so one raised during loading
        // already finds its entry. Tests that load an edited scene without Bench have to announce
        // the same two themselves.
        h.expectError("no alertScript");
        h.expectError("no hand point for sprite \"harness_pixel\"");
        // A fatal ASSERT_ cannot stand in a constructor, so a failed load is recorded here and the
        // test body still runs.
        EXPECT_TRUE(h.loadJson(story_test::benchScene().dump())) << ::testing::PrintToString(h.errors());
        // Set after the load, so the policy governs the draws from here on, which are the dream's
        // own.
        h.useRandom(policy, seed);
    }
    // The object is made active first and told to run second; every bench test that plays a dream
    // keeps this order, and a second "run" after a reset needs no new activation.
    void start(const std::string& dream) {
        h.object(dream)->setActive(true);
        h.world.sendMessage(h.object(dream), "run");
    }
    // The states a player took, in order.
    std::vector<std::string> states(const std::string& path) const {
        // The path is compared whole, which matters for objects that change parents: the log of
        // dream 4 appears as "woodProps/maki" on the pile but as "maki" in the air.
        std::vector<std::string> out;
        for (const auto& e : h.events())
            if (e.kind == "animation" && e.path == path) out.push_back(e.details.value("state", ""));
        return out;
    }
    // A marker is a routine's name and a step number, such as "runWorld 3". The list is rebuilt
    // from the whole log at each call and only grows, so a caller can keep an index into it to
    // meet each marker once.
    std::vector<std::string> markers(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& e : h.events())
            if (e.kind == "step" && e.path == path) out.push_back(e.details.value("marker", ""));
        return out;
    }
    float dogX() const { return h.object("dog")->position().x; }
    // The routine `name` started on path and never ended.
    bool running(const std::string& path, const std::string& name) const {
        // Works with ids, because one name can be started several times. The defaults -1 and -2
        // differ, so an event without an id cannot pair up with a start that was not found.
        int64_t id = -1;
        for (const auto& e : h.events()) {
            if (e.path != path) continue;
            // The " #" after the name keeps a routine from matching another whose name merely
            // begins the same way. A later start replaces the id, so the newest one is followed.
            if (e.kind == "routine_start" && e.details.value("name", "").rfind(name + " #", 0) == 0) id = e.details.value("id", int64_t{-1});
            // The first end of a followed routine settles the answer at once, even if the log
            // holds a later start of the same name.
            if (e.kind == "routine_end" && id >= 0 && e.details.value("id", int64_t{-2}) == id) return false;
        }
        // False as well when no start was found, so a true result proves that the routine did
        // begin.
        return id >= 0;
    }
    // Plays in steps of a second until marker has come n times.
    bool playUntil(const std::string& path, const std::string& marker, size_t n, double maxSeconds) {
        // The count is read before each second is played: a marker already reached returns without
        // moving time. On success the scene may stand up to a second past the marker, so tests
        // that need the exact moment step by frames instead.
        for (double t = 0; t < maxSeconds; t += 1) {
            const auto m = markers(path);
            if (static_cast<size_t>(std::count(m.begin(), m.end(), marker)) >= n) return true;
            h.run(1);
        }
        return false;
    }
};

// Used both for failure messages and as the suffix of the generated test names, so each policy
// needs its own plain word.
const char* policyName(RandomPolicy p) {
    return p == RandomPolicy::Lowest ? "lowest" : p == RandomPolicy::Highest ? "highest" : "seeded";
}

// ---------------------------------------------------------------- the hay field

struct TargetCase {
    // The dog's x and the side to draw on, then the exact result expected from the lowest and the
    // highest draw.
    float dogX;
    bool left;
    int lowest, highest;
};

class RandomPositionRange : public ::testing::TestWithParam<TargetCase> {};

// Calls the draw directly, without running the dream, so no routine can move the dog between
// placing it and asking for a target.
TEST_P(RandomPositionRange, DrawsAtLeast500AwayWithinTheWorldAndTheUpperBoundExcluded) {
    const TargetCase& c = GetParam();
    // Each policy gets a fresh bench, so the second draw owes nothing to the first.
    for (const RandomPolicy p : {RandomPolicy::Lowest, RandomPolicy::Highest}) {
        Bench b(p);
        b.h.object("dream_0")->setActive(true);
        auto* dream = b.h.component<dream_0>("dream_0");
        b.h.object("dog")->setPosition({c.dogX, -34, 0});
        EXPECT_EQ(dream->randomPosition(c.left), p == RandomPolicy::Lowest ? c.lowest : c.highest)
            << c.dogX << (c.left ? " left " : " right ") << policyName(p);
    }
}

// From 400 to the left the bound is 400 - 500 = -100, which is excluded, so the highest draw is
// -101 and the lowest is the world's edge, -950. To the right the range starts at 400 + 500 = 900
// and stops before 1500. From -450 the left bound is -950 too, which leaves nothing to draw from.
// With 400.5 the start of 900.5 becomes 900, while with 401.5 the start of 901.5 becomes 902.
INSTANTIATE_TEST_SUITE_P(Dream0, RandomPositionRange,
                         ::testing::Values(TargetCase{400, true, -950, -101}, TargetCase{400, false, 900, 1499},
                                           TargetCase{-450, true, -950, -950},     // an empty range: its bottom
                                           TargetCase{400.5f, false, 900, 1499},   // halves round to even
                                           TargetCase{401.5f, false, 902, 1499}));

class Dream0Run : public ::testing::TestWithParam<RandomPolicy> {};

// Follows the dog frame by frame through five runs, taking its x at the marker that opens a run
// and at the one where it brakes. The events are checked for order only afterwards.
TEST_P(Dream0Run, TheDogRunsAlternatelyRightAndLeftAtLeast500UnitsAndTheMusicComesAfter10s) {
    Bench b(GetParam());
    b.start("dream_0");
    EXPECT_EQ(b.h.object("father")->position().x, 279);
    EXPECT_GE(b.dogX(), -950);
    EXPECT_LT(b.dogX(), -200);
    EXPECT_TRUE(b.h.object("kiGroup")->activeSelf() && b.h.object("kiBackGroup")->activeSelf());
    std::vector<float> starts, ends;  // the dog at each run's start and where it brakes
    size_t seen = 0;
    // At most 36000 frames, ten minutes of dream time, but the loop leaves as soon as five runs
    // have ended. A dog that gets stuck therefore fails the count below instead of hanging the
    // test.
    for (int i = 0; i < 60 * 600 && ends.size() < 5; ++i) {
        b.h.run(1.0 / 60);
        const auto m = b.markers("dream_0");
        // The index carries over from frame to frame, so each marker is paired with the dog's
        // position at the end of the very frame that logged it.
        for (; seen < m.size(); ++seen) {
            if (m[seen] == "runWorld 3") starts.push_back(b.dogX());
            if (m[seen] == "runWorld 5") ends.push_back(b.dogX());
        }
    }
    ASSERT_EQ(ends.size(), 5u) << "five runs";
    for (size_t i = 0; i < ends.size(); ++i) {
        const float run = ends[i] - starts[i];
        EXPECT_GE(std::abs(run), 480) << "run " << i;  // braking within 20 of a target 500 or more away
        EXPECT_EQ(run > 0, i % 2 == 0) << "the first run goes right, then they alternate";
        // Targets lie from -950 to 1499, and braking within 20 of them can stop the dog a little
        // beyond either side: -950 - 20 = -970 and 1500 + 20 = 1520.
        EXPECT_GE(ends[i], -970);
        EXPECT_LT(ends[i], 1520);
    }
    // The list is a sequence to be found in order, not the complete log. It ends with "runWorld 2"
    // a second time, which shows that the loop goes back to its second step and not to its first.
    EXPECT_TRUE(b.h.expectOrdered({{"step", "dream_0", "run 1"},
                                   {"step", "dream_0", "run 5"},
                                   {"step", "dream_0", "runWorld 1"},
                                   {"step", "dream_0", "runWorld 2"},
                                   {"step", "dream_0", "runWorld 3"},
                                   {"animation", "dog", "\"run\""},
                                   {"step", "dream_0", "runWorld 4"},
                                   {"step", "dream_0", "runWorld 5"},
                                   {"animation", "dog", "\"break\""},
                                   {"step", "dream_0", "runWorld 6"},
                                   {"step", "dream_0", "runWorld 2"}}));
    // The closing quote of the clip runs straight into the loop field, so this matches only that
    // clip, played without looping.
    EXPECT_TRUE(b.h.expectOrdered({{"sound", "music", "bgm/pm\",\"loop\":false", 10, 11.2}})) << "once, after 10 s";
}

INSTANTIATE_TEST_SUITE_P(Policies, Dream0Run,
                         ::testing::Values(RandomPolicy::Lowest, RandomPolicy::Highest, RandomPolicy::Seeded),
                         [](const auto& info) { return std::string(policyName(info.param)); });

// Reads the field through the dream's own reference before and after the reset. The raw pointer
// taken first is not touched again once the reset is sent, since the object behind it is
// destroyed.
TEST(Dream0, TheResetDestroysTheHayFieldAndHidesTheTreesAgain) {
    Bench b;
    b.start("dream_0");
    b.h.run(3);
    auto* dream = b.h.component<dream_0>("dream_0");
    engine::GameObject* field = dream->hosikusaField.get();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->activeInHierarchy());
    b.h.world.sendMessage(b.h.object("dream_0"), "reset");
    // A few frames are played before looking, so the destruction has time to take effect and the
    // reference to read null.
    b.h.run(0.1);
    EXPECT_EQ(dream->hosikusaField.get(), nullptr);
    EXPECT_EQ(b.h.countEvents("destroy", "hosikusaField"), 1u);
    EXPECT_FALSE(b.h.object("kiGroup")->activeSelf() || b.h.object("kiBackGroup")->activeSelf());
    // A second night makes one field again, not two.
    b.h.world.sendMessage(b.h.object("dream_0"), "run");
    // The reference was null after the reset, so a filled one here must come from the second run.
    b.h.run(0.1);
    EXPECT_NE(dream->hosikusaField.get(), nullptr);
}

// ---------------------------------------------------------------- stroking

TEST(Dream1, TheFirstCycleStartsAtSquatIdleAndLaterCyclesAtMix1WithTheDogHiddenWhileHeHoldsIt) {
    // With the lowest draws the cycle is repeatable, so the position of each marker in the list
    // can be checked by index.
    Bench b(RandomPolicy::Lowest);
    b.start("dream_1");
    EXPECT_EQ(b.h.object("father")->position().x, 835);
    EXPECT_EQ(b.dogX(), 826);
    // The second "nade 3" can only come from a second cycle, which is what the index checks below
    // depend on.
    ASSERT_TRUE(b.playUntil("dream_1", "nade 3", 2, 400));
    const auto m = b.markers("dream_1");
    std::vector<std::string> nade;
    for (const auto& s : m)
        if (s.rfind("nade ", 0) == 0) nade.push_back(s);
    // The first cycle fills places 0 to 14 with steps 1 to 15, so place 15 is the first step of
    // the second cycle. Fewer than 16 entries would make that index invalid, hence the fatal
    // check.
    ASSERT_GE(nade.size(), 16u);
    EXPECT_EQ(nade[0], "nade 1");
    EXPECT_EQ(nade[1], "nade 2");
    EXPECT_EQ(nade[2], "nade 3");
    EXPECT_EQ(nade[14], "nade 15");
    EXPECT_EQ(nade[15], "nade 3") << "the next cycle skips the squat and the first hold";
    // The quote after the 1 ends the marker's text; without it steps 10 to 15 would be counted
    // too.
    EXPECT_EQ(b.h.countEvents("step", "dream_1", "nade 1\""), 1u);
    const auto man = b.states("father");
    EXPECT_EQ(std::count(man.begin(), man.end(), "squat_idle"), 1);
    // Compares first appearances. The count above has already proved that "squat_idle" is in the
    // list, so its iterator is a real place and not the end.
    EXPECT_LT(std::find(man.begin(), man.end(), "squat_idle"), std::find(man.begin(), man.end(), "squat_dog_mix0"));
    EXPECT_EQ(b.h.object("dog")->localScale().x, 0) << "in his arms";
    // Colour checks every 5 s: the checker runs with the dream.
    EXPECT_EQ(b.h.countEvents("routine_start", "dream_1", "timeColorChecker"), 1u);
    // No frame is played between the reset and the check, so the reset itself must restore the
    // scale and cannot leave it to a later step.
    b.h.world.sendMessage(b.h.object("dream_1"), "reset");
    EXPECT_EQ(b.h.object("dog")->localScale().x, 1) << "the reset shows the dog again";
}

// ---------------------------------------------------------------- dinner

class Dream2Run : public ::testing::TestWithParam<RandomPolicy> {};

// Instead of fixing a script of states, the test replays the man's animation list with counters
// and closes a course or a window cycle at the state that ends it.
TEST_P(Dream2Run, CoursesOfTwoOrThreeSpoonfulsTwoToFiveBeforeTheWindowAndWineOnlyAfterACourse) {
    const RandomPolicy p = GetParam();
    Bench b(p, 11);
    b.start("dream_2");
    EXPECT_EQ(b.h.object("father")->position().x, 336);
    EXPECT_EQ(b.dogX(), 355);
    // A child's world position is worked out through its parent, so it is compared with a
    // tolerance where the plain positions above are exact.
    EXPECT_NEAR(b.h.object("kitchenProps/dogdish")->position().x, 344, 1e-3);
    EXPECT_TRUE(b.h.object("kitchenProps/dogdish/dogfood_food")->activeSelf());
    EXPECT_FALSE(b.h.object("cop")->activeSelf() || b.h.object("cup")->activeSelf());
    // Two gazes where they come quickly, one where five courses come first.
    const int gazes = p == RandomPolicy::Lowest ? 2 : 1;
    ASSERT_TRUE(b.playUntil("dream_2", "eatEndless 12", static_cast<size_t>(gazes), 1000));

    // Walk the man's states: soup spoonfuls, then cheese, close a course.
    int spoons = 0, courses = 0, windows = 0;
    // Under the lowest draws two "dinner_soup" and a "dinner_cheese" make one course, and after
    // two of those the window must come. Under the highest it takes three spoonfuls and five
    // courses.
    bool courseSinceWine = true;  // the opening glass needs none
    for (const std::string& s : b.states("father")) {
        if (s == "dinner_soup") ++spoons;
        if (s == "dinner_cheese") {
            // For seeded draws the wanted number is the counted one, so the equality holds by
            // itself and only the range check after it decides. The courses below work the same
            // way.
            const int want = p == RandomPolicy::Lowest ? 2 : p == RandomPolicy::Highest ? 3 : spoons;
            EXPECT_EQ(spoons, want);
            EXPECT_TRUE(spoons == 2 || spoons == 3) << spoons;
            spoons = 0;
            ++courses;
            courseSinceWine = true;
        }
        if (s == "dinner_wine") {
            EXPECT_TRUE(courseSinceWine) << "two glasses with no course between";
            // Spent by this glass and given back by the next cheese. Two glasses in one course
            // would find it false.
            courseSinceWine = false;
        }
        // The whole state name is compared, so "dinner_window_idle" and "dinner_window_return" of
        // the same gaze do not count as further ones.
        if (s == "dinner_window") {
            const int want = p == RandomPolicy::Lowest ? 2 : p == RandomPolicy::Highest ? 5 : courses;
            EXPECT_EQ(courses, want);
            EXPECT_TRUE(courses >= 2 && courses <= 5) << courses;
            courses = 0;
            ++windows;
        }
    }
    // Play stopped soon after the wanted gaze, so one too many would mean that he turns to the
    // window without the courses in between.
    EXPECT_EQ(windows, gazes);
    EXPECT_TRUE(b.h.expectOrdered({{"step", "dream_2", "run 1"},
                                   {"step", "dream_2", "eatEndless 1"},
                                   {"step", "dream_2", "dogEatEndless 1"},
                                   {"animation", "dog", "\"eat_get\""},
                                   {"animation", "father", "dinner_wine"},
                                   {"sound", "", "se/cop_get"},
                                   {"sound", "", "se/table_put_lite"},
                                   {"step", "dream_2", "eatEndless 8"},
                                   {"step", "dream_2", "eatEndless 2"},
                                   {"sound", "", "se/soup_eat"},
                                   {"step", "dream_2", "eatEndless 3"},
                                   {"sound", "", "se/knife_get"},
                                   {"step", "dream_2", "eatEndless 9"},
                                   {"animation", "father", "dinner_window_idle"},
                                   {"sound", "", "se/table_knock_"},
                                   {"step", "dream_2", "eatEndless 11"},
                                   {"animation", "father", "dinner_window_return"}}));
    EXPECT_TRUE(b.h.expectOrdered({{"sound", "music", "bgm/pm\",\"loop\":false", 10, 11.2}})) << "once, after 10 s";
}

INSTANTIATE_TEST_SUITE_P(Policies, Dream2Run,
                         ::testing::Values(RandomPolicy::Lowest, RandomPolicy::Highest, RandomPolicy::Seeded),
                         [](const auto& info) { return std::string(policyName(info.param)); });

TEST(Dream2, TheKnockingStopsWhenHeTurnsBackFromTheWindow) {
    Bench b(RandomPolicy::Lowest);
    b.start("dream_2");
    ASSERT_TRUE(b.playUntil("dream_2", "eatEndless 11", 1, 400));
    const size_t knocks = b.h.countEvents("sound", "", "se/table_knock_");
    // Without at least one knock the comparison after ten more seconds would hold for a dream that
    // makes no sound at all.
    EXPECT_GT(knocks, 0u);
    b.h.run(10);
    EXPECT_EQ(b.h.countEvents("sound", "", "se/table_knock_"), knocks);
}

// ---------------------------------------------------------------- firewood

const char* const kPiece[] = {"woodProps/maki", "maki", "father/maki", "dog/maki"};

// The log changes parents as it is carried, so no single path finds it. The places are tried in
// turn: on the pile, loose, with the man, with the dog. Null means that it is in none of them.
engine::GameObject* pieceOf(const core::SceneHarness& h) {
    for (const char* path : kPiece)
        if (engine::GameObject* o = h.object(path)) return o;
    return nullptr;
}

class Dream4Run : public ::testing::TestWithParam<RandomPolicy> {};

// The dog's positions are sampled while playing, because the log of events does not give them.
// Order and counts are checked from the finished log.
TEST_P(Dream4Run, TheDogBrakesShortOfBothEndsOfItsRunsAndTheHeapFillsOnlyOnce) {
    const RandomPolicy p = GetParam();
    Bench b(p);
    b.start("dream_4");
    EXPECT_EQ(b.h.object("father")->position().x, 534);
    EXPECT_EQ(b.h.object("father")->localScale().x, -1);
    EXPECT_EQ(b.dogX(), 517);
    EXPECT_TRUE(b.h.object("woodProps/maki")->activeSelf() && b.h.object("woodProps/makis")->activeSelf());
    // Frame by frame: where the dog is as it brakes, and where each run of it ends.
    std::vector<float> brakes, runEnds;
    size_t seen = 0, seenMarkers = 0;
    // Stops at 40 markers, enough to enter a second cycle, or after 12000 frames, which is 200 s.
    for (int i = 0; i < 60 * 200 && b.markers("dream_4").size() < 40; ++i) {
        b.h.run(1.0 / 60);
        const auto& ev = b.h.events();
        // Both scans run after the same frame, so a brake and a run's end are each paired with the
        // position the dog has in that frame.
        for (; seen < ev.size(); ++seen)
            if (ev[seen].kind == "animation" && ev[seen].path == "dog" && ev[seen].details.value("state", "") == "break")
                brakes.push_back(b.dogX());
        const auto m = b.markers("dream_4");
        for (; seenMarkers < m.size(); ++seenMarkers)
            if (m[seenMarkers] == "makiThrow 8" || m[seenMarkers] == "makiThrow 12") runEnds.push_back(b.dogX());
    }
    ASSERT_GE(brakes.size(), 2u);
    ASSERT_GE(runEnds.size(), 2u);
    // The first run goes left to 171 and must brake in its last 19 units; the second goes right to
    // 525 and brakes in the last 20. The ends themselves are compared exactly, so the dog has to
    // be set on the target and not merely come near it.
    EXPECT_LE(brakes[0], 190);
    EXPECT_GT(brakes[0], 171) << "still running when it brakes";
    EXPECT_EQ(runEnds[0], 171);
    EXPECT_GE(brakes[1], 505);
    EXPECT_LT(brakes[1], 525);
    EXPECT_EQ(runEnds[1], 525);

    // The two extremes pick a known sound of the pair, 0 or 1. A seeded draw may pick either, so
    // only their common beginning is asked for.
    const std::string get = p == RandomPolicy::Lowest ? "se/maki_get_0" : p == RandomPolicy::Highest ? "se/maki_get_1"
                                                                                                      : "se/maki_get_";
    // Traces one log through a full cycle: held by the man, released into the path move, held by
    // the dog, released again. The list closes on "makiThrow 2", the step to which the loop
    // returns.
    EXPECT_TRUE(b.h.expectOrdered({{"step", "dream_4", "run 1"},
                                   {"animation", "dog", "sit_sippo"},
                                   {"step", "dream_4", "run 3"},
                                   {"step", "dream_4", "makiThrow 1"},
                                   {"animation", "makis", "\"12\""},
                                   {"step", "dream_4", "makiThrow 2"},
                                   {"sound", "", get},
                                   {"hold", "father", "maki"},
                                   {"step", "dream_4", "makiThrow 3"},
                                   {"animation", "dog", "\"up\""},
                                   {"step", "dream_4", "makiThrow 4"},
                                   {"animation", "father", "\"throw\""},
                                   {"step", "dream_4", "makiThrow 5"},
                                   {"sound", "", "se/asi_dog_room_3"},
                                   {"release", "father", "maki"},
                                   {"animation", "maki", "\"throw\""},
                                   {"tween", "maki", "localPath"},
                                   {"animation", "dog", "\"run\""},
                                   {"step", "dream_4", "makiThrow 6"},
                                   {"animation", "maki", "Default"},
                                   {"step", "dream_4", "makiThrow 7"},
                                   {"animation", "dog", "\"break\""},
                                   {"step", "dream_4", "makiThrow 8"},
                                   {"animation", "father", "squat_idle"},
                                   {"animation", "dog", "\"squat\""},
                                   {"step", "dream_4", "makiThrow 9"},
                                   {"hold", "dog", "maki"},
                                   {"sound", "", "se/uma_asi_2"},
                                   {"step", "dream_4", "makiThrow 11"},
                                   {"animation", "dog", "\"break\""},
                                   {"step", "dream_4", "makiThrow 13"},
                                   {"release", "dog", "maki"},
                                   {"sound", "", "se/maki_put_2"},
                                   {"step", "dream_4", "makiThrow 14"},
                                   {"animation", "father", "squat_dog_mix0"},
                                   {"step", "dream_4", "makiThrow 15"},
                                   {"animation", "father", "squat_get"},
                                   {"step", "dream_4", "makiThrow 16"},
                                   {"animation", "dog", "sit_idle"},
                                   {"animation", "dog", "sit_sippo"},
                                   {"step", "dream_4", "makiThrow 17"},
                                   {"animation", "father", "squat_stand"},
                                   {"step", "dream_4", "makiThrow 2"}}));
    EXPECT_TRUE(b.h.expectOrdered({{"sound", "music", "bgm/pm\",\"loop\":false", 10, 11.2}})) << "once, after 10 s";
    // The closing quote keeps "makiThrow 10" to "makiThrow 17" out of the count.
    EXPECT_EQ(b.h.countEvents("step", "dream_4", "makiThrow 1\""), 1u) << "later cycles start at the pick-up";
    // The whole list is compared, so the heap may take no other state and may not be filled again,
    // although the next line shows that a second cycle began.
    EXPECT_EQ(b.states("woodProps/makis"), std::vector<std::string>{"12"});
    EXPECT_GE(b.h.countEvents("step", "dream_4", "makiThrow 2\""), 2u);
    EXPECT_TRUE(b.running("dream_4", "makiThrow")) << "the throwing never ends by itself";
}

INSTANTIATE_TEST_SUITE_P(Policies, Dream4Run,
                         ::testing::Values(RandomPolicy::Lowest, RandomPolicy::Highest, RandomPolicy::Seeded),
                         [](const auto& info) { return std::string(policyName(info.param)); });

// The path move is the tween service's: the reset must end it, or it carries the parked piece off.
TEST(Dream4, AResetDuringTheFlightKillsThePathMoveAndTheLogStaysParked) {
    Bench b;
    b.start("dream_4");
    ASSERT_TRUE(b.playUntil("dream_4", "makiThrow 5", 1, 60));
    // The marker may already be up to a second old here, so the assertion below makes sure that
    // the reset really hits a move in progress.
    b.h.run(0.5);
    auto* dream = b.h.component<dream_4>("dream_4");
    ASSERT_TRUE(b.h.world.tweens().active(dream->flightTween())) << "the piece is in the air";
    b.h.world.sendMessage(b.h.object("dream_4"), "reset");
    // Seven seconds give a move that survived the reset time to drag the piece away from its
    // parking place before the position is read.
    b.h.run(7);
    EXPECT_FALSE(b.h.world.tweens().active(dream->flightTween()));
    // The reason matters: a move that had run to its end would also be inactive, but would not be
    // logged as killed.
    EXPECT_EQ(b.h.countEvents("tween_end", "maki", "killed"), 1u);
    engine::GameObject* piece = b.h.object("woodProps/maki");
    ASSERT_NE(piece, nullptr) << "back on the woodpile";
    EXPECT_FALSE(piece->activeSelf());
    EXPECT_NEAR(piece->position().x, 0, 1e-3);
    EXPECT_NEAR(piece->position().y, 1000, 1e-3);
    EXPECT_EQ(b.h.object("woodProps/makis")->getComponent<engine::SpriteAnimator>()->currentState(), "Default")
        << "hour 16 starts on an empty heap";
}

// The callback is handed the harness and a label for the step, so each failure names the moment at
// which the reset left something wrong.
TEST(Dream4, AResetAfterEachStepPutsTheLogTheHeapAndTheAxeBack) {
    Bench b;
    core::ResetCheck check;
    check.objectPath = "dream_4";
    check.maxSeconds = 80;
    check.maxSteps = 40;
    check.afterReset = [](core::SceneHarness& h, const std::string& at) {
        auto* dream = h.component<dream_4>("dream_4");
        EXPECT_FALSE(h.world.tweens().active(dream->flightTween())) << at;
        engine::GameObject* piece = pieceOf(h);
        // A fatal assertion leaves only this callback. It is needed because the piece is used on
        // the next lines.
        ASSERT_NE(piece, nullptr) << at;
        // The search accepts the log anywhere, so this line is what proves that it went back under
        // the woodpile.
        EXPECT_EQ(piece->path(), "woodProps/maki") << at;
        EXPECT_NEAR(piece->position().y, 1000, 1e-3) << "parked " << at;
        engine::GameObject* axe = h.object("ono");
        ASSERT_NE(axe, nullptr) << "the axe stands loose " << at;
        EXPECT_NEAR(axe->position().x, 539, 1e-3) << at;
        EXPECT_NEAR(axe->position().y, -26, 1e-3) << at;
        EXPECT_EQ(axe->localScale().x, 1) << at;
        EXPECT_EQ(h.object("dog")->localScale().x, 1) << "the dog shown again " << at;
    };
    // The number returned must reach 20, or a check that ended early would pass without having
    // tried the later steps.
    EXPECT_GE(b.h.checkResetAfterEachStep(check), 20);
}

// Bench loads its scene in the constructor, so this test builds the harness itself to be able to
// edit the JSON first.
TEST(Dream4, APathOfOnePointIsLoggedOnceAndTheThrowStillLands) {
    nlohmann::json scene = story_test::benchScene();
    // The second of the two path points is made null, which leaves the one usable point named in
    // the expected error.
    for (auto& o : scene["objects"])
        if (o.value("id", "") == "dream_4") o["components"][0]["fields"]["throwLine"] = {"throwLine_4", nullptr};
    core::SceneHarness h{story_test::options()};
    h.expectError("no alertScript");
    h.expectError("no hand point for sprite \"harness_pixel\"");
    h.expectError("throwLine holds 1 points of 2");
    ASSERT_TRUE(h.loadJson(scene.dump())) << ::testing::PrintToString(h.errors());
    h.object("dream_4")->setActive(true);
    h.world.sendMessage(h.object("dream_4"), "run");
    ASSERT_TRUE(h.runUntil([&] { return h.countEvents("step", "dream_4", "makiThrow 8") > 0; }, 60));
    // No path move may start at all, and still the piece must lie at its landing place of 162 by
    // the time the throw is over.
    EXPECT_EQ(h.countEvents("tween", "maki"), 0u);
    size_t logged = 0;
    // An expected error stays in the list, so it can be counted: one entry means that it is not
    // logged again during the throw.
    for (const std::string& e : h.errors()) logged += e.find("throwLine") != std::string::npos;
    EXPECT_EQ(logged, 1u);
    EXPECT_NEAR(pieceOf(h)->position().x, 162, 1e-3);
}

// ---------------------------------------------------------------- the rocking chair

class Dream5Run : public ::testing::TestWithParam<RandomPolicy> {};

// Rebuilds the chair's phases from its animation events: a phase lasts from its own state to the
// next one. Footsteps are then sorted into the "run" phases by their time.
TEST_P(Dream5Run, TheChairStrokesThenRocksWithAFootstepEveryHalfSecondForFiveTo14Seconds) {
    const RandomPolicy p = GetParam();
    Bench b(p, 5);
    b.start("dream_5");
    EXPECT_TRUE(b.h.object("rockingChair")->activeSelf());
    EXPECT_TRUE(b.h.object("storyRoom/deskLight")->activeSelf() && b.h.object("storyRoom/lightRoom")->activeSelf());
    EXPECT_FALSE(b.h.object("storyRoom/isu")->activeSelf() || b.h.object("storyRoom/danboll")->activeSelf());
    for (const char* part : {"sleepMachineParts/deskParts", "sleepMachineParts/leftParts", "sleepMachineParts/rightParts"})
        EXPECT_FALSE(b.h.object(part)->activeSelf()) << part << ": level 0 shows no parts";
    EXPECT_EQ(b.h.object("father")->position().x, 0);
    EXPECT_EQ(b.dogX(), 0);
    // The third "rockingChair 2" closes two full cycles.
    ASSERT_TRUE(b.playUntil("dream_5", "rockingChair 2", 3, 200));
    // Each phase's length from the chair's states, and the footsteps of each "run".
    std::vector<std::pair<std::string, double>> phases;
    for (const auto& e : b.h.events())
        if (e.kind == "animation" && e.path == "rockingChair") phases.emplace_back(e.details.value("state", ""), e.time);
    // The opening Default, then nade, run, Default, nade, run, Default and the third nade make
    // eight.
    ASSERT_GE(phases.size(), 8u);
    EXPECT_EQ(phases[0].first, "Default");
    // The last phase has no following state to end it and is left out, as is the opening Default.
    for (size_t i = 1; i + 1 < phases.size(); ++i) {
        const double length = phases[i + 1].second - phases[i].second;
        if (phases[i].first == "nade") {
            EXPECT_EQ(phases[i + 1].first, "run");
            const double frame = 1.0 / 60 + 1e-6;  // a wait ends on a whole frame
            if (p == RandomPolicy::Lowest) {
                EXPECT_NEAR(length, 4.2, frame);
            }
            if (p == RandomPolicy::Highest) {
                EXPECT_NEAR(length, 12.6, frame);
            }
            EXPECT_GE(length, 4.2 - frame);
            EXPECT_LE(length, 12.6 + frame);
        }
        if (phases[i].first == "run") {
            // A footstep at the very end of a phase belongs to it, one at its very start does not,
            // so no step is counted in two phases. The tiny margin absorbs rounding in the times.
            std::vector<double> steps;
            for (const auto& e : b.h.events())
                if (e.kind == "sound" && e.details.dump().find("se/asi_dog_room_") != std::string::npos &&
                    e.time > phases[i].second && e.time <= phases[i + 1].second + 1e-9)
                    steps.push_back(e.time);
            // 10 to 28 steps of half a second, each ending on a whole frame.
            if (p == RandomPolicy::Lowest) {
                EXPECT_EQ(steps.size(), 10u);
            }
            if (p == RandomPolicy::Highest) {
                EXPECT_EQ(steps.size(), 28u);
            }
            EXPECT_TRUE(steps.size() % 2 == 0 && steps.size() >= 10 && steps.size() <= 28) << steps.size();
            // Each wait can overrun by up to a frame and the delays add up: 10 steps last from 5 s
            // to about 5.17 s, 28 steps from 14 s to about 14.47 s.
            const double late = double(steps.size()) / 60 + 1e-6;
            EXPECT_GE(length, 0.5 * double(steps.size()) - 1e-6);
            EXPECT_LE(length, 0.5 * double(steps.size()) + late);
            // The first footstep is measured from the start of the phase, so it too has to wait
            // its half second.
            double last = phases[i].second;
            for (size_t k = 0; k < steps.size(); ++k) {
                EXPECT_GE(steps[k] - last, 0.5 - 1e-6) << "footstep " << k;
                EXPECT_LE(steps[k] - last, 0.5 + 1.0 / 60 + 1e-6) << "footstep " << k;
                last = steps[k];
            }
        }
    }
    EXPECT_TRUE(b.h.expectOrdered({{"step", "dream_5", "run 1"},
                                   {"step", "dream_5", "run 7"},
                                   {"step", "dream_5", "rockingChair 1"},
                                   {"animation", "rockingChair", "Default"},
                                   {"step", "dream_5", "rockingChair 2"},
                                   {"animation", "rockingChair", "nade"},
                                   {"step", "dream_5", "rockingChair 3"},
                                   {"animation", "rockingChair", "\"run\""},
                                   {"step", "dream_5", "rockingChair 4"},
                                   {"sound", "", "se/asi_dog_room_"},
                                   {"step", "dream_5", "rockingChair 5"},
                                   {"animation", "rockingChair", "Default"},
                                   {"step", "dream_5", "rockingChair 2"}}));
    EXPECT_TRUE(b.h.expectOrdered({{"sound", "music", "bgm/pm\",\"loop\":false", 10, 11.2}})) << "once, after 10 s";
    // Complements the marker checks: the routine was started and no end of it has been logged.
    EXPECT_TRUE(b.running("dream_5", "rockingChair")) << "the rocking never ends by itself";
}

INSTANTIATE_TEST_SUITE_P(Policies, Dream5Run,
                         ::testing::Values(RandomPolicy::Lowest, RandomPolicy::Highest, RandomPolicy::Seeded),
                         [](const auto& info) { return std::string(policyName(info.param)); });

struct ColourCase {
    int hour;
    bool coldSleep;
};

class Dream5Colours : public ::testing::TestWithParam<ColourCase> {};

// Sets the clock, the sleep flag and the hour's own colours before the dream starts, so the
// colours of 21 have to come from the dream. They are read before any time is played, then once
// more after a minute.
TEST_P(Dream5Colours, TheRoomHasTheColoursOf21WhateverTheHour) {
    const ColourCase& c = GetParam();
    nlohmann::json scene = story_test::benchScene();
    // This test adds a colour script of its own to the bench scene, and so cannot use Bench, which
    // loads the scene unchanged.
    scene["objects"].push_back(
        {{"id", "timeZone"}, {"name", "timeZone"}, {"tag", "TimeZone"}, {"components", {{{"type", "ColorAdjustmentScript"}}}}});
    core::SceneHarness h{story_test::options()};
    h.expectError("no alertScript");
    h.expectError("no hand point for sprite \"harness_pixel\"");
    ASSERT_TRUE(h.loadJson(scene.dump())) << ::testing::PrintToString(h.errors());
    auto* main = h.component<core::mainScript>("main");
    main->now = engine::DateTime::make(2027, 3, 10, c.hour, 10, 0);
    main->isSleep = c.coldSleep;
    auto* zone = h.component<core::ColorAdjustmentScript>("timeZone");
    zone->timeZoneChange(c.hour);
    h.object("dream_5")->setActive(true);
    h.world.sendMessage(h.object("dream_5"), "run");
    EXPECT_EQ(zone->timeZoneNum, core::ColorAdjustmentScript::hourToTimeZoneNum(21));
    h.run(60);  // and it stays so: the dream never checks again
    EXPECT_EQ(zone->timeZoneNum, core::ColorAdjustmentScript::hourToTimeZoneNum(21));
}

// Night hours are paired with ordinary sleep and two daytime hours with the cold sleep, so both
// ways into the dream are covered.
INSTANTIATE_TEST_SUITE_P(Hours, Dream5Colours,
                         ::testing::Values(ColourCase{22, false}, ColourCase{1, false}, ColourCase{4, false},
                                           ColourCase{14, true}, ColourCase{7, true}),
                         [](const auto& info) {
                             // Gives names such as "22_night" and "14_coldSleep"; a test name may
                             // not hold spaces or punctuation and must be unique in its suite.
                             return std::to_string(info.param.hour) + (info.param.coldSleep ? "_coldSleep" : "_night");
                         });

TEST(Dream5, AResetAfterEachStepPutsTheChairTheLampsTheDeskChairAndTheBoxBack) {
    Bench b;
    core::ResetCheck check;
    check.objectPath = "dream_5";
    check.maxSeconds = 60;
    check.maxSteps = 20;
    check.afterReset = [](core::SceneHarness& h, const std::string& at) {
        EXPECT_FALSE(h.object("rockingChair")->activeSelf()) << at;
        EXPECT_FALSE(h.object("storyRoom/deskLight")->activeSelf() || h.object("storyRoom/lightRoom")->activeSelf()) << at;
        EXPECT_TRUE(h.object("storyRoom/isu")->activeSelf() && h.object("storyRoom/danboll")->activeSelf()) << at;
    };
    // Twelve is the run's seven steps and the rocking's five, so each step must have had its
    // reset.
    EXPECT_GE(b.h.checkResetAfterEachStep(check), 12);
}

// ---------------------------------------------------------------- the shipped farm

class ShippedDream : public ::testing::TestWithParam<int> {};

// The save's first start lies the wanted number of days and one more hour back. For 4 days that is
// 22:30 on 6 March against a clock of 23:30 on 10 March, so the count does not sit on the edge
// between two days.
TEST_P(ShippedDream, TheNightShowsTheDreamOfTheDayCountWithoutErrors) {
    const int days = GetParam();
    const engine::DateTime now = engine::DateTime::make(2027, 3, 10, 23, 30, 0);
    story_test::StoryFarm story("dream-" + std::to_string(days), now, [&](engine::SaveStore& s) {
        story_test::firstStartAt(s, now.addDays(-days).addHours(-1));
    });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    // Forty seconds in steps of 0.05 are 800 updates.
    story.play(40, 0.05);
    const std::string name = "dream_" + std::to_string(days);
    ASSERT_TRUE(story.object(name)->activeSelf());
    // The first step well under way; dream 3 is not ours to check yet.
    const char* busy[] = {"runWorld 4", "nade 2", "dogEatEndless 2", "", "makiThrow 3", "rockingChair 2"};
    if (*busy[days]) {
        // A marker that has not come has a negative time, so zero or more means that it was
        // reached.
        EXPECT_GE(story.markerTime(name, busy[days]), 0) << name << " is under way";
    }
    // Searches the whole log text, so any line containing the word in lower case fails the test,
    // whichever part of the farm wrote it.
    EXPECT_EQ(story.farm.log.text().find("error"), std::string::npos) << story.farm.log.text();
}

INSTANTIATE_TEST_SUITE_P(Days, ShippedDream, ::testing::Values(0, 1, 2, 4, 5));

}  // namespace
}  // namespace story
