// The last work: the lamps by the hour, stage 0's bursts, and stage 1's
// filled machine, the same whether filled in front of us or entered by "loop".
#include <gtest/gtest.h>

#include <cmath>

#include "core/color_adjustment.hpp"
#include "engine/render/components.hpp"
#include "story/last_work_stages.hpp"
#include "tests/story/story_farm.hpp"

namespace story {
namespace {

using engine::DateTime;

// A first start 150 hours before `now`: stage 0 of the last work runs (hours 0..19 past 144).
std::function<void(engine::SaveStore&)> lastWorkSave(DateTime now, int hoursPast144 = 6) {
    // Both arguments are captured by value, since the returned function can run after this call
    // has ended. The hours past 144 pick the stage: the default 6 puts the first start 150 hours
    // back, and the stage 1 test passes 20 for 164 hours.
    return [=](engine::SaveStore& s) { story_test::firstStartAt(s, now.addHours(-144 - hoursPast144)); };
}

// Reads both lamps and expects them to be in the same state. A mismatch fails the test without
// stopping it, and the caller still gets the desk lamp's state.
bool lampsOn(const story_test::StoryFarm& story) {
    const bool desk = story.object("deskLight")->activeSelf(), room = story.object("lightRoom")->activeSelf();
    EXPECT_EQ(desk, room);
    return desk;
}

class LampsByTheHour : public ::testing::TestWithParam<int> {};

TEST_P(LampsByTheHour, OnFrom20To559) {
    const int hour = GetParam();
    const DateTime now = DateTime::make(2027, 3, 10, hour, 30, 0);
    story_test::StoryFarm story("lamps-" + std::to_string(hour), now, lastWorkSave(now));
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    // Two seconds are played before looking, so the scene has had frames in which to set the
    // lamps.
    story.play(2, 0.05);
    ASSERT_TRUE(story.object("lastWork_0")->activeSelf());
    // The lit span runs over midnight, so it is two ranges joined by "or": 5:30 and 20:30 are lit,
    // 6:30 and 19:30 are dark.
    EXPECT_EQ(lampsOn(story), hour < 6 || hour >= 20);
}

// 5 with 6 and 19 with 20 stand on either side of the two switches; 23 and 0 show that midnight
// changes nothing.
INSTANTIATE_TEST_SUITE_P(Hours, LampsByTheHour, ::testing::Values(0, 5, 6, 14, 19, 20, 23));

TEST(LastWork, TheLampsComeOnWithin10sOf20AndGoAt6WithTheirColours) {
    const DateTime now = DateTime::make(2027, 3, 10, 19, 59, 50);
    story_test::StoryFarm story("lamps-change", now, lastWorkSave(now));
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    story.play(2, 0.05);
    auto* stage = story.object("lastWork_0")->getComponent<lastWork_0>();
    ASSERT_NE(stage, nullptr);
    // The clock reads 19:59:52 here, so the lamps must still be off. The next 19 seconds carry it
    // to 20:00:11, just past the 10 seconds allowed for the change.
    EXPECT_FALSE(lampsOn(story));
    story.play(19, 0.05);  // 20:00:11
    EXPECT_TRUE(lampsOn(story));
    // The lamp colour is read from the stage itself, so retuning it needs no change here. Red,
    // green and blue are compared but alpha is left out.
    const engine::Color lit = stage->roomLightColor;
    for (const Obj& o : {stage->danboll, stage->isu, stage->machine}) {
        const engine::Color c = o->getComponent<engine::SpriteRenderer>()->color;
        EXPECT_EQ((std::array{c.r, c.g, c.b}), (std::array{lit.r, lit.g, lit.b})) << o->name;
    }
    // 6:00 the next morning is 160 hours after the first start, 16 past 144, so stage 0 still runs
    // and the stage pointer taken above still names the running stage.
    story.jump(DateTime::make(2027, 3, 11, 6, 0, 0));
    story.play(11, 0.05);
    EXPECT_FALSE(lampsOn(story));
    const engine::Color zone = core::findColorAdjustment(story.farm.world)->zoneColor();
    const engine::Color box = stage->danboll->getComponent<engine::SpriteRenderer>()->color;
    EXPECT_EQ((std::array{box.r, box.g, box.b}), (std::array{zone.r, zone.g, zone.b})) << "the day colour is back";
}

TEST(LastWork, Stage0NeverRepeatsAStateOrASoundInConsecutiveBursts) {
    // The seeded run tries ordinary draws. The highest run gives the top value at each draw, so a
    // plain draw would pick the same entry twice running; passing it shows that the previous pick
    // is kept out of the choice.
    for (const bool highest : {false, true}) {
        SCOPED_TRACE(highest ? "highest" : "seeded");
        const DateTime now = DateTime::make(2027, 3, 10, 14, 0, 0);
        story_test::StoryFarm story("bursts", now, lastWorkSave(now));
        // The random source is replaced before the first play call, so the bursts counted below
        // draw from it.
        if (highest) story.useRandom(std::make_unique<engine::HighestRandom>());
        ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
        story.play(highest ? 40 : 90, 0.1);
        auto* stage = story.object("lastWork_0")->getComponent<lastWork_0>();
        // Twenty bursts give at least 19 neighbouring pairs. Without this floor, an empty list
        // would pass the loop below with nothing compared.
        ASSERT_GE(stage->burstStates.size(), 20u);
        for (size_t i = 1; i < stage->burstStates.size(); ++i) {
            EXPECT_NE(stage->burstStates[i], stage->burstStates[i - 1]) << i;
            EXPECT_NE(stage->burstSounds[i], stage->burstSounds[i - 1]) << i;
        }
        // Fetching a part is asked of the seeded run alone, because fixed top draws need not lead
        // to that step.
        if (!highest) {
            EXPECT_GE(story.count("step", "lastWork_0", "lastwork 5"), 1u) << "he fetched a part";
        }
    }
}

// What stage 1 shows of the machine corner.
struct Picture {
    std::vector<std::array<float, 3>> bottles;  // x, y, order; hidden bottles are left out
    std::array<float, 2> manual{}, box{};
    std::string machine;
    // Equality goes member by member and floats must match exactly. The bottles' x is rounded when
    // the picture is taken, so tiny differences there don't count.
    bool operator==(const Picture&) const = default;
};

// Copies plain values out of the scene, so the picture stays valid after its farm is gone. Visible
// bottles keep their list order, which makes front and back of the vector the first and last
// bottle shown.
Picture pictureOf(const lastWork_1& s) {
    Picture p;
    for (const Obj& b : s.bottles_empty)
        if (b && b->activeSelf())
            p.bottles.push_back({std::round(b->position().x), b->position().y,
                                 static_cast<float>(b->getComponent<engine::SpriteRenderer>()->sortingOrder)});
    p.manual = {s.setumeisho->position().x, s.setumeisho->position().y};
    p.box = {s.danboll->position().x, s.danboll->position().y};
    p.machine = s.machine->currentState();
    return p;
}

TEST(LastWork, Stage1EndsItsFillingOnThePictureItsLoopShows) {
    const DateTime now = DateTime::make(2027, 3, 10, 14, 0, 0);
    // Declared outside the two blocks because each block destroys its farm at the end, and the
    // pictures are compared after both are gone.
    Picture filled, looped;
    {
        // Twenty hours past 144 is the first hour after stage 0's range of 0 to 19, so stage 1 is
        // up.
        story_test::StoryFarm story("stage1-run", now, lastWorkSave(now, 20));
        ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
        story.play(1, 0.05);
        auto* stage = story.object("lastWork_1")->getComponent<lastWork_1>();
        ASSERT_TRUE(stage && stage->gameObject().activeSelf());
        // markerTime is negative until the marker is logged. The guard ends the wait after 4000
        // rounds of 0.05 seconds, 200 seconds of play, so a filling that stalls fails the next
        // check instead of hanging the test.
        for (int guard = 0; guard < 4000 && story.markerTime("lastWork_1", "liquidIn 18") < 0; ++guard) story.play(0.05, 0.05);
        ASSERT_GE(story.markerTime("lastWork_1", "liquidIn 18"), 0);
        filled = pictureOf(*stage);
        // the bottle sounds: 0, 1 and 2 use the first, 3 and 4 the second, 5 and 6 the third
        EXPECT_EQ(story.count("sound", "se_0", "milk_in_0"), 3u);
        EXPECT_EQ(story.count("sound", "se_0", "milk_in_1"), 2u);
        EXPECT_EQ(story.count("sound", "se_0", "milk_in_2"), 2u);
    }
    {
        // A restart in the same stage more than a minute after it began enters its loop.
        story_test::StoryFarm story("stage1-loop", now, [&](engine::SaveStore& s) {
            lastWorkSave(now, 20)(s);
            // The saved hour matches the 20 hours past 144 set by the start date, so the stage
            // counts as already begun.
            s.setInt("LASTWORK_HOUR", 20);
        });
        ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
        story.play(0.5, 0.05);
        auto* stage = story.object("lastWork_1")->getComponent<lastWork_1>();
        // Proves that this farm took the loop path. Otherwise the comparison at the end could set
        // one filling against another.
        ASSERT_EQ(story.count("message", "lastWork_1", "loop"), 1u);
        looped = pictureOf(*stage);
    }
    // Must stop the test when it fails, since front and back of an empty vector are undefined.
    ASSERT_EQ(filled.bottles.size(), 7u);
    // These fixed values tie the filled picture to known places, so two runs that were wrong in
    // the same way would not pass on equality alone.
    EXPECT_EQ(filled.bottles.front()[0], 434);
    EXPECT_EQ(filled.bottles.back()[0], 410);
    EXPECT_EQ(filled.bottles.front()[2], -10);
    EXPECT_EQ(filled.machine, "sleep");
    EXPECT_EQ(filled, looped);
}

}  // namespace
}  // namespace story
