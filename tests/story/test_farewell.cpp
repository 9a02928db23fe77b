// The farewell and the cold sleep: the end roll's timings and texts, the saves,
// the kidney's sleep, the hand-over to the dreams, and the dream rotation.
#include <gtest/gtest.h>

#include "core/text_storage.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/save_store.hpp"
#include "engine/ui/ui.hpp"
#include "story/cold_sleep.hpp"
#include "story/end_roll.hpp"
#include "story/farewell.hpp"
#include "tests/story/story_farm.hpp"

namespace story {
namespace {

using engine::DateTime;

// Checks the text helpers and the choice of the next dream as plain functions, then plays the
// farewell on the loaded farm. The Farewell fixture starts from a save 170 hours old, swaps in a
// short end roll before any time passes and leaves the scene running. Its tests advance to named
// markers with playTo and compare the times at which these were logged.
TEST(EndRollText, TypesAndErasesBy16BitUnitsAndCutsOnlyBetweenCharacters) {
    EXPECT_EQ(countUtf16("abc").total, 3);
    EXPECT_EQ(countUtf16("おやすみ").total, 4);
    // One unit for each letter and two for the dog make four. The literal is split before the b
    // because a hex escape would otherwise take that letter as another digit.
    EXPECT_EQ(countUtf16("a\xF0\x9F\x90\xB6" "b").total, 4) << "the dog face is two units";
    EXPECT_EQ(prefixUnits("おやすみ", 2), "おや");
    EXPECT_EQ(prefixUnits("a\xF0\x9F\x90\xB6" "b", 2), "a") << "never half a character";
    EXPECT_EQ(prefixUnits("a\xF0\x9F\x90\xB6" "b", 3), "a\xF0\x9F\x90\xB6");
    EXPECT_EQ(withoutYen("\xC2\xA5See you.\xC2\xA5"), "See you.");
    // The yen sign halves the hold, 6 s to 3 s, and is dropped from the text.
    const RollLine marked = rollLine("\xC2\xA5See you.", 6), plain = rollLine("Good night.", 6);
    EXPECT_EQ(marked.text, "See you.");
    EXPECT_FLOAT_EQ(marked.hold, 3);
    EXPECT_FLOAT_EQ(plain.hold, 6);
    // The empty piece between the two marks counts as a line.
    EXPECT_EQ(splitLines("a@@b").size(), 3u);
}

TEST(ColdSleepRotation, NightShowsDream5AndDayDreamsNeverRepeat) {
    for (int last = 0; last <= 5; ++last)
        for (int r = 1; r <= 4; ++r) {
            // Leaving out the last of five day dreams leaves four, hence r from 1 to 4. After
            // dream 5 the result must still be 0 to 4.
            const int next = sleep::nextDream(last, false, false, r);
            EXPECT_GE(next, 0);
            EXPECT_LE(next, 4);
            EXPECT_NE(next, last) << last << " + " << r;
            EXPECT_EQ(sleep::nextDream(last, true, false, r), 5);
            EXPECT_EQ(sleep::nextDream(last, false, true, r), 5) << "the farewell's first dream";
        }
}

// The first start 170 hours ago: the farewell (stage 4) runs.
std::function<void(engine::SaveStore&)> farewellSave(DateTime now) {
    // Copies the time, because the returned function outlives this call.
    return [=](engine::SaveStore& s) {
        story_test::firstStartAt(s, now.addHours(-170));
        s.setFloat("TOXIN_VALUE", 0);
        s.setDateTime("CASH_TOXIN_UPDATE_TIME", now);
    };
}

class Farewell : public ::testing::Test {
protected:
    // Declared before story, whose initialiser uses it; members are built in this order.
    const DateTime now = DateTime::make(2027, 3, 10, 15, 0, 0);
    story_test::StoryFarm story{"farewell", now, farewellSave(now), true};
    lastWork_4* scene = nullptr;

    void SetUp() override {
        ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
        // A short roll of every kind of line: plain, marked, empty, plain.
        core::textStorage& texts = *story.main->textStorageRef.get();
        texts.ready();
        // Four lines result, numbered 0 to 3 in the markers. The text must be in place before the
        // first play.
        texts.endroll.at(static_cast<size_t>(story.main->languageNumber)) = "One.@\xC2\xA5Two.@@Three.";
        story.play(0.5, 0.1);
        scene = story.object("lastWork_4")->getComponent<lastWork_4>();
        ASSERT_TRUE(scene && scene->gameObject().activeSelf());
    }
    double at(const std::string& marker) const { return story.markerTime("lastWork_4", marker); }
    void playTo(const std::string& marker, double step, double most = 400) {
        // May overshoot by one step, so timing checks use the logged times and fine steps.
        for (double t = 0; t < most && at(marker) < 0; t += step) story.play(step, step);
        ASSERT_GE(at(marker), 0) << marker;
    }
};

TEST_F(Farewell, TheRollHoldsEachKindOfLineAndTheSleepFollowsThePiece) {
    EXPECT_TRUE(story.main->mavik->isBlocked()) << "no taps while he says goodbye";
    playTo("goodbye 2", 0.1);
    story.play(0.2, 0.1);
    EXPECT_TRUE(story.farm.store->getBool("OVER_ENDING", false));
    playTo("goodbye 19", 0.1);
    playTo("endroll line 1", 1.0 / 60);
    story.play(1.5, 1.0 / 60);
    EXPECT_EQ(scene->endrollText->text, "Two.") << "shown without its mark";
    {
        // The text group sits on screen where the room's floor is.
        engine::RenderSystem* render = story.farm.world.services().renderer;
        const engine::Vec2 floor = render->worldToScreen({render->mainCamera()->position().x, 182});
        const engine::UiRect::Box box = scene->textGroup->getComponent<engine::UiRect>()->screenBox();
        EXPECT_NEAR(box.y + box.h / 2, floor.y, 1);
    }
    playTo("goodbye 20", 1.0 / 60);
    // "One." and "Three." differ in length yet both take 11 s, so the time does not depend on the
    // letters. The marked line saves 4.5 s, 3 of them from its halved hold.
    EXPECT_NEAR(at("endroll line 1") - at("endroll line 0"), 11, 0.1);
    EXPECT_NEAR(at("endroll line 2") - at("endroll line 1"), 6.5, 0.1);
    EXPECT_NEAR(at("endroll line 3") - at("endroll line 2"), 9, 0.1) << "an empty line: 6 s and a pause of 3";
    EXPECT_NEAR(at("goodbye 20") - at("endroll line 3"), 11, 0.1);

    // The title holds to the end of the piece (90 s, after the ambience's 1-s fade-out), though
    // the ambience follows on the same source, which so never falls silent.
    playTo("goodbye 27", 0.1);
    EXPECT_NEAR(at("goodbye 22") - at("goodbye 18"), 1 + 90, 0.3);
    EXPECT_EQ(story.count("sound", "music", "bgm/am"), 1u);
    // Includes the play action in the text, so other music events for that clip do not count.
    EXPECT_GE(story.count("sound", "music", "\"play\",\"clip\":\"bgm/forest\""), 1u) << "the ambience came back";
    EXPECT_TRUE(story.farm.store->getBool("IS_SLEEP", false));
    EXPECT_TRUE(story.main->isSleep);
    EXPECT_FALSE(story.main->mavik->isBlocked()) << "taps again, on sleep blocks";
    EXPECT_TRUE(story.object("sleep")->activeSelf());
    EXPECT_TRUE(story.object("dream_5")->activeSelf()) << "the rocking-chair dream first";
    EXPECT_EQ(story.count("step", "sleep", "dream 5 day"), 1u) << "at 15:00 it is a day routine";
}

TEST_F(Farewell, DeveloperNoSaveWritesNoEndingAndHoldsTheTitle10s) {
    story.main->debugEnabled = true;
    story.main->debugNotSave = true;
    story.main->forceEvent = true;  // the developer clock must not choose another scene here
    // SetUp has already played half a second with saving on. Clearing the key lets the last check
    // tell whether anything was written since.
    story.farm.store->deleteKey("OVER_ENDING");
    playTo("goodbye 22", 0.1, 500);
    EXPECT_NEAR(at("goodbye 22") - at("goodbye 21"), 10, 0.15);
    // The ending is known in memory while the save stays without it.
    EXPECT_TRUE(story.main->overEnding);
    EXPECT_FALSE(story.farm.store->hasKey("OVER_ENDING"));
}

}  // namespace
}  // namespace story
