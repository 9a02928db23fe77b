// The farm's self-moving things: the herd and the flock with their one
// behaviour at a time, the flies' paths at whole units, the tufts' wrap and
// variants, and the mower's cutter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/main_script.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/components.hpp"
#include "hours/morning/hae.hpp"
#include "hours/morning/kusa.hpp"
#include "hours/morning/kusa_naga.hpp"
#include "hours/morning/niwatori.hpp"
#include "hours/morning/usi.hpp"
#include "tests/hours/animal_fixture.hpp"
#include "tests/support/scene_harness.hpp"

namespace hours {
namespace {

using core::RandomPolicy;
using core::SceneHarness;

// Lengths in seconds of the cow's eat_nod and eat_up states, used in the table options() builds.
constexpr double kNod = 1.0, kUp = 0.5;

// The controller names and states here are what the tests compare against. The blade's states are
// called by plain digits, which lets the cutter test read back "3" after setting num to 3.
core::HarnessOptions options() {
    core::HarnessOptions o;
    o.animations["usi"] = {{"idle", 1}, {"walk", 0.5}, {"eat_nod", kNod}, {"eat_catch", 1}, {"eat_up", kUp}, {"eat", 1}};
    o.animations["niwa"] = {{"idle", 1}, {"walk", 0.5}};
    o.animations["blade"] = {{"0", 1}, {"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}};
    return o;
}

// Both groups start inactive so that SetUp can switch them on after the whole scene is loaded. The
// group fields refer to the animals by name, and cow() and hen() build their paths from the same
// names, so a renamed animal has to change in all these places.
std::string farm() {
    return R"({"objects": [
      {"name": "camera", "components": [{"type": "camera2D"}]},
      {"id": "herd", "name": "herd", "active": false, "components": [{"type": "usiGroupScript",
         "fields": {"usis": ["cow0", "cow1", "cow2"]}}], "children": [)" +
           animal("cow0", "usiScript", "usi", "usiAni") + "," + animal("cow1", "usiScript", "usi", "usiAni") + "," +
           animal("cow2", "usiScript", "usi", "usiAni") + R"(]},
      {"id": "flock", "name": "flock", "active": false, "components": [{"type": "niwatoriGroupScript",
         "fields": {"niwas": ["hen0", "hen1"]}}], "children": [)" +
           animal("hen0", "niwatoriScript", "niwa", "niwaAni") + "," +
           animal("hen1", "niwatoriScript", "niwa", "niwaAni") + R"(]}
    ]})";
}

struct Animals : ::testing::Test {
    SceneHarness h{options()};
    // Load, activate, then run: the groups can be found only once the scene is loaded, and the 0.1
    // s gives the newly active animals some frames before a test starts to direct them.
    void SetUp() override {
        ASSERT_TRUE(h.loadJson(farm()));
        h.object("herd")->setActive(true);
        h.object("flock")->setActive(true);
        h.run(0.1);
    }
    usiScript* cow(int i) { return h.component<usiScript>("herd/cow" + std::to_string(i)); }
    niwatoriScript* hen(int i) { return h.component<niwatoriScript>("flock/hen" + std::to_string(i)); }
    // Takes the base Component so that cows and hens share it. The object must carry a
    // SpriteAnimator, since the pointer is used unchecked; order() needs a SpriteRenderer in the
    // same way.
    static std::string state(engine::Component* c) {
        return c->gameObject().getComponent<engine::SpriteAnimator>()->currentState();
    }
    static int order(engine::Component* c) { return c->gameObject().getComponent<engine::SpriteRenderer>()->sortingOrder; }
};

// One expected x serves all three cows, and one both hens, because a Lowest or Highest policy
// answers every draw with the same end of its range.
struct Placement {
    const char* name;
    RandomPolicy policy;
    bool outside;
    float cowX, henX;
};

class AnimalPlacement : public Animals, public ::testing::WithParamInterface<Placement> {};

TEST_P(AnimalPlacement, StandAtTheRangeEndsOnTheirFloorInOrder) {
    const Placement& p = GetParam();
    // The policy has to be in place before the groups start, because the starting places are drawn
    // inside start_world() and start_room(). The positions are then read without running a frame.
    h.useRandom(p.policy);
    auto* herd = h.component<usiGroupScript>("herd");
    auto* flock = h.component<niwatoriGroupScript>("flock");
    if (p.outside) {
        herd->start_world();
        flock->start_world();
    } else {
        herd->start_room();
        flock->start_room();
    }
    for (int i = 0; i < 3; ++i) {
        const engine::Vec3 at = cow(i)->gameObject().position();
        EXPECT_EQ(at.x, p.cowX) << i;
        EXPECT_EQ(at.y, p.outside ? -33.f : 182.f);
        // In the barn the cows are layered by index, -1, -2 and -3, so overlapping cows keep a
        // fixed order. Outdoors all of them share -11.
        EXPECT_EQ(order(cow(i)), p.outside ? -11 : -1 - i);
    }
    for (int i = 0; i < 2; ++i) {
        const engine::Vec3 at = hen(i)->gameObject().position();
        EXPECT_EQ(at.x, p.henX);
        EXPECT_EQ(at.y, p.outside ? -34.f : 182.f);
        // In the barn the hens' 9 lies above the cows' -1 to -3; outdoors both kinds use -11.
        EXPECT_EQ(order(hen(i)), p.outside ? -11 : 9);
    }
    // The first target is the place itself: a walk of no length, ending at once facing left.
    h.run(2 * SceneHarness::kStep);
    EXPECT_EQ(cow(0)->gameObject().position().x, p.cowX);
    EXPECT_EQ(cow(0)->gameObject().localScale().x, -1);
    // Outdoors grazing starts at once; in the barn the cow rests first.
    EXPECT_EQ(state(cow(0)), p.outside ? "eat_nod" : "idle");
}

// Lowest and Highest together pin both ends of each range: in the barn -196 to -5 for cows and
// -205 to 168 for hens, and -525 to -122 for both in the pasture. A changed range shows up in
// exactly the case for its end.
INSTANTIATE_TEST_SUITE_P(Cases, AnimalPlacement,
                         ::testing::Values(Placement{"BarnLowest", RandomPolicy::Lowest, false, -196, -205},
                                           Placement{"BarnHighest", RandomPolicy::Highest, false, -5, 168},
                                           Placement{"PastureLowest", RandomPolicy::Lowest, true, -525, -525},
                                           Placement{"PastureHighest", RandomPolicy::Highest, true, -122, -122}),
                         [](const auto& info) { return std::string(info.param.name); });

// The states a cow entered, in order, from the trace.
std::vector<std::string> statesOf(const SceneHarness& h, const std::string& path) {
    // The trace keeps growing until clearEvents(), so the result covers all that happened since
    // the last clearing. An animation event without a state detail is kept as an empty string, so
    // it still takes its place in the order.
    std::vector<std::string> out;
    for (const auto& e : h.events())
        if (e.kind == "animation" && e.path == path) out.push_back(e.details.value("state", ""));
    return out;
}

TEST_F(Animals, GrazingBoutsBetweenWalksAreDrawnAtEveryTest) {
    // With the lowest draws one bout of grazing lies between two walks, with the highest three.
    // Running both shows that the number of bouts is drawn and not fixed.
    for (auto [policy, bouts] : {std::pair{RandomPolicy::Lowest, 1}, std::pair{RandomPolicy::Highest, 3}}) {
        h.useRandom(policy);
        // Clearing before the start keeps the states of SetUp and of the previous policy out of
        // the count.
        h.clearEvents();
        cow(0)->start_world();
        h.run(2 * 250.0);  // a cycle of three of the longest bouts fits
        const auto states = statesOf(h, "herd/cow0");
        const auto first = std::find(states.begin(), states.end(), "walk");
        // This has to be an ASSERT: the next search begins at first + 1, which is undefined when
        // first is the end of the list.
        ASSERT_NE(first, states.end());
        const auto second = std::find(first + 1, states.end(), "walk");
        ASSERT_NE(second, states.end());
        // The count runs from the first walk up to the second, so the states before the first walk
        // and any unfinished cycle after the second do not matter.
        EXPECT_EQ(std::count(first, second, "eat_nod"), bouts);
    }
}

// Whatever the animal did before, a new wander runs alone.
struct Before {
    const char* name;
    void (*act)(usiScript&);
};

class OneBehaviour : public Animals, public ::testing::WithParamInterface<Before> {};

// A lone wander is measured first, as a count of routines and the x after one step. The same
// wander is then started on top of another behaviour and has to give the same two numbers. The
// Lowest policy makes both wanders draw the same target, so any difference comes from what was
// left running.
TEST_P(OneBehaviour, AWanderStartsAlone) {
    h.useRandom(RandomPolicy::Lowest);
    cow(0)->gameObject().setPosition({-300, 182, 0});
    cow(0)->start_room(true);
    h.run(SceneHarness::kStep);
    // The scheduler counts the routines of the whole world, which works here because the test
    // starts nothing but this cow. The check for zero after callFatherStop() confirms that no
    // other routine is included in the baseline.
    const size_t alone = h.world.scheduler().count();
    const float step = cow(0)->gameObject().position().x;
    cow(0)->callFatherStop();
    ASSERT_EQ(h.world.scheduler().count(), 0u);

    cow(0)->gameObject().setPosition({-300, 182, 0});
    GetParam().act(*cow(0));
    h.run(1);
    // The earlier behaviour may have moved the cow during its second, so it goes back to -300
    // before the wander starts; otherwise the single step could not be compared with the baseline.
    cow(0)->gameObject().setPosition({-300, 182, 0});
    cow(0)->start_room(true);
    h.run(SceneHarness::kStep);
    // A routine surviving from the earlier behaviour would raise this count. The position check
    // below catches a second walk, which would carry the cow further in the same step.
    EXPECT_EQ(h.world.scheduler().count(), alone);
    EXPECT_EQ(cow(0)->gameObject().position().x, step) << "one walk moves it";
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// Before. Adding a capture would no longer compile.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneBehaviour,
    ::testing::Values(Before{"Wandering", [](usiScript& c) { c.start_room(true); }},
                      Before{"WanderingOutside", [](usiScript& c) { c.start_world(); }},
                      Before{"CalledAway", [](usiScript& c) { c.callFather(-400); }},
                      Before{"GrazingInPlace", [](usiScript& c) { c.goHomeWait(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Animals, ACallToTheMilkingPlaceEndsGrazingThereFacingRight) {
    h.useRandom(RandomPolicy::Seeded, 3);
    cow(1)->start_world();
    // Three seconds of wandering first, so that the call has to interrupt a behaviour already
    // under way. The seeded policy keeps that moment the same from run to run.
    h.run(3);
    const engine::RoutineHandle call = cow(1)->callFather(usiScript::kMilkingPlace);
    // The handle stops running once the cow has arrived and settled. The 120 is a limit in
    // seconds, so a walk that never ends fails the test instead of hanging it.
    ASSERT_TRUE(h.runUntil([&] { return !h.world.scheduler().running(call); }, 120));
    EXPECT_EQ(cow(1)->gameObject().position().x, -121);
    EXPECT_EQ(cow(1)->gameObject().localScale().x, 1);
    EXPECT_EQ(state(cow(1)), "eat_nod");
    // The grazing started by the call must not lead into another walk, so the x is checked again
    // after 100 seconds.
    h.run(100);
    EXPECT_EQ(cow(1)->gameObject().position().x, -121) << "it grazes where it stands";
    EXPECT_TRUE(statesOf(h, "herd/cow1").size() > 2);
}

TEST_F(Animals, ACallElsewhereLeavesTheCowStandingForGood) {
    h.useRandom(RandomPolicy::Seeded, 3);
    cow(2)->start_room(false);
    h.run(2);
    const engine::RoutineHandle call = cow(2)->callFather(-245);
    ASSERT_TRUE(h.runUntil([&] { return !h.world.scheduler().running(call); }, 60));
    EXPECT_EQ(cow(2)->gameObject().position().x, -245);
    EXPECT_EQ(state(cow(2)), "idle");
    // With the trace cleared after arrival, zero animation events over 300 seconds proves that no
    // state is entered again; checking for "idle" at the end alone would miss a walk there and
    // back.
    h.clearEvents();
    h.run(300);
    EXPECT_EQ(cow(2)->gameObject().position().x, -245);
    EXPECT_EQ(h.countEvents("animation", "herd/cow2"), 0u);
}

TEST_F(Animals, AChickenCalledToTheMilkingPlaceOnlyTurnsRight) {
    h.useRandom(RandomPolicy::Seeded, 3);
    hen(0)->start_world();
    h.run(1);
    const engine::RoutineHandle call = hen(0)->callFather(niwatoriScript::kMilkingPlace);
    ASSERT_TRUE(h.runUntil([&] { return !h.world.scheduler().running(call); }, 120));
    EXPECT_EQ(hen(0)->gameObject().position().x, -121);
    EXPECT_EQ(hen(0)->gameObject().localScale().x, 1);
    // The hen ends at the same -121 and facing as the cow, but it stays in idle where the cow goes
    // on to eat_nod.
    EXPECT_EQ(state(hen(0)), "idle");
}

// ---- flies -------------------------------------------------------------------

TEST(Flies, PathPointsAroundTheCentreAndDrawnAtWholeUnits) {
    SceneHarness h{options()};
    ASSERT_TRUE(h.loadJson(R"({"objects": [
      {"name": "camera", "components": [{"type": "camera2D"}]},
      {"name": "cart", "transform": {"position": [50, 0]}},
      {"name": "fly", "transform": {"position": [2.5, 0]}, "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
        {"type": "pixelSnapRestore"},
        {"type": "haeScript", "fields": {"centerDiff": [2.5, 0]}}]}]})"));
    auto* fly = h.component<haeScript>("fly");
    ASSERT_TRUE(fly);
    for (RandomPolicy policy : {RandomPolicy::Lowest, RandomPolicy::Highest}) {
        h.useRandom(policy);
        // The last two arguments are the path's centre within the new parent. Every point then
        // lies at the drawn offset plus the centre on both axes: -6 + 1 = -5 with the lowest draws
        // and 4 + 1 = 5 with the highest.
        fly->changeParent(h.object("cart"), 1, 1);
        h.run(SceneHarness::kStep);
        const float edge = policy == RandomPolicy::Lowest ? -6.f : 4.f;
        for (const engine::Vec3& p : fly->lines) EXPECT_EQ(p, (engine::Vec3{edge + 1, edge + 1, 0}));
    }
    // Drawn at 2, moving on from 2.5: the snap is undone after drawing.
    fly->changeParent(nullptr, 2.5f, 0);
    // changeParent() sets the fly moving along a new path. Its tweens are ended so that the
    // position set next stays put and the snap is the only thing left to change it.
    h.world.tweens().killAllOf(fly->gameObject());
    fly->gameObject().setLocalPosition({2.5f, 0, 0});
    engine::Vec3 drawn{};
    // The snapped position exists only while the frame is drawn, so it is read from a hook in the
    // Draw phase. The frame of zero length lets no time pass, and the hook is removed because it
    // refers to local variables.
    const int hook = h.world.addFrameHook(engine::FramePhase::Draw, [&] { drawn = fly->gameObject().localPosition(); });
    h.world.frame(0);
    h.world.removeFrameHook(hook);
    // The half goes down to 2 here, whereas std::round would give 3.
    EXPECT_EQ(drawn.x, 2);
    EXPECT_NEAR(fly->gameObject().localPosition().x, 2.5f, 1e-4);
}

// ---- grass tufts -----------------------------------------------------------------

struct Tufts : ::testing::Test {
    SceneHarness h{options()};
    core::mainScript* main = nullptr;
    engine::GameObject* camera = nullptr;
    void SetUp() override {
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);  // no first-play notice
        std::string sprites, curves;
        // Thirty sprites for ten variants give three sway frames per variant, the layout the last
        // checks of the recreation test rely on. The ten curves match the ten variants.
        for (int i = 0; i < 30; ++i) sprites += i ? ",\"harness_pixel\"" : "\"harness_pixel\"";
        for (int i = 0; i < 10; ++i) curves += std::string(i ? "," : "") + "\"linear\"";
        ASSERT_TRUE(h.loadJson(R"({"objects": [
          {"name": "camera", "components": [{"type": "camera2D"}]},
          {"name": "main", "tag": "Main", "components": [{"type": "mainScript", "enabled": false,
             "fields": {"kusaSprites": [)" + sprites + R"(], "kusaCurves": [)" + curves + R"(]}}],
           "children": [{"name": "textStrage", "components": [{"type": "textStorage"}]}]},
          {"name": "tuft", "transform": {"position": [0, -34]}, "components": [
            {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
            {"type": "kusaScript", "fields": {"truthPosition": 0}}]}]})"));
        // One step is run before main and camera are fetched, so the tests meet a tuft that has
        // already been through a frame.
        h.run(SceneHarness::kStep);
        main = h.world.findWithTag("Main")->getComponent<core::mainScript>();
        camera = h.object("camera");
    }
    kusaScript* tuft() { return h.component<kusaScript>("tuft"); }
};

TEST_F(Tufts, WrapAtNinetyUnitsRightButNotLeft) {
    camera->setPosition({-90, 0, 0});  // the slot is 90 right of the camera
    h.run(SceneHarness::kStep);
    // The slot at 0 is 90 to the right of the camera, which is enough to wrap it by 180, from 0 to
    // -180.
    EXPECT_EQ(tuft()->truthPosition, -180);
    const float x = tuft()->gameObject().position().x;
    // The tuft itself stands within 5 units of its slot and on a whole number, so the check takes
    // a range and not one value.
    EXPECT_TRUE(x >= -185 && x <= -175 && x == std::round(x)) << x;
    camera->setPosition({-90 + 90 - 180, 0, 0});  // now the slot is exactly 90 left of it
    h.run(SceneHarness::kStep);
    EXPECT_EQ(tuft()->truthPosition, -180);
}

TEST_F(Tufts, TenRecreationsAfterARefillUseEveryVariantOnce) {
    // With the list empty, the first kusaRecreate() has to refill it before taking a number. Ten
    // calls use up that one filling, and the set would hold fewer than ten entries if any number
    // came twice.
    main->kusaNumberList.clear();
    std::set<int> seen;
    for (int i = 0; i < 10; ++i) {
        tuft()->kusaRecreate();
        seen.insert(tuft()->number);
    }
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_TRUE(main->kusaNumberList.empty());
    tuft()->kusaRecreate();
    // The eleventh call meets an empty list, fills it with ten and takes one, which leaves nine.
    EXPECT_EQ(main->kusaNumberList.size(), 9u);
    // The sprite follows the variant and the sway frame.
    h.run(SceneHarness::kStep);
    // The sprite index is the variant times three plus the sway frame. Variant 4, for example,
    // owns sprites 12 to 14; index 12 gives 12 / 3 = 4 and 12 % 3 = 0.
    const int index = tuft()->animationNumber;
    EXPECT_EQ(index / 3, tuft()->number);
    EXPECT_EQ(index % 3, 0) << "a straight sway starts on its first frame";
}

// ---- the cutter ----------------------------------------------------------------

struct MowingStandIn : engine::Component, mowingHour {
    // The group being mowed. The cutter reaches this component through its script13 field, so no
    // real hour has to be loaded.
    int group = 1;
    int groupNumber() const override { return group; }
};

// Here right is the way the blade faces before the cut, and cut says whether it should be laid
// down. endX and scaleX are expected for uncut blades too, which have to stay at 100 with scale 1.
struct Blade {
    const char* name;
    const char* objectName;
    int group;
    bool right;
    bool cut;
    float endX, scaleX;
};

class Cutter : public ::testing::TestWithParam<Blade> {};

TEST_P(Cutter, LaysDownOnlyTheMowedGroupsBlades) {
    // The type must be registered before loadJson(), because the scene names it "testMowingHour".
    engine::ComponentRegistry::instance().add<MowingStandIn>("testMowingHour");
    SceneHarness h{options()};
    ASSERT_TRUE(h.loadJson(R"({"objects": [
      {"id": "hour13", "name": "_13", "components": [{"type": "testMowingHour"}]},
      {"name": "mower", "components": [{"type": "boxCollider2D", "fields": {"isTrigger": true, "size": [4, 4]}},
        {"type": "car_cutScript", "fields": {"script13": "hour13"}}]},
      {"id": "blade", "name": ")" + std::string(GetParam().objectName) + R"(", "transform": {"position": [100, -34]},
       "components": [{"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
        {"type": "spriteAnimator", "fields": {"controller": "blade"}},
        {"type": "boxCollider2D", "fields": {"size": [1, 4]}},
        {"type": "kusa_nagaScript", "fields": {"kusaSprite": "blade", "kusaAni": "blade"}}]}]})"));
    h.run(SceneHarness::kStep);
    engine::GameObject* blade = h.object(GetParam().objectName);
    auto* record = blade->getComponent<kusa_nagaScript>();
    // The record is filled by hand after the first step, in place of whatever would normally plant
    // the blade. The num of 3 is what makes "3" the state of a cut blade.
    record->groupNum = GetParam().group;
    record->right = GetParam().right;
    record->num = 3;
    // The trigger is called directly, so the mower can stay at 0 while the blade stands at 100; no
    // physics contact is needed.
    h.component<car_cutScript>("mower")->onTriggerEnter(*blade->getComponent<engine::Collider2D>());
    EXPECT_EQ(record->alive, !GetParam().cut);
    EXPECT_EQ(blade->position().x, GetParam().endX);
    EXPECT_EQ(blade->localScale().x, GetParam().scaleX);
    EXPECT_EQ(blade->getComponent<engine::SpriteAnimator>()->currentState() == "3", GetParam().cut);
}

// The two uncut cases each differ from the first in a single point, the group number or the
// missing "(Clone)" in the name, so each condition is tested alone. Of the cut blades, the
// right-facing one moves by 11, from 100 to 111, and is mirrored, while the left-facing one stays
// where it is.
INSTANTIATE_TEST_SUITE_P(Cases, Cutter,
                         ::testing::Values(Blade{"RightFacingOfTheGroup", "kusa_naga(Clone)", 1, true, true, 111, -1},
                                           Blade{"LeftFacingOfTheGroup", "kusa_naga(Clone)", 1, false, true, 100, 1},
                                           Blade{"OtherGroup", "kusa_naga(Clone)", 2, true, false, 100, 1},
                                           Blade{"OtherName", "kusa_naga", 1, true, false, 100, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hours
