// The death: its timeline against its steps, the kidney's gray-out order, and
// a reset that changes nothing.
#include <gtest/gtest.h>

#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/render/components.hpp"
#include "story/dead.hpp"
#include "tests/story/story_farm.hpp"

namespace story {
namespace {

using engine::DateTime;

class Death : public ::testing::Test {
protected:
    story_test::StoryFarm story{"death", DateTime::make(2027, 3, 4, 10, 0, 0),
                                [](engine::SaveStore& s) { story_test::firstStartAt(s, DateTime::make(2027, 3, 1, 9, 0, 0)); }};
    dead* scene = nullptr;
    double began = 0;
    void SetUp() override {
        ASSERT_TRUE(story.farm.loaded) << story.farm.log.text();
        story.play(1, 1.0 / 60);
        engine::GameObject* o = story.main->deadObject.get();
        ASSERT_NE(o, nullptr);
        o->setActive(true);
        scene = o->getComponent<dead>();
        began = story.farm.world.time().time;
        story.farm.world.sendMessage(o, "run");
    }
    double at(const std::string& marker) const { return story.markerTime("dead", marker) - began; }
};

TEST_F(Death, TheTwitchesTheGrayOutAndTheCutFollowTheirTimes) {
    const double twitch = story.main->fatherAnimation ? scene->dogAni->stateLength("bed_vib") : 0;
    ASSERT_GT(twitch, 0.3);
    // 5 s, four twitches, then pauses of 1, 1, 2 and 2 s each before a twitch.
    const double grayOut = 5 + 4 * twitch + 6 + 4 * twitch;
    const double deadState = grayOut + 3 + 3 * twitch + 20;
    const double tolerance = 0.25;  // a frame per wait at most
    story.play(deadState + 1, 1.0 / 60);
    EXPECT_NEAR(at("heIsDead 2"), 5, tolerance);
    EXPECT_NEAR(at("heIsDead 4"), grayOut, tolerance);
    EXPECT_NEAR(at("heIsDead 6"), deadState, tolerance);
    EXPECT_EQ(story.count("animation", "dog", "bed_vib"), 11u);

    // Then 15 s, the cut behind 3 s of closed bars, 2 + 3 + 11 + 5 + 3 + 1 s at the grave, and the reload.
    story.play(50, 0.1);
    EXPECT_NEAR(at("heIsDead 7"), deadState + 15, 0.5);
    EXPECT_NEAR(at("heIsDead 8"), deadState + 18, 0.5);
    EXPECT_NEAR(at("heIsDead 13"), deadState + 18 + 2 + 3 + 11 + 5 + 3 + 1, 1.5);
    EXPECT_EQ(story.count("scene_load", "", "start"), 1u) << "the game starts again";

    // The queue from its last ball to its first, one every 0.5 s; then the blocks from 0, one a second.
    std::vector<std::string> gray;
    for (const std::string& m : story.markers("dead"))
        if (m.rfind("bloodBlack ", 0) == 0) gray.push_back(m.substr(11));
    ASSERT_EQ(gray.size(), 34u);
    EXPECT_EQ(gray.front(), "ball 9");
    EXPECT_EQ(gray[9], "ball 0");
    EXPECT_EQ(gray[10], "block 0");
    EXPECT_EQ(gray.back(), "block 23");
    EXPECT_NEAR(at("bloodBlack ball 0") - at("bloodBlack ball 9"), 4.5, tolerance);
    EXPECT_NEAR(at("bloodBlack block 23") - at("bloodBlack block 0"), 23, tolerance);
}

TEST_F(Death, TheGrayOutNumbersEveryBlockApartAndGraysTheKidney) {
    story.play(5 + 8 * 1.5 + 6 + 5 + 24 + 2, 0.05);  // well past the last block
    dureza::mavikScript* k = story.main->mavik.get();
    ASSERT_NE(k, nullptr);
    for (size_t id = 0; id < k->blocks.size(); ++id) {
        SCOPED_TRACE(id);
        const dureza::GridBlock& b = k->grid().block(static_cast<int>(id));
        EXPECT_EQ(b.num, 100 + static_cast<int>(id));
        EXPECT_EQ(k->grid().drawing({b.row, b.column}), 100 + static_cast<int>(id));
        const auto* effect = k->blocks[id]->spr->gameObject().getComponent<engine::HsvEffect>();
        ASSERT_NE(effect, nullptr);
        EXPECT_FLOAT_EQ(effect->saturation, 0);
        EXPECT_FLOAT_EQ(effect->brightness, 0.75f);
    }
    for (const auto& ball : k->incodeBalls) {
        const auto* effect = ball->gameObject().getComponent<engine::HsvEffect>();
        ASSERT_NE(effect, nullptr);
        EXPECT_FLOAT_EQ(effect->saturation, 0);
    }
}

TEST_F(Death, AResetChangesNothing) {
    story.play(8, 0.05);
    const size_t before = story.markers("dead").size();
    story.farm.world.sendMessage(&scene->gameObject(), "reset");
    story.play(10, 0.05);
    EXPECT_GT(story.markers("dead").size(), before) << "the scene goes on";
    EXPECT_TRUE(scene->gameObject().activeSelf());
}

}  // namespace
}  // namespace story
