// Hour 17, the cows home and milked: the walk home behind the first cow, the
// watchers calling the others, the cut into the barn, the evening milking with
// the cows let go in the barn, "loop", and a reset after each step.
#include <gtest/gtest.h>

#include <cmath>

#include "core/camera_target.hpp"
#include "engine/render/components.hpp"
#include "hours/evening/hour_17.hpp"
#include "tests/hours/milking_fixture.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::RandomPolicy;
using core::SceneHarness;

std::string farm(bool weak) {
    return milkingFarm(weak, R"({"id": "_17", "name": "_17", "active": false, "components": [{"type": "_17", "fields": {
     "doorOpen": "doorOpen", "doorClose": "doorClose", "doorFarm": "doorFarm", "milkMachine": "machine",
     "usiGroup": "herd", "niwaGroup": "flock", "leftExit": "leftExit",
     "parent": "barn", "parentReturnObjects": ["machine"],
     "resetActiveFalseObjects": ["herd", "flock", "doorFarm", "leftExit"], "resetActiveTrueObjects": ["machine"]}}]})");
}

struct Hour17 : ::testing::TestWithParam<bool> {
    SceneHarness h{milkingOptions()};
    bool weak() const { return GetParam(); }
    void load(RandomPolicy policy = RandomPolicy::Seeded) {
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(h.loadJson(farm(weak())));
        h.useRandom(policy, 17);
        h.object("_17")->setActive(true);
        ASSERT_TRUE(h.component<_17>("_17"));
    }
    bool runToMarker(const std::string& marker, double maxSeconds) { return hours::runToMarker(h, marker, maxSeconds); }
    int order(const std::string& path) const {
        if (const auto* group = h.component<engine::SortingGroup>(path)) return group->sortingOrder;
        return h.component<engine::SpriteRenderer>(path)->sortingOrder;
    }
};

TEST_P(Hour17, BringsTheHerdHomeAndMilksTheThreeCowsInArrayOrder) {
    load();
    h.world.sendMessage(h.object("_17"), "run");
    const std::string ready = weak() ? "ready_weaker" : "ready", milk = weak() ? "milk_weaker" : "milk";
    const std::string milkReady = weak() ? "milkReady_weaker" : "milkReady";
    const int cut = weak() ? 10 : 9;
    ASSERT_TRUE(runToMarker(milk + " 26 cow 2", 4800));
    EXPECT_TRUE(h.expectOrdered({{"step", "_17", ready + " 1"},
                                 {"step", "_17", ready + " 7"},
                                 {"step", "_17", ready + " " + std::to_string(cut)},
                                 {"step", "_17", milkReady + " 3"},
                                 {"step", "_17", milk + " 0 cow 0"},
                                 {"step", "_17", milk + " 26 cow 0"},
                                 {"step", "_17", "tank 14"},
                                 {"step", "_17", milk + " 0 cow 1"},
                                 {"step", "_17", "tank 14"},
                                 {"step", "_17", milk + " 0 cow 2"},
                                 {"step", "_17", milk + " 26 cow 2"}}));
    // The tank is emptied after the first two cows only; the music once, from "run".
    EXPECT_EQ(h.countEvents("sound", "", "se/tank_get"), 2u);
    EXPECT_EQ(h.countEvents("sound", "", "se/tank_put"), 2u);
    EXPECT_EQ(h.countEvents("sound", "music", "bgm/pm"), 1u);
    h.run(6);
    EXPECT_EQ(h.countEvents("step", "_17", "\"tank 1\""), 2u) << "no tank trip after the last cow";
    // Each cow let go wanders the barn.
    for (const char* c : {"herd/cow0", "herd/cow1", "herd/cow2"}) {
        EXPECT_EQ(h.object(c)->position().y, 182) << c;
        EXPECT_GE(h.object(c)->position().x, -196) << c;
        EXPECT_LE(h.object(c)->position().x, -4) << c;
    }
}

TEST_P(Hour17, TheManFollowsTheFirstCowHomeAndTheOthersComeAsHePasses) {
    load(RandomPolicy::Lowest);  // every cow at the far end of the pasture
    h.world.sendMessage(h.object("_17"), "run");
    const std::string ready = weak() ? "ready_weaker" : "ready";
    ASSERT_TRUE(runToMarker(ready + " 7", 120));
    const engine::GameObject* man = h.object("father");
    EXPECT_NEAR(man->position().x, -514, 0.2);
    // Both watchers fire at once: the others stand within 40 of the far end.
    h.run(0.5);
    for (const char* c : {"herd/cow1", "herd/cow2"}) EXPECT_GT(h.object(c)->position().x, -525) << c << " walks home";

    // Behind the first cow, never past her; he has to stop for her at least once.
    const size_t before = h.countEvents("animation", "father", "\"idle\"");
    ASSERT_TRUE(h.runUntil(
        [&] {
            EXPECT_LT(man->position().x, h.object("herd/cow0")->position().x);
            return man->position().x >= -105;
        },
        300));
    EXPECT_GT(h.countEvents("animation", "father", "\"idle\""), before);

    // The cut: everyone in the barn.
    ASSERT_TRUE(runToMarker(ready + " " + std::to_string(weak() ? 10 : 9), 120));
    h.run(0.5);
    EXPECT_EQ(man->position(), (engine::Vec3{-207, 182, 0}));
    EXPECT_EQ(h.object("dog")->position(), (engine::Vec3{-215, 182, 0}));
    EXPECT_EQ(order("dog"), 5);
    EXPECT_EQ(order("father"), 1);
    const char* cows[] = {"herd/cow0", "herd/cow1", "herd/cow2"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(order(cows[i]), -1 - i) << cows[i];
    // A cow still walking home at the cut stays in the barn: one behaviour at a time.
    h.run(8);
    for (const char* c : cows) {
        EXPECT_EQ(h.object(c)->position().y, 182) << c;
        EXPECT_GE(h.object(c)->position().x, -196) << c;
    }
}

TEST_P(Hour17, LoopStartsTheMilkingInTheBarnWithoutMusic) {
    load();
    h.world.sendMessage(h.object("_17"), "loop");
    EXPECT_EQ(h.object("father")->position(), (engine::Vec3{34, 182, 0}));
    EXPECT_EQ(h.component<core::cameraTargetScript>("cameraTarget")->pos.y, -3);
    for (const char* c : {"herd/cow0", "herd/cow1", "herd/cow2"}) EXPECT_EQ(h.object(c)->position().y, 182) << c;
    const std::string milkReady = weak() ? "milkReady_weaker" : "milkReady";
    ASSERT_TRUE(runToMarker(milkReady + " 3", 60));
    EXPECT_EQ(h.countEvents("sound", "music", "bgm/pm"), 0u);
    if (weak()) {
        // Already asleep at -103, the dog goes through its lying down once more.
        EXPECT_NEAR(h.object("dog")->position().x, -103, 0.01);
        EXPECT_EQ(h.countEvents("animation", "dog", "\"sit_idle\""), 1u);
    }
}

TEST_P(Hour17, AResetAfterEachStepPutsTheBarnBack) {
    load();
    core::ResetCheck check{"_17", "run", 4800, 220};
    EXPECT_GE(h.checkResetAfterEachStep(check), 90);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour17, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Weak") : std::string("Normal"); });

// The shipped farm at five in the afternoon: the herd out on the pasture, the first cow at the gate.
TEST(Hour17Shipped, AtFiveTheManGoesToFetchTheCows) {
    core::ShippedFarm farm("hour17-shipped", engine::DateTime::make(2027, 1, 3, 17, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.frames(60 * 6);
    engine::GameObject* hour = farm.world.find("_17");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    engine::GameObject* herd = farm.world.find("usiGroup");
    ASSERT_TRUE(herd && herd->activeInHierarchy());
    for (engine::GameObject* cow : herd->children()) {
        EXPECT_EQ(cow->position().y, -33) << cow->name;
        EXPECT_LE(cow->position().x, -121) << cow->name;
    }
    EXPECT_LT(farm.world.findWithTag("Father")->position().x, -116) << "on his way to the far end";
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
