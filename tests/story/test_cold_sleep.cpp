// The cold sleep at a start: the machine in the lamp-lit room, then the
// rocking-chair dream by night and day dreams of 5 to 59 minutes.
#include <gtest/gtest.h>

#include "story/cold_sleep.hpp"
#include "tests/story/story_farm.hpp"

namespace story {
namespace {

using engine::DateTime;

// The closure copies now, since it is called after this function has returned.
std::function<void(engine::SaveStore&)> asleep(DateTime now) {
    return [=](engine::SaveStore& s) {
        story_test::firstStartAt(s, now.addDays(-20));
        s.setBool("IS_SLEEP", true);
    };
}

TEST(ColdSleep, AStartAt3ShowsTheLitMachineThenTheNightDreamUntil6) {
    const DateTime now = DateTime::make(2027, 3, 10, 3, 0, 0);
    story_test::StoryFarm story("cold-sleep-night", now, asleep(now));
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    story.play(1.5, 0.05);
    EXPECT_TRUE(story.object("machine")->activeSelf());
    EXPECT_TRUE(story.object("deskLight")->activeSelf() && story.object("lightRoom")->activeSelf());
    EXPECT_FALSE(story.object("danboll")->activeSelf());
    story.play(20, 0.05);
    // markerTime gives the first occurrence of each marker, so this is the machine's first wait;
    // 0.1 s allows two frames of 0.05 s.
    EXPECT_NEAR(story.markerTime("sleep", "sleepMachine 3") - story.markerTime("sleep", "sleepMachine 2"), 15, 0.1);
    EXPECT_TRUE(story.object("dream_5")->activeSelf());
    EXPECT_EQ(story.count("step", "sleep", "dream 5 night"), 1u);

    // Within 10 s of 6:00 the night dream gives way to a day dream 1..4.
    story.jump(DateTime::make(2027, 3, 10, 5, 59, 55));
    // 18 s from 5:59:55 bring the clocks to 6:00:13, so the hour passes during play and not by the
    // jump.
    story.play(18, 0.1);
    EXPECT_FALSE(story.object("dream_5")->activeSelf());
    int day = -1;
    // Which day dream comes is left to the draw, so the loop accepts any of the four; day stays -1
    // when none is active.
    for (int i = 1; i <= 4; ++i)
        if (story.object("dream_" + std::to_string(i))->activeSelf()) day = i;
    EXPECT_NE(day, -1);
}

TEST(ColdSleep, ADayDreamLastsItsMinutesPlusOneSecondAndTheNextDiffers) {
    const DateTime now = DateTime::make(2027, 3, 10, 9, 0, 0);
    story_test::StoryFarm story("day-dream", now, asleep(now));
    story.useRandom(std::make_unique<engine::LowestRandom>());
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    // 301 s are the dream of 5 minutes and a second; the other 40 s cover the machine before it
    // and the start of the second dream.
    story.play(301 + 40, 1.0);  // a dream's seconds need no finer frames
    std::vector<double> starts;
    std::vector<std::string> dreams;
    for (const auto& e : story.events)
        if (e.kind == "step" && e.path == "sleep") {
            const std::string m = e.details.value("marker", "");
            if (m == "inDream 5") starts.push_back(e.time);
            // Only markers that begin with "dream " name the chosen dream; "inDream 5" and "day
            // dream 5 min" hold the word further in and are passed over.
            if (m.rfind("dream ", 0) == 0) dreams.push_back(m);
        }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(story.count("step", "sleep", "day dream 5 min"), 2u);
    // The first "inDream 6" closes the first dream, hence starts[0]. With frames of 1 s the end
    // may come a frame off 301 s, which the 1.01 allows.
    EXPECT_NEAR(story.markerTime("sleep", "inDream 6") - starts[0], 5 * 60 + 1, 1.01);
    ASSERT_EQ(dreams.size(), 2u);
    EXPECT_EQ(dreams[0], "dream 1 day");
    EXPECT_EQ(dreams[1], "dream 2 day");
}

TEST(ColdSleep, TheLongestDayDreamIs59Minutes) {
    const DateTime now = DateTime::make(2027, 3, 10, 9, 0, 0);
    story_test::StoryFarm story("day-dream-long", now, asleep(now));
    story.useRandom(std::make_unique<engine::HighestRandom>());
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    story.play(30, 0.5);
    // 59 * 60 + 1 = 3541 s would be far more than the 30 s played, so the length is read from the
    // marker and the dream's end is not awaited.
    EXPECT_EQ(story.count("step", "sleep", "day dream 59 min"), 1u) << "3541 s, as the waits above count";
    // the highest draw 5 on activation, then 5 + 4: dream 4
    EXPECT_EQ(story.count("step", "sleep", "dream 4 day"), 1u);
}

}  // namespace
}  // namespace story
