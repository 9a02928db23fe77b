// Hour 7, the milking: the skeleton of each form, the three cows in array
// order, the tank emptied after the first two only, the dog's dozes, the
// music once, the pump sounds, and a reset after each step.
#include <gtest/gtest.h>

#include <algorithm>

#include "hours/morning/hour_7.hpp"
#include "tests/hours/milking_fixture.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::ExpectedEvent;
using core::RandomPolicy;
using core::SceneHarness;

// The hour's object is written inactive, so nothing on it is switched on until SetUp has stored
// its value, loaded the scene and fixed the random numbers.
std::string farm(bool weak) {
    return milkingFarm(weak, R"({"id": "_7", "name": "_7", "active": false, "components": [{"type": "_7", "fields": {
     "restartLoop": false, "doorOpen": "doorOpen", "doorClose": "doorClose", "milkMachine": "machine",
     "usiGroup": "herd", "niwaGroup": "flock", "leftExit": "leftExit",
     "parent": "barn", "parentReturnObjects": ["machine"],
     "resetActiveFalseObjects": ["herd", "flock", "leftExit"], "resetActiveTrueObjects": ["machine"]}}]})");
}

struct Hour7 : ::testing::TestWithParam<bool> {
    SceneHarness h{milkingOptions()};
    _7* scene = nullptr;
    void SetUp() override {
        // Stored before the load, so whatever reads it while the scene loads or the hour is
        // activated finds 3. The random policy likewise has to be set before setActive.
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(h.loadJson(farm(GetParam())));
        h.useRandom(RandomPolicy::Seeded, 7);
        h.object("_7")->setActive(true);
        scene = h.component<_7>("_7");
        ASSERT_TRUE(scene);
    }
    // Gives the time of the first step with this marker, or -1 if none came. Two missing markers
    // would differ by 0, far from the 720 seconds or more that the milking check expects.
    double markerTime(const std::string& marker) const {
        for (const auto& e : h.events())
            if (e.kind == "step" && e.details.value("marker", "") == marker) return e.time;
        return -1;
    }
    // The namespace has to be written out: inside the struct the plain name finds this
    // two-argument member and hides the free function.
    bool runToMarker(const std::string& marker, double maxSeconds) { return hours::runToMarker(h, marker, maxSeconds); }
};

TEST_P(Hour7, MilksTheThreeCowsInArrayOrderAndEmptiesTheTankTwice) {
    const bool weak = GetParam();
    const std::string form = weak ? "milk_weaker" : "milk";
    h.world.sendMessage(h.object("_7"), "run");
    // The three milkings alone take 720 + 1320 + 1920 = 3960 seconds, so a limit of 4600 leaves
    // 640 for walks, doors and tank trips.
    ASSERT_TRUE(runToMarker(form + " 26 cow 2", 4600)) << "the milking never ends";
    // Three more seconds, so that a sound or move coming just after the last step still shows in
    // the counts and the end picture.
    h.run(3);
    // A skeleton, not the whole log: steps such as 14 and 18 come in between and are not listed.
    // The tank stands once after cow 0 and once after cow 1.
    EXPECT_TRUE(h.expectOrdered({{"step", "_7", weak ? "ready_weaker 1" : "ready 1"},
                                 {"step", "_7", form + " 1 cow 0"},
                                 {"step", "_7", form + " 5 cow 0"},
                                 {"animation", "herd/cow0", "\"walk\""},
                                 {"step", "_7", form + " 26 cow 0"},
                                 {"step", "_7", "tank 14"},
                                 {"step", "_7", form + " 5 cow 1"},
                                 {"animation", "herd/cow1", "\"walk\""},
                                 {"step", "_7", "tank 14"},
                                 {"step", "_7", form + " 5 cow 2"},
                                 {"animation", "herd/cow2", "\"walk\""},
                                 {"step", "_7", form + " 26 cow 2"}}));
    // The ordered list would not notice a third tank trip after cow 2; this count would.
    EXPECT_EQ(h.countEvents("sound", "", "se/tank_get"), 2u);
    EXPECT_EQ(h.countEvents("sound", "", "bgm/am"), 1u) << "the morning music starts with the first milking only";
    for (int cow = 0; cow < 3; ++cow) {
        const std::string c = " cow " + std::to_string(cow);
        const double milking = markerTime(form + " 18" + c) - markerTime(form + " 14" + c);
        // Each cow takes 600 seconds longer than the one before: 720, 1320, then 1920.
        EXPECT_NEAR(milking, 120 + 600.0 * (cow + 1), 0.1) << cow;
    }
    // The end picture: the man at -207 facing left, the last cow away at -245.
    EXPECT_NEAR(h.object("father")->position().x, -207, 0.01);
    EXPECT_EQ(h.object("father")->localScale().x, -1);
    EXPECT_NEAR(h.object("herd/cow2")->position().x, -245, 0.01);
    EXPECT_EQ(h.world.findWithTag("Father"), h.object("father"));
}

TEST_P(Hour7, PumpSoundsNeverRepeatAndTheFirstIsNeverTheFirstClip) {
    h.world.sendMessage(h.object("_7"), "run");
    const std::string form = GetParam() ? "milk_weaker" : "milk";
    // Step 18 closes the first cow's milking, so the clips gathered below come from that one
    // milking.
    ASSERT_TRUE(runToMarker(form + " 18 cow 0", 1200));
    std::vector<std::string> pumps;
    for (const auto& e : h.events())
        if (e.kind == "sound") {
            const std::string clip = e.details.value("clip", "");
            if (clip.rfind("se/milkmachine_push_", 0) == 0) pumps.push_back(clip);
        }
    // This has to stop the test when it fails: front() on an empty vector is undefined, and the
    // neighbour check would pass with nothing to compare.
    ASSERT_GT(pumps.size(), 100u);
    EXPECT_NE(pumps.front(), "se/milkmachine_push_0");
    for (size_t i = 1; i < pumps.size(); ++i) EXPECT_NE(pumps[i], pumps[i - 1]) << i;
    // They stop within one pump after the milking ends.
    h.clearEvents();
    h.run(1.3);
    // Pumps heard during the 1.3 seconds are dropped here, so the count below covers only the
    // three seconds after them.
    h.clearEvents();
    h.run(3);
    EXPECT_EQ(h.countEvents("sound", "", "milkmachine_push"), 0u);
}

// The floor of 80 steps catches a run that stalls early, which would otherwise pass after checking
// a handful of resets.
TEST_P(Hour7, AResetAfterEachStepPutsTheBarnBack) {
    // Every step of the whole milking, the three cows and both tank trips.
    EXPECT_GE(h.checkResetAfterEachStep("_7", "run", 4600, 200), 80);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour7, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Weak") : std::string("Normal"); });

}  // namespace
}  // namespace hours

namespace hours {
namespace {

// The shipped farm at seven: the herd comes into the barn and the man takes the machine.
TEST(Hour7Shipped, AtSevenTheManTakesTheMachineAndTheHerdIsInTheBarn) {
    core::ShippedFarm farm("hour7-shipped", engine::DateTime::make(2027, 1, 3, 7, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.frames(60 * 12);
    engine::GameObject* hour = farm.world.find("_7");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    engine::GameObject* herd = farm.world.find("usiGroup");
    ASSERT_TRUE(herd && herd->activeInHierarchy());
    // The left bound is included and the right one is not: -196 passes, 170 fails. The height has
    // to be exactly 182.
    for (engine::GameObject* cow : herd->children()) {
        const float x = cow->position().x;
        EXPECT_TRUE(x >= -196 && x < 170) << cow->name << " at " << x;
        EXPECT_EQ(cow->position().y, 182);
    }
    engine::GameObject* machine = farm.world.find("milkMachine");
    engine::GameObject* man = farm.world.findWithTag("Father");
    ASSERT_TRUE(machine && man);
    // Compares the parent itself, not positions, so a machine merely standing beside the man
    // fails.
    EXPECT_EQ(machine->parent(), man) << "the machine rides with the man";
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
