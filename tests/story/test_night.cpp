// The night: which routine a night starts, the dream of the day count and its
// change in the middle of a night, the bed scene, and the dream colours.
#include <gtest/gtest.h>

#include "core/color_adjustment.hpp"
#include "story/dream_base.hpp"
#include "story/dream_parent.hpp"
#include "tests/story/story_farm.hpp"

namespace story {
namespace {

using engine::DateTime;

// The hour matters on a first night alone: 22 starts sleepAll and other hours sleepDog. Later
// nights go straight to the dream. After 2030 the same three choices give 3, 4 and 5.
TEST(NightChoice, OverTheYearFirstAndHourPicksTheRoutine) {
    struct Case {
        bool over2030, first;
        int hour, routine;  // 0 sleepAll, 1 sleepDog, 2 inDream, 3..5 the robot's
    };
    const Case cases[] = {{false, true, 22, 0}, {false, true, 23, 1}, {false, true, 4, 1}, {false, false, 22, 2},
                          {false, false, 2, 2}, {true, true, 22, 3},  {true, true, 0, 4},  {true, false, 23, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(dreamParent::routineFor(c.over2030, c.first, c.hour), c.routine)
            << c.over2030 << " " << c.first << " " << c.hour;
}

TEST(NightChoice, TheDreamIsTheDayCountCappedAtFive) {
    // Up to five the day count is the dream number, so 3 gives 3; beyond it the last dream stays,
    // so 9 gives 5.
    for (const auto& [days, dream] : {std::pair{0, 0}, {3, 3}, {5, 5}, {9, 5}}) EXPECT_EQ(dreamParent::dreamOfDays(days), dream);
}

TEST(DreamColours, NightHoursArePaintedWithDayHoursAndTheColdSleepWithTheRealOne) {
    timeZoneDreamScript dream;
    // The mapping is a table and not a fixed shift: 22 becomes 6, 23 becomes 8, and midnight and 1
    // o'clock share 12.
    for (const auto& [hour, painted] : {std::pair{22, 6}, {23, 8}, {0, 12}, {1, 12}, {2, 16}, {3, 17}, {4, 18}})
        EXPECT_EQ(dream.paintedHour(hour, false), painted) << hour;
    // 5 and 21 are the hours just outside the night on either side; -1 tells the caller to leave
    // the colours alone.
    for (const int hour : {5, 10, 14, 21}) EXPECT_EQ(dream.paintedHour(hour, false), -1) << "no change at " << hour;
    // The second argument turns the mapping off: 3 and 22 would give 17 and 6 without it, and come
    // back unchanged here.
    for (const int hour : {14, 3, 22}) EXPECT_EQ(dream.paintedHour(hour, true), hour) << "cold sleep at " << hour;
}

// Looks through dream_0 to dream_5 and returns the number of the active one, or -1 when none is
// up. Two active dreams fail the test, and the higher number is returned.
int shownDream(const story_test::StoryFarm& story) {
    int shown = -1;
    for (int i = 0; i < 6; ++i)
        if (engine::GameObject* d = story.object("dream_" + std::to_string(i)); d && d->activeSelf()) {
            EXPECT_EQ(shown, -1) << "two dreams up";
            shown = i;
        }
    return shown;
}

class DreamOfTheDay : public ::testing::TestWithParam<int> {};

TEST_P(DreamOfTheDay, ANewNightAfter23GoesToBedAndShowsTheDreamOfTheDayCount) {
    const int days = GetParam();
    const DateTime now = DateTime::make(2027, 3, 10, 23, 30, 0);
    // The extra hour puts the last change of the day count at 22:30, an hour before the test
    // begins, so the count stays fixed while it plays. For 3 days the start is 73 hours back.
    story_test::StoryFarm story("night-" + std::to_string(days), now,
                                [&](engine::SaveStore& s) { story_test::firstStartAt(s, now.addDays(-days).addHours(-1)); });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    // Long enough for the 8 seconds between the first two bed steps and for the dream to come up
    // after them.
    story.play(20, 0.05);
    const auto m = story.markers("dreamParent");
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.front(), "sleepDog 1");
    // The tolerance of 0.1 leaves room for two play steps of 0.05 seconds.
    EXPECT_NEAR(story.markerTime("dreamParent", "sleepDog 2") - story.markerTime("dreamParent", "sleepDog 1"), 8, 0.1);
    EXPECT_EQ(shownDream(story), days);
    // An active object alone would not show that the dream was started; one run message shows
    // that, and that it was not started twice.
    EXPECT_EQ(story.count("message", "dream_" + std::to_string(days), "run"), 1u);
}

// The first dream, one in the middle, and the last one at the cap.
INSTANTIATE_TEST_SUITE_P(Days, DreamOfTheDay, ::testing::Values(0, 3, 5));

TEST(Night, TheDayCountGrowingInTheNightChangesTheDreamBehindTheBlueBars) {
    // First start yesterday at 23:10: the count becomes 1 at 23:10 tonight.
    const DateTime now = DateTime::make(2027, 3, 10, 23, 9, 40);
    story_test::StoryFarm story("night-change", now, [](engine::SaveStore& s) {
        story_test::firstStartAt(s, DateTime::make(2027, 3, 9, 23, 10, 0));
    });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    // This stops at 23:09:55, five seconds before the first full day is over, so the count is
    // still 0.
    story.play(15, 0.05);
    EXPECT_EQ(shownDream(story), 0);
    story.play(10, 0.05);  // 23:10:05
    EXPECT_GE(story.markerTime("dreamParent", "inDream 4"), 0) << "the recheck saw the new count";
    EXPECT_EQ(shownDream(story), 1);
    // The old dream must be reset once when the new one takes over, so that it leaves nothing
    // behind in the room.
    EXPECT_EQ(story.count("message", "dream_0", "reset"), 1u);
    // The bars need time to open after the change, so the camera is read three seconds later.
    story.play(3, 0.05);
    EXPECT_FLOAT_EQ(story.main->mainCamera->letterboxAmount, 0) << "the bars are open again";
}

TEST(Night, The22OClockNightStartsAtTheDeskAndEndsInBedWithTheLampsOff) {
    // The first start is two days and two and a half hours back, so the day count is 2 and dream 2
    // must end the scene.
    const DateTime now = DateTime::make(2027, 3, 10, 22, 0, 5);
    story_test::StoryFarm story("night-bed", now, [](engine::SaveStore& s) {
        story_test::firstStartAt(s, DateTime::make(2027, 3, 8, 19, 30, 0));
    });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    engine::GameObject* deskLight = story.object("deskLight");
    engine::GameObject* lightRoom = story.object("lightRoom");
    ASSERT_TRUE(deskLight && lightRoom);
    // One second in, he is still at the desk; the lamps have to be read now because the later
    // steps turn them off.
    story.play(1, 0.05);
    EXPECT_EQ(story.markers("dreamParent").front(), "sleepAll 1");
    EXPECT_TRUE(deskLight->activeSelf() && lightRoom->activeSelf()) << "he works by the lamps";
    // two evenings of day 0 and two of day 1 are over: level 4, the left parts
    EXPECT_TRUE(story.object("leftParts")->activeSelf());
    story.play(60, 0.05);
    // Other routines log under the same object, so the sleepAll markers are picked out first. The
    // space in the prefix keeps out longer routine names that begin with the same word.
    std::vector<std::string> steps;
    for (const std::string& m : story.markers("dreamParent"))
        if (m.rfind("sleepAll ", 0) == 0) steps.push_back(m);
    // Sixteen markers with number 16 at the end show that the routine ran through; the size is
    // asserted first because back needs a list that isn't empty.
    ASSERT_EQ(steps.size(), 16u);
    EXPECT_EQ(steps.back(), "sleepAll 16");
    EXPECT_FALSE(deskLight->activeSelf() || lightRoom->activeSelf());
    EXPECT_EQ(shownDream(story), 2);
    EXPECT_NEAR(story.farm.world.findWithTag("Father")->position().x, 336, 1e-3) << "dream 2 seats him at the table";
}

TEST(Night, After2030ARandomDreamHoldsTheNightAndDrawsTheManNotTheRobot) {
    const DateTime now = DateTime::make(2027, 3, 10, 23, 30, 0);  // shown as 2030
    story_test::StoryFarm story("night-2030", now, [&](engine::SaveStore& s) {
        story_test::firstStartAt(s, now.addDays(-400));
        s.setBool("OVER_2030", true);
    });
    // Fixes the draw, so the expected dream is known in advance.
    story.useRandom(std::make_unique<engine::HighestRandom>());
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    story.play(20, 0.05);
    EXPECT_EQ(story.markers("dreamParent").front(), "sleepDog_2030 1");
    EXPECT_EQ(shownDream(story), 5) << "the highest of 0 to 5";
    EXPECT_TRUE(story.main->fatherAnimation->enabled());
    EXPECT_FALSE(story.main->robotAnimation->enabled());
    auto* dream = story.object("dream_5")->getComponent<timeZoneDreamScript>();
    EXPECT_FALSE(dream->dogWeaker);
    // Goes on well past the time in which the earlier test saw a changed day count swap the dream.
    story.play(30, 0.1);
    // The name is cut to the prefix shared by the dreams, so starting a different dream would
    // raise this count too.
    EXPECT_EQ(story.count("message", "dream_", "\"run\""), 1u) << "no recheck after 2030";
}

}  // namespace
}  // namespace story
