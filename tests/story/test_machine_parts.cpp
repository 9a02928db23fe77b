// The machine's build progress: the level counted from the evening hours since
// the first start, and what each level shows.
#include <gtest/gtest.h>

#include "story/machine_parts.hpp"
#include "tests/story/story_farm.hpp"

namespace story {
namespace {

using engine::DateTime;

// One row of the level table: the first start, the moment looked at, and the level expected
// between them.
struct LevelCase {
    DateTime start, now;
    int level;
};

class MachineLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MachineLevel, CountsTheEveningHoursBegunSinceTheFirstStart) {
    const LevelCase& c = GetParam();
    // The cast drops the part day: from 20:35 on day 1 to 20:10 on day 2 is 23 hours 35 minutes
    // and gives 0, while 21:05 on day 2 gives 1.
    const int days = static_cast<int>((c.now - c.start).totalDays());
    // The early rows rise by one at 21:00 and one at 22:00. From 20:35 on day 1 to 21:05 on day 2
    // those hours begin three times, giving level 3; from 19:30 to 20:10 none has begun, giving 0.
    EXPECT_EQ(sleepMachinePartsScript::levelAt(c.start, c.now, days), c.level) << c.now.toString();
}

// The rows share one month and whole minutes, so they differ in day, hour and minute alone.
DateTime at(int day, int hour, int minute) { return DateTime::make(2027, 3, day, hour, minute, 0); }

INSTANTIATE_TEST_SUITE_P(
    Table, MachineLevel,
    ::testing::Values(LevelCase{at(1, 19, 30), at(1, 20, 10), 0}, LevelCase{at(1, 19, 30), at(1, 22, 0), 2},
                      LevelCase{at(1, 21, 10), at(1, 22, 0), 1}, LevelCase{at(1, 20, 35), at(1, 20, 50), 0},
                      LevelCase{at(1, 20, 35), at(1, 21, 10), 1}, LevelCase{at(1, 20, 35), at(1, 21, 40), 1},
                      LevelCase{at(1, 20, 35), at(2, 20, 10), 2}, LevelCase{at(1, 20, 35), at(2, 21, 5), 3},
                      LevelCase{at(1, 20, 35), at(2, 22, 0), 4},
                      // counted 12 by 6:00 of day 6 (5 days 9 hours): the cap holds until day 6
                      LevelCase{at(1, 20, 35), at(6, 23, 0), 11}, LevelCase{at(1, 20, 35), at(7, 20, 40), 12},
                      LevelCase{at(1, 9, 0), at(7, 9, 0), 12}));

// The shipped parts: every row of the table, and nothing after the wake-up.
class MachineParts : public ::testing::Test {
protected:
    // gtest builds the fixture anew for each test, so parts moved or flags set in one test don't
    // reach the next.
    story_test::StoryFarm story{"machine-parts", DateTime::make(2027, 3, 2, 10, 0, 0),
                                [](engine::SaveStore& s) { story_test::firstStartAt(s, at(1, 19, 30)); }};
    // Finds the parts by tag at each call and gives null when the object or its script is absent,
    // so callers assert on the result before using it.
    sleepMachinePartsScript* parts() const {
        engine::GameObject* o = story.farm.world.findWithTag("SleepMachineParts");
        return o ? o->getComponent<sleepMachinePartsScript>() : nullptr;
    }
};

TEST_F(MachineParts, EachLevelShowsItsRow) {
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    sleepMachinePartsScript* p = parts();
    ASSERT_NE(p, nullptr);
    // The rows below index pictures 0 to 8, so the list must hold nine before any row is read.
    ASSERT_EQ(p->partsSprites.size(), 9u);
    struct Row {
        int level, desk;  // desk picture, -1 hidden
        bool left, right, last;
    };
    // The desk picture number falls behind the level because levels 4 and 9 clear the desk when a
    // side part goes up: level 3 shows picture 2, level 5 picture 3, level 10 picture 7. Level 12
    // swaps everything for the last part.
    const Row rows[] = {{-1, -1, false, false, false}, {0, -1, false, false, false}, {1, 0, false, false, false},
                        {2, 1, false, false, false},   {3, 2, false, false, false},  {4, -1, true, false, false},
                        {5, 3, true, false, false},    {6, 4, true, false, false},   {7, 5, true, false, false},
                        {8, 6, true, false, false},    {9, -1, true, true, false},   {10, 7, true, true, false},
                        {11, 8, true, true, false},    {12, -1, false, false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        // Level 11 has the desk, left and right parts up, while the last part is down, so row 12
        // has to bring that one up itself.
        p->partsSetup(11);  // everything up first, so a hidden part shows it was hidden
        p->partsSetup(r.level);
        const bool desk = p->deskParts->gameObject().activeSelf();
        EXPECT_EQ(desk, r.desk >= 0);
        // A hidden desk has no picture to compare, and -1 cast to size_t would index far outside
        // the list.
        if (r.desk >= 0) {
            EXPECT_EQ(p->deskParts->spriteName, p->partsSprites[static_cast<size_t>(r.desk)]);
        }
        EXPECT_EQ(p->leftParts->activeSelf(), r.left);
        EXPECT_EQ(p->rightParts->activeSelf(), r.right);
        EXPECT_EQ(p->lastWorkParts->activeSelf(), r.last);
    }
}

TEST_F(MachineParts, SetupFollowsTheClockAndHidesEverythingAfter2030) {
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    sleepMachinePartsScript* p = parts();
    ASSERT_NE(p, nullptr);
    // The dates are written straight into the main script and no frame is played before setup, so
    // the level comes from these two values and not from the farm's own clock.
    story.main->startDate = at(1, 19, 30);
    story.main->now = at(1, 22, 0);
    p->setup();
    EXPECT_TRUE(story.farm.log.contains("partsLevel : 2"));
    EXPECT_TRUE(story.farm.log.contains("level = 2 --------------------"));
    // Level 2 stands for desk picture 1, as in the table of the test above.
    EXPECT_EQ(p->deskParts->spriteName, p->partsSprites[1]);
    EXPECT_TRUE(p->danboll->activeSelf());

    // The dates still say level 2, so the flag alone must make setup hide the parts.
    story.main->over2030 = true;
    p->setup();
    EXPECT_FALSE(p->deskParts->gameObject().activeSelf());
    EXPECT_FALSE(p->leftParts->activeSelf() || p->rightParts->activeSelf() || p->lastWorkParts->activeSelf());
    EXPECT_FALSE(p->danboll->activeSelf()) << "the box goes too";
}

}  // namespace
}  // namespace story
