// The wake-up: from the cold sleep and at the end of 2030, the true roll with
// its portraits, the saves and the reload; and the farewell's first dream
// ending with the cold sleep rather than running on into the wake-up.
#include <gtest/gtest.h>

#include "core/text_storage.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/render/components.hpp"
#include "engine/save_store.hpp"
#include "story/wakeup.hpp"
#include "tests/story/story_farm.hpp"

namespace story {
namespace {

using engine::DateTime;

// Gives the time of a wake-up marker, or a negative number while it has not been logged, so
// callers check that it was reached before subtracting times.
double markerOf(const story_test::StoryFarm& s, const std::string& m) { return s.markerTime("wakeup", m); }

// Plays one step at a time until the marker is logged or the limit in seconds runs out. The step
// also sets how finely marker times can be measured, so callers pass a small one before a timing
// check. A marker already logged returns at once with no time played.
void playTo(story_test::StoryFarm& s, const std::string& path, const std::string& marker, double step,
            double most = 600) {
    for (double t = 0; t < most && s.markerTime(path, marker) < 0; t += step) s.play(step, step);
    // A gtest assertion in a helper leaves the helper alone, so after a miss the test is marked
    // failed but the caller goes on.
    ASSERT_GE(s.markerTime(path, marker), 0) << marker;
}

// A short true roll: a plain line, a marked one, an empty one and the third special line.
void shortRoll(story_test::StoryFarm& story) {
    core::textStorage& texts = *story.main->textStorageRef.get();
    // Comes before the write below, where at() throws if the language number has no entry.
    texts.ready();
    auto* scene = story.object("wakeup")->getComponent<wakeup>();
    // The roll borrows the key at index 2, so the list is checked before it is indexed.
    ASSERT_EQ(scene->specialThanksKeys.size(), 5u);
    texts.trueEndroll.at(static_cast<size_t>(story.main->languageNumber)) =
        "One.@\xC2\xA5Two.@@" + scene->specialThanksKeys[2];
}

TEST(WakeUp, FromTheColdSleepRepairsTheKidneyRunsTheTrueRollSavesAndStartsAgain) {
    const DateTime now = DateTime::make(2029, 12, 31, 23, 59, 40);
    story_test::StoryFarm story("wakeup-sleep", now, [&](engine::SaveStore& s) {
        story_test::firstStartAt(s, now.addDays(-30));
        s.setBool("IS_SLEEP", true);
    });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    shortRoll(story);
    // The clock starts 20 seconds before the new year, so 25 seconds end at 00:00:05 on 1 January
    // 2030.
    story.play(25, 0.1);  // 2030 comes during the cold sleep's dream
    ASSERT_GE(markerOf(story, "wake 1"), 0);
    // A finer step than before, because the two-second close is measured with a tolerance of 0.15,
    // three of these steps.
    playTo(story, "wakeup", "wake 3", 0.05);
    EXPECT_EQ(story.count("message", "sleep", "reset"), 1u);
    EXPECT_NEAR(markerOf(story, "wake 3") - markerOf(story, "wake 2"), 2, 0.15) << "after a 2-s close";
    // The wake-up has to set two flags and clear the sleep flag; a sleep flag left set would
    // contradict the world it wakes into.
    EXPECT_TRUE(story.main->over2030 && story.main->forceEvent && !story.main->isSleep);
    EXPECT_TRUE(story.main->mavik->isBlocked());
    EXPECT_FALSE(story.object("sleep")->activeSelf());

    playTo(story, "wakeup", "wake 7", 0.1);
    EXPECT_NEAR(markerOf(story, "wake 7") - markerOf(story, "wake 6"), 30 + 5, 0.3) << "the repair takes 30 s";
    dureza::mavikScript* k = story.main->mavik.get();
    // Every block must be back below 4. Sleeping blocks hold 5 plus their number, as the next test
    // shows, so one left unrepaired would stand out.
    for (int id = 0; id < 24; ++id) EXPECT_LT(k->grid().block(id).num, 4) << "block " << id << " is blood again";

    playTo(story, "wakeup", "trueEndroll line 0", 0.1);
    auto* scene = story.object("wakeup")->getComponent<wakeup>();
    // The portrait number follows the key's index, so the third special line must bring up the
    // third dog picture. The step drops to a thirtieth of a second for the fade and the line
    // times.
    playTo(story, "wakeup", "trueEndroll line 3 portrait 2", 1.0 / 30);
    EXPECT_EQ(scene->endrollSprite->spriteName, scene->dogSprites[2]);
    // A little longer than the fade, so its last frame is included.
    story.play(0.6, 1.0 / 30);
    EXPECT_FLOAT_EQ(scene->endrollSprite->color.a, 1) << "faded in over 0.5 s";
    playTo(story, "wakeup", "wake 16", 1.0 / 30);
    // The gaps add up along the roll: 14 seconds for the plain line, 6.5 for the marked one, 12
    // for the empty one and 14 for the special one, 46.5 in all up to wake 16.
    const double t = markerOf(story, "trueEndroll line 0");
    EXPECT_NEAR(markerOf(story, "trueEndroll line 1") - t, 14, 0.1);
    EXPECT_NEAR(markerOf(story, "trueEndroll line 2") - markerOf(story, "trueEndroll line 1"), 6.5, 0.1);
    EXPECT_NEAR(markerOf(story, "trueEndroll line 3 portrait 2") - markerOf(story, "trueEndroll line 2"), 12, 0.1)
        << "an empty line: 8 s and a pause of 4";
    EXPECT_NEAR(markerOf(story, "wake 16") - markerOf(story, "trueEndroll line 3 portrait 2"), 14, 0.1);
    EXPECT_FLOAT_EQ(scene->endrollSprite->color.a, 0) << "faded out with its line";

    playTo(story, "wakeup", "wake 19", 0.1);
    // Each default is the opposite of the value expected, so a key that was not saved fails the
    // check instead of passing by its default.
    EXPECT_TRUE(story.farm.store->getBool("OVER_2030", false));
    EXPECT_FALSE(story.farm.store->getBool("IS_SLEEP", true));
    // Leaves two more steps for the scene load to be logged after the last marker.
    story.play(0.2, 0.1);
    EXPECT_EQ(story.count("scene_load", "", "start"), 1u);
}

TEST(WakeUp, TheEndOf2030ClosesTheHourPutsTheKidneyToSleepThenWakesIt) {
    const DateTime now = DateTime::make(2029, 6, 1, 10, 0, 0);
    story_test::StoryFarm story("wakeup-end-of-2030", now, [&](engine::SaveStore& s) {
        story_test::firstStartAt(s, now.addDays(-400));
        s.setBool("OVER_2030", true);
    });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    story.play(3, 0.1);
    // The entry at index 6 is the scene for 10 o'clock, the hour both clock settings use.
    engine::GameObject* hour = story.main->timeZoneObjects.at(6).get();
    ASSERT_TRUE(hour->activeSelf()) << "the robot's 10 o'clock";
    // The device calendar reaches 2030: the world of 2030 has ended.
    story.jump(DateTime::make(2030, 6, 1, 10, 0, 5));
    // The limit is cut to 10 seconds, so a wake-up that doesn't start after the jump fails
    // quickly.
    playTo(story, "wakeup", "wake 2", 0.05, 10);
    EXPECT_NEAR(markerOf(story, "wake 2") - markerOf(story, "wake 1"), 2, 0.15) << "the hour closes over 2 s";
    EXPECT_FALSE(hour->activeSelf());
    // Hiding the hour is not enough: it must also get one reset, so that its changes are put back
    // before the wake-up uses the room.
    EXPECT_EQ(story.count("message", hour->name, "reset"), 1u);
    dureza::mavikScript* k = story.main->mavik.get();
    // Sleeping blocks are numbered 5 plus their id, so block 0 holds 5 and block 23 holds 28. This
    // is read at wake 2, before play goes on to the robot.
    for (int id = 0; id < 24; ++id) EXPECT_EQ(k->grid().block(id).num, 5 + id) << "asleep before the robot shows";
    playTo(story, "wakeup", "wake 6", 0.1);
    EXPECT_TRUE(story.main->robotAnimation->enabled());
}

TEST(WakeUp, TheFarewellsFirstDreamEndsWithTheColdSleepAtTheWakeUp) {
    // The farewell at night; then the device clock is set to a morning of 2030.
    const DateTime now = DateTime::make(2029, 3, 10, 23, 0, 0);
    // 170 hours is 26 past the 144 at which the last work begins, and play from here leads to the
    // farewell in lastWork_4.
    story_test::StoryFarm story("wakeup-after-farewell", now, [&](engine::SaveStore& s) {
        story_test::firstStartAt(s, now.addHours(-170));
    });
    ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
    core::textStorage& texts = *story.main->textStorageRef.get();
    texts.ready();
    // Cuts the farewell's roll to one line, so that goodbye 27 comes within the time limit.
    texts.endroll.at(static_cast<size_t>(story.main->languageNumber)) = "One.";
    playTo(story, "lastWork_4", "goodbye 27", 0.1);
    // The dream has to be up before the clock jumps, or there would be nothing for the wake-up to
    // end.
    ASSERT_TRUE(story.object("dream_5")->activeSelf());
    story.jump(DateTime::make(2030, 3, 1, 10, 0, 0));
    playTo(story, "wakeup", "wake 5", 0.1, 20);
    const double woke = markerOf(story, "wake 1");
    // Gives a dream routine left running 40 seconds in which to notice the morning and act on it.
    story.play(40, 0.1);
    EXPECT_LT(story.markerTime("sleep", "inDream 6"), 0) << "the night dream saw no morning";
    size_t closes = 0;
    // The events are searched directly because the time matters: closes before wake 1 belong to
    // the night and are allowed, while a later one would cover the wake-up.
    for (const auto& e : story.events)
        closes += e.time > woke && e.kind == "routine_start" && e.details.dump().find("_blueLetterBoxClose") != std::string::npos;
    EXPECT_EQ(closes, 0u) << "nothing closes the blue bars over the wake-up";
    EXPECT_FALSE(story.object("dream_5")->activeSelf());
}

}  // namespace
}  // namespace story
