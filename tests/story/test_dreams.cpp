// The dreams of the first three days on the story's test bench: each one's
// steps in order under the lowest, the highest and a seeded draw, its random
// ranges at both ends, what its reset leaves behind; and the shipped farm's
// night showing the dream of the day count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "story/dreams.hpp"
#include "tests/story/story_bench.hpp"
#include "tests/story/story_farm.hpp"

namespace story {
namespace {

using core::RandomPolicy;

struct Bench {
    core::SceneHarness h{story_test::options()};
    explicit Bench(RandomPolicy policy = RandomPolicy::Seeded, uint64_t seed = 3) {
        h.expectError("no alertScript");
        h.expectError("no hand point for sprite \"harness_pixel\"");
        EXPECT_TRUE(h.loadJson(story_test::benchScene().dump())) << ::testing::PrintToString(h.errors());
        h.useRandom(policy, seed);
    }
    void start(const std::string& dream) {
        h.object(dream)->setActive(true);
        h.world.sendMessage(h.object(dream), "run");
    }
    // The states a player took, in order.
    std::vector<std::string> states(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& e : h.events())
            if (e.kind == "animation" && e.path == path) out.push_back(e.details.value("state", ""));
        return out;
    }
    std::vector<std::string> markers(const std::string& path) const {
        std::vector<std::string> out;
        for (const auto& e : h.events())
            if (e.kind == "step" && e.path == path) out.push_back(e.details.value("marker", ""));
        return out;
    }
    float dogX() const { return h.object("dog")->position().x; }
    // Plays in steps of a second until marker has come n times.
    bool playUntil(const std::string& path, const std::string& marker, size_t n, double maxSeconds) {
        for (double t = 0; t < maxSeconds; t += 1) {
            const auto m = markers(path);
            if (static_cast<size_t>(std::count(m.begin(), m.end(), marker)) >= n) return true;
            h.run(1);
        }
        return false;
    }
};

const char* policyName(RandomPolicy p) {
    return p == RandomPolicy::Lowest ? "lowest" : p == RandomPolicy::Highest ? "highest" : "seeded";
}

// ---------------------------------------------------------------- the hay field

struct TargetCase {
    float dogX;
    bool left;
    int lowest, highest;
};

class RandomPositionRange : public ::testing::TestWithParam<TargetCase> {};

TEST_P(RandomPositionRange, DrawsAtLeast500AwayWithinTheWorldAndTheUpperBoundExcluded) {
    const TargetCase& c = GetParam();
    for (const RandomPolicy p : {RandomPolicy::Lowest, RandomPolicy::Highest}) {
        Bench b(p);
        b.h.object("dream_0")->setActive(true);
        auto* dream = b.h.component<dream_0>("dream_0");
        b.h.object("dog")->setPosition({c.dogX, -34, 0});
        EXPECT_EQ(dream->randomPosition(c.left), p == RandomPolicy::Lowest ? c.lowest : c.highest)
            << c.dogX << (c.left ? " left " : " right ") << policyName(p);
    }
}

INSTANTIATE_TEST_SUITE_P(Dream0, RandomPositionRange,
                         ::testing::Values(TargetCase{400, true, -950, -101}, TargetCase{400, false, 900, 1499},
                                           TargetCase{-450, true, -950, -950},     // an empty range: its bottom
                                           TargetCase{400.5f, false, 900, 1499},   // halves round to even
                                           TargetCase{401.5f, false, 902, 1499}));

class Dream0Run : public ::testing::TestWithParam<RandomPolicy> {};

TEST_P(Dream0Run, TheDogRunsAlternatelyRightAndLeftAtLeast500UnitsAndTheMusicComesAfter10s) {
    Bench b(GetParam());
    b.start("dream_0");
    EXPECT_EQ(b.h.object("father")->position().x, 279);
    EXPECT_GE(b.dogX(), -950);
    EXPECT_LT(b.dogX(), -200);
    EXPECT_TRUE(b.h.object("kiGroup")->activeSelf() && b.h.object("kiBackGroup")->activeSelf());
    std::vector<float> starts, ends;  // the dog at each run's start and where it brakes
    size_t seen = 0;
    for (int i = 0; i < 60 * 600 && ends.size() < 5; ++i) {
        b.h.run(1.0 / 60);
        const auto m = b.markers("dream_0");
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
        EXPECT_GE(ends[i], -970);
        EXPECT_LT(ends[i], 1520);
    }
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
    EXPECT_TRUE(b.h.expectOrdered({{"sound", "music", "bgm/pm\",\"loop\":false", 10, 11.2}})) << "once, after 10 s";
}

INSTANTIATE_TEST_SUITE_P(Policies, Dream0Run,
                         ::testing::Values(RandomPolicy::Lowest, RandomPolicy::Highest, RandomPolicy::Seeded),
                         [](const auto& info) { return std::string(policyName(info.param)); });

TEST(Dream0, TheResetDestroysTheHayFieldAndHidesTheTreesAgain) {
    Bench b;
    b.start("dream_0");
    b.h.run(3);
    auto* dream = b.h.component<dream_0>("dream_0");
    engine::GameObject* field = dream->hosikusaField.get();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->activeInHierarchy());
    b.h.world.sendMessage(b.h.object("dream_0"), "reset");
    b.h.run(0.1);
    EXPECT_EQ(dream->hosikusaField.get(), nullptr);
    EXPECT_EQ(b.h.countEvents("destroy", "hosikusaField"), 1u);
    EXPECT_FALSE(b.h.object("kiGroup")->activeSelf() || b.h.object("kiBackGroup")->activeSelf());
    // A second night makes one field again, not two.
    b.h.world.sendMessage(b.h.object("dream_0"), "run");
    b.h.run(0.1);
    EXPECT_NE(dream->hosikusaField.get(), nullptr);
}

// ---------------------------------------------------------------- stroking

TEST(Dream1, TheFirstCycleStartsAtSquatIdleAndLaterCyclesAtMix1WithTheDogHiddenWhileHeHoldsIt) {
    Bench b(RandomPolicy::Lowest);
    b.start("dream_1");
    EXPECT_EQ(b.h.object("father")->position().x, 835);
    EXPECT_EQ(b.dogX(), 826);
    ASSERT_TRUE(b.playUntil("dream_1", "nade 3", 2, 400));
    const auto m = b.markers("dream_1");
    std::vector<std::string> nade;
    for (const auto& s : m)
        if (s.rfind("nade ", 0) == 0) nade.push_back(s);
    ASSERT_GE(nade.size(), 16u);
    EXPECT_EQ(nade[0], "nade 1");
    EXPECT_EQ(nade[1], "nade 2");
    EXPECT_EQ(nade[2], "nade 3");
    EXPECT_EQ(nade[14], "nade 15");
    EXPECT_EQ(nade[15], "nade 3") << "the next cycle skips the squat and the first hold";
    EXPECT_EQ(b.h.countEvents("step", "dream_1", "nade 1\""), 1u);
    const auto man = b.states("father");
    EXPECT_EQ(std::count(man.begin(), man.end(), "squat_idle"), 1);
    EXPECT_LT(std::find(man.begin(), man.end(), "squat_idle"), std::find(man.begin(), man.end(), "squat_dog_mix0"));
    EXPECT_EQ(b.h.object("dog")->localScale().x, 0) << "in his arms";
    // Colour checks every 5 s: the checker runs with the dream.
    EXPECT_EQ(b.h.countEvents("routine_start", "dream_1", "timeColorChecker"), 1u);
    b.h.world.sendMessage(b.h.object("dream_1"), "reset");
    EXPECT_EQ(b.h.object("dog")->localScale().x, 1) << "the reset shows the dog again";
}

// ---------------------------------------------------------------- dinner

class Dream2Run : public ::testing::TestWithParam<RandomPolicy> {};

TEST_P(Dream2Run, CoursesOfTwoOrThreeSpoonfulsTwoToFiveBeforeTheWindowAndWineOnlyAfterACourse) {
    const RandomPolicy p = GetParam();
    Bench b(p, 11);
    b.start("dream_2");
    EXPECT_EQ(b.h.object("father")->position().x, 336);
    EXPECT_EQ(b.dogX(), 355);
    EXPECT_NEAR(b.h.object("kitchenProps/dogdish")->position().x, 344, 1e-3);
    EXPECT_TRUE(b.h.object("kitchenProps/dogdish/dogfood_food")->activeSelf());
    EXPECT_FALSE(b.h.object("cop")->activeSelf() || b.h.object("cup")->activeSelf());
    // Two gazes where they come quickly, one where five courses come first.
    const int gazes = p == RandomPolicy::Lowest ? 2 : 1;
    ASSERT_TRUE(b.playUntil("dream_2", "eatEndless 12", static_cast<size_t>(gazes), 1000));

    // Walk the man's states: soup spoonfuls, then cheese, close a course.
    int spoons = 0, courses = 0, windows = 0;
    bool courseSinceWine = true;  // the opening glass needs none
    for (const std::string& s : b.states("father")) {
        if (s == "dinner_soup") ++spoons;
        if (s == "dinner_cheese") {
            const int want = p == RandomPolicy::Lowest ? 2 : p == RandomPolicy::Highest ? 3 : spoons;
            EXPECT_EQ(spoons, want);
            EXPECT_TRUE(spoons == 2 || spoons == 3) << spoons;
            spoons = 0;
            ++courses;
            courseSinceWine = true;
        }
        if (s == "dinner_wine") {
            EXPECT_TRUE(courseSinceWine) << "two glasses with no course between";
            courseSinceWine = false;
        }
        if (s == "dinner_window") {
            const int want = p == RandomPolicy::Lowest ? 2 : p == RandomPolicy::Highest ? 5 : courses;
            EXPECT_EQ(courses, want);
            EXPECT_TRUE(courses >= 2 && courses <= 5) << courses;
            courses = 0;
            ++windows;
        }
    }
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
    EXPECT_GT(knocks, 0u);
    b.h.run(10);
    EXPECT_EQ(b.h.countEvents("sound", "", "se/table_knock_"), knocks);
}

// ---------------------------------------------------------------- the shipped farm

class ShippedDream : public ::testing::TestWithParam<int> {};

TEST_P(ShippedDream, TheNightShowsTheDreamOfTheDayCountWithoutErrors) {
    const int days = GetParam();
    const engine::DateTime now = engine::DateTime::make(2027, 3, 10, 23, 30, 0);
    story_test::StoryFarm story("dream-" + std::to_string(days), now, [&](engine::SaveStore& s) {
        story_test::firstStartAt(s, now.addDays(-days).addHours(-1));
    });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    story.play(40, 0.05);
    const std::string name = "dream_" + std::to_string(days);
    ASSERT_TRUE(story.object(name)->activeSelf());
    const char* busy[] = {"runWorld 4", "nade 2", "dogEatEndless 2"};  // the first run may be long
    EXPECT_GE(story.markerTime(name, busy[days]), 0) << name << " is under way";
    EXPECT_EQ(story.farm.log.text().find("error"), std::string::npos) << story.farm.log.text();
}

INSTANTIATE_TEST_SUITE_P(Days, ShippedDream, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace story
