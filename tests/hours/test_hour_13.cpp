// Hour 13, mowing: the cut through the physics, the rows' variants, the row
// cycle after each leg and a reset inside it, the mower's start and the weak
// dog's ride, the skeleton of each form, a reset after every step of every
// form, "run"'s first leg against "loop"'s, the load-time checks, a reset
// during the delivery, and the shipped farm at 13:00.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/main_script.hpp"
#include "engine/audio/audio.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "hours/noon/hour_13.hpp"
#include "tests/hours/noon_fixture.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::ExpectedEvent;
using core::RandomPolicy;
using core::SceneHarness;
using engine::GameObject;
using nlohmann::json;
using testing::markerTime;
using testing::noonFarm;
using testing::noonOptions;
using testing::runToMarker;

enum class Form { Normal, Weak, Robot };

// Blades in one row. They stand 2 units apart from -1100 to -700 in a right-facing row: 400 / 2 is
// 200 gaps, and so 201 blades.
constexpr int kBlades = 201;

// The mower's states, short; its sprites are numbered so the riding dog can read them.
std::string mowerController() {
    // Builds the animation text for the mower: each state gets pictures of its own, numbered on
    // through all states. The numbers matter because the riding dog takes its height from whether
    // the current one is odd or even.
    json states = json::object();
    int n = 1;
    // Adds one state whose frames all last the same time. n is shared by all calls, so no picture
    // is used by two states.
    auto add = [&](const std::string& state, int frames, double seconds, bool loop) {
        json list = json::array();
        for (int f = 0; f < frames; ++f) list.push_back({"mower " + std::to_string(n++), seconds});
        states[state] = {{"frames", list}, {"loop", loop}};
    };
    for (const char* s : {"idle", "idle_close", "idle_empty", "idle_father", "idle_father_close", "idle_robot",
                          "idle_close_robot"})
        add(s, 1, 1, true);
    for (const char* s : {"risein", "risein_close", "getoff", "getoff_close", "risein_robot", "risein_close_robot",
                          "getoff_robot", "getoff_close_robot", "open", "turn_1", "turn_2"})
        add(s, 1, 0.6, false);
    for (const char* s : {"walk", "walk_close", "walk_robot", "walk_close_robot"}) {
        // The states above use up 1 to 18, so the first pair is 19 and 20 and nothing is skipped.
        // With one more single-frame state above, n would be 20 and this would move it to 21,
        // keeping the first picture of each pair odd and the second even.
        if (n % 2 == 0) ++n;  // bobbing pairs start on an odd number
        add(s, 2, 0.3, true);
    }
    // Copied after idle_empty has been added; both show the same picture.
    states["Default"] = states["idle_empty"];
    return json{{"controllers", {{"mower", {{"states", states}}}}}}.dump();
}

core::HarnessOptions mowingOptions() {
    core::HarnessOptions o = noonOptions();
    o.animations["father"]["uma_setting"] = 0.5;
    o.animations["dog"]["bed_wake"] = 0.5;
    o.animations["dog"]["run"] = 0.4;
    // Five cut variants, one state each, named by their number. The 30 blade pictures are six for
    // each variant, so variant v has its standing pictures from v * 6 on.
    for (int v = 0; v < 5; ++v) o.animations["kusa_naga"][std::to_string(v)] = 1;
    for (int i = 0; i < 30; ++i) o.sprites.push_back("blade " + std::to_string(i));
    // More pictures than mowerController uses: its last pair ends at 26.
    for (int i = 1; i <= 40; ++i) o.sprites.push_back("mower " + std::to_string(i));
    return o;
}

// noonFarm with the core's sway curves, the horse at its post, the herd, the flock, the
// mower and hour 13 with its blade template.
std::string mowingFarm(bool weak = false, bool robot = false, int bladeSprites = 30, int curves = 10) {
    json farm = json::parse(noonFarm(655, weak, robot));
    // A reference into the document, so what is written here lands in the farm. It relies on
    // noonFarm putting the main script first, and it is used only before objects are added below,
    // because a growing array may move its elements.
    json& mainFields = farm["objects"][0]["components"][0]["fields"];
    mainFields["kusaCurves"] = json::array();
    // Each curve rises from 0 to 1 at the middle and falls back to 0, so a blade that follows one
    // passes through all its sway frames. Fewer than 10 can be asked for to test a short list.
    for (int i = 0; i < curves; ++i)
        mainFields["kusaCurves"].push_back({{"keys", {{0, 0, 0, 0}, {0.5, 1, 0, 0}, {1, 0, 0, 0}}}});
    json sprites = json::array();
    for (int i = 0; i < bladeSprites; ++i) sprites.push_back("blade " + std::to_string(i));
    auto& objects = farm["objects"];
    objects.push_back(json::parse(R"({"id": "bouSet", "name": "bouSet"})"));
    objects.push_back(json::parse(R"({"id": "usiGroup", "name": "usiGroup", "active": false})"));
    objects.push_back(json::parse(R"({"id": "niwaGroup", "name": "niwaGroup", "active": false})"));
    // The mower starts parked, with its cutter collider off and its body not simulated, which is
    // also how a reset must leave it. The cutter is a trigger 14 units to the left of the mower's
    // own position, on the side it drives towards at first.
    objects.push_back(json::parse(R"({"id": "mower", "name": "mower", "transform": {"position": [282, -34]},
      "components": [{"type": "spriteRenderer", "fields": {"spriteName": "mower 1", "sortingOrder": -30}},
        {"type": "spriteAnimator", "fields": {"controller": "mower", "startState": "idle_empty"}},
        {"type": "boxCollider2D", "enabled": false,
         "fields": {"isTrigger": true, "size": [6, 10], "offset": [-14, 4], "pointerTarget": false}},
        {"type": "rigidbody2D", "fields": {"gravityScale": 0, "simulated": false, "fixedRotation": true}},
        {"type": "car_cutScript", "fields": {"script13": "_13"}}]})"));
    json hour = json::parse(R"({"id": "_13", "name": "_13", "active": false, "components": [{"type": "_13",
      "fields": {"car": "mower", "carAni": "mower", "bouSet": "bouSet", "usiGroup": "usiGroup",
                 "niwaGroup": "niwaGroup", "kusa_naga_prefab": "kusa_naga"}}]})");
    // Filled in afterwards because the number of pictures differs between tests; the rest of the
    // hour's fields are fixed text.
    hour["components"][0]["fields"]["kusaNagaSprites"] = sprites;
    objects.push_back(hour);
    // The template each blade is made from. Copies are named "kusa_naga(Clone)", the name by which
    // the tests find them in the world.
    farm["templates"] = json::parse(R"([{"id": "kusa_naga", "name": "kusa_naga", "components": [
      {"type": "spriteRenderer", "fields": {"spriteName": "blade 0"}},
      {"type": "spriteAnimator", "enabled": false, "fields": {"controller": "kusa_naga"}},
      {"type": "boxCollider2D", "fields": {"size": [2, 8], "offset": [0, 4], "pointerTarget": false}},
      {"type": "kusa_nagaScript", "fields": {"kusaSprite": "kusa_naga", "kusaAni": "kusa_naga"}}]}])");
    return farm.dump();
}

// The bench for the mowing tests. Some tests need a farm other than the one load() builds; they
// load their own and set scene themselves if they need it.
struct Hour13 : ::testing::Test {
    SceneHarness h{mowingOptions()};
    _13* scene = nullptr;

    // The mower's animation must be known before any farm is loaded, since the scene refers to it
    // by name and the hour checks its states at load.
    void SetUp() override { ASSERT_TRUE(h.world.services().animations->loadText(mowerController(), "mower")); }

    void load(Form form = Form::Normal, RandomPolicy policy = RandomPolicy::Seeded) {
        h.expectError("no hand point");  // the harness draws every state with one pixel
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        ASSERT_TRUE(h.loadJson(mowingFarm(form == Form::Weak, form == Form::Robot)));
        h.useRandom(policy, 13);
        h.component<core::mainScript>("main")->over2030 = form == Form::Robot;
        h.object("_13")->setActive(true);
        scene = h.component<_13>("_13");
        ASSERT_TRUE(scene);
    }
    GameObject* mower() const { return h.object("mower"); }
    engine::SpriteAnimator* mowerAni() const { return h.component<engine::SpriteAnimator>("mower"); }

    // What a blade looks like at one moment, copied out, so that rows can be compared before and
    // after a cut.
    struct BladeView {
        float x, scaleX;
        bool alive, right;
        int num, order;
        float alpha, grey;
        std::string state, sprite;
    };
    // Follows the hour's own list for row g and leaves out entries whose blade is gone. A lost
    // blade therefore shows as a shorter row, which is why tests check the size before they go
    // through the blades by index.
    std::vector<BladeView> row(int g) const {
        std::vector<BladeView> out;
        for (const auto& s : *scene->kusaGroups[size_t(g)]) {
            engine::SpriteRenderer* r = s.get();
            if (!r) continue;
            GameObject& o = r->gameObject();
            auto* b = o.getComponent<kusa_nagaScript>();
            out.push_back({o.position().x, o.localScale().x, b->alive, b->right, b->num, r->sortingOrder, r->color.a,
                           r->color.r, o.getComponent<engine::SpriteAnimator>()->currentState(), r->spriteName});
        }
        return out;
    }
    // Looks at the world and not at the hour's lists, so it also finds blades that no list holds
    // any more. Those already marked as destroyed are left out.
    size_t bladesInWorld() const {
        size_t n = 0;
        for (const auto& o : h.world.objects())
            n += o->name == "kusa_naga(Clone)" && !o->destroyed();
        return n;
    }
};

// ---- the grass -------------------------------------------------------------------------

class Hour13Draws : public Hour13, public ::testing::WithParamInterface<RandomPolicy> {};

TEST_P(Hour13Draws, EachRowHoldsTwoHundredAndOneBladesWhoseVariantsNeverRepeatNorStartAtZero) {
    load(Form::Normal, GetParam());
    h.world.sendMessage(h.object("_13"), "loop");
    for (int g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        const auto blades = row(g);
        ASSERT_EQ(blades.size(), size_t(kBlades));
        // The first blade has no neighbour to differ from, so the rule for it is that it is not
        // variant 0.
        EXPECT_NE(blades[0].num, 0);
        const bool right = g != 1;
        for (int i = 0; i < kBlades; ++i) {
            if (i > 0) {
                EXPECT_NE(blades[size_t(i)].num, blades[size_t(i - 1)].num) << "blade " << i;
            }
            // Blade 10 stands at -1080 in rows 0 and 2, and at -1079 in row 1, the one that faces
            // left.
            EXPECT_EQ(blades[size_t(i)].x, -1100 + 2 * i + (right ? 0 : 1)) << "left-facing rows stand one unit right";
            EXPECT_EQ(blades[size_t(i)].right, right);
            // Row 0 is in front and white, and the two behind it are drawn further back and greyed
            // to 0.8. These values change hands as the rows take turns.
            EXPECT_EQ(blades[size_t(i)].order, g == 0 ? 3 : g == 1 ? -1 : -2);
            EXPECT_FLOAT_EQ(blades[size_t(i)].grey, g == 0 ? 1 : 0.8f);
        }
    }
    EXPECT_EQ(scene->kusaList.size(), size_t(3 * kBlades));
}

// The two extremes are where a rule against repeats is hardest to keep, as each draw gives the
// same answer; the seeded case stands for ordinary play.
INSTANTIATE_TEST_SUITE_P(Policies, Hour13Draws,
                         ::testing::Values(RandomPolicy::Lowest, RandomPolicy::Highest, RandomPolicy::Seeded));

TEST_F(Hour13, TheSwayChangesPicturesOnlyOnAFrameChangeAndLeavesCutBladesAlone) {
    load();
    h.world.sendMessage(h.object("_13"), "loop");
    auto* cut = scene->kusaList[5].get();
    cut->alive = false;
    // A picture no variant uses, so if the sway touched this blade its name would change and be
    // noticed.
    cut->kusaSprite.get()->setSprite("harness_pixel");
    std::set<std::string> seen;
    for (int i = 0; i < 60 * 5; ++i) {
        // One step at a time, so the picture is compared with the frame number at each of the 300
        // steps and not only at the end.
        h.run(SceneHarness::kStep);
        const kusa_nagaScript* b = scene->kusaList[0].get();
        const int f = scene->animationNumber;
        ASSERT_GE(f, 0);
        ASSERT_LE(f, 2);
        // Six pictures to a variant, of which the sway uses the first three: variant 2 at frame 1
        // shows "blade 13".
        EXPECT_EQ(b->kusaSprite.get()->spriteName, "blade " + std::to_string(b->num * 6 + f));
        seen.insert(b->kusaSprite.get()->spriteName);
    }
    EXPECT_EQ(seen.size(), 3u) << "the curve over 0 to 1 to 0 shows all three frames";
    EXPECT_EQ(cut->kusaSprite.get()->spriteName, "harness_pixel");
}

// The mower drives leftward over row 0 (facing right) and rightward over row 1 (facing left).
TEST_F(Hour13, TheCutterLaysDownOnlyTheMowedRowThroughThePhysics) {
    load();
    h.world.sendMessage(h.object("_13"), "loop");
    // Taken before the mower sets off. The cut is checked against these places, because cutting
    // can move a blade.
    const auto before0 = row(0), before1 = row(1), before2 = row(2);
    ASSERT_TRUE(runToMarker(h, "cutting h left", 200, 0));
    const auto after0 = row(0);
    for (int i = 0; i < kBlades; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(after0[size_t(i)].alive);
        EXPECT_EQ(after0[size_t(i)].state, std::to_string(after0[size_t(i)].num));
        EXPECT_EQ(after0[size_t(i)].scaleX, -1);
        // A blade facing right is turned over when cut, and the 11 units make up for that: one at
        // -1100 lies at -1089. Blades facing left fall as they stand, as the second half of the
        // test shows.
        EXPECT_EQ(after0[size_t(i)].x, before0[size_t(i)].x + 11);
    }
    for (const auto& b : row(1)) EXPECT_TRUE(b.alive);
    for (const auto& b : row(2)) EXPECT_TRUE(b.alive);
    EXPECT_EQ(scene->groupNumber(), 0);

    // Without the final 0 used above, this waits for a new marker from here on, so it is the leg
    // after the first.
    ASSERT_TRUE(runToMarker(h, "cutting h right", 200));
    EXPECT_EQ(scene->groupNumber(), 1);
    const auto after1 = row(1);
    for (int i = 0; i < kBlades; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(after1[size_t(i)].alive);
        EXPECT_EQ(after1[size_t(i)].x, before1[size_t(i)].x) << "a left-facing blade is cut in place";
        EXPECT_EQ(after1[size_t(i)].scaleX, 1);
    }
    for (const auto& b : row(2)) EXPECT_TRUE(b.alive);
}

TEST_F(Hour13, AfterEachLegTheMowedRowFadesAndGrowsBackAsTheGreyBackRow) {
    load();
    h.world.sendMessage(h.object("_13"), "loop");
    struct Leg {
        // The row just cut, the one that comes to the front to be cut next, and the one that will
        // stand between. From one leg to the next each role moves on by one row.
        int mowed, front, middle;
        bool regrownRight;
    };
    // Rows 0, 1, 2 are mowed in turn; they grow back facing left, right, left.
    const Leg legs[] = {{0, 1, 2, false}, {1, 2, 0, true}, {2, 0, 1, false}};
    const char* markers[] = {"cutting i left", "cutting i right", "cutting i left"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const Leg& l = legs[k];
        ASSERT_TRUE(runToMarker(h, markers[k], 300));
        // The run stops on the marker, so the last event is the marker and its time is the start
        // of the cycle.
        const double start = h.events().back().time;
        h.run(2.5);
        // Halfway through the 5 s the cut row is half faded, while the next row is already in
        // front and on its way from grey 0.8 to white.
        EXPECT_EQ(scene->groupNumber(), l.front);
        for (const auto& b : row(l.mowed)) EXPECT_NEAR(b.alpha, 0.5, 0.05);
        for (const auto& b : row(l.front)) {
            EXPECT_EQ(b.order, 3);
            EXPECT_GT(b.grey, 0.8f);
        }
        for (const auto& b : row(l.middle)) EXPECT_EQ(b.order, -1);
        // Waits for the first blade to stand again, so that the row is looked at in the very step
        // it is rebuilt and its fading in can still be caught near zero.
        ASSERT_TRUE(h.runUntil([&] { return row(l.mowed)[0].alive; }, 5));
        EXPECT_NEAR(h.world.time().time - start, 5, 0.05) << "the row grows back 5 s after the man starts down";
        const auto regrown = row(l.mowed);
        ASSERT_EQ(regrown.size(), size_t(kBlades)) << "its blades are reused";
        for (const auto& b : regrown) {
            EXPECT_TRUE(b.alive);
            EXPECT_EQ(b.right, l.regrownRight);
            EXPECT_EQ(b.order, -2);
            EXPECT_FLOAT_EQ(b.grey, 0.8f);
            EXPECT_EQ(b.scaleX, 1);
            EXPECT_LT(b.alpha, 0.1f) << "fading in";
        }
        // A second and a little is enough for both changes to end: the front row is fully white
        // and the regrown one fully opaque.
        h.run(1.1);
        for (const auto& b : row(l.front)) EXPECT_FLOAT_EQ(b.grey, 1) << "the next row to mow is white";
        for (const auto& b : row(l.mowed)) EXPECT_FLOAT_EQ(b.alpha, 1);
    }
    // Still 603 after three cycles, so regrowing takes the old blades and adds none to the world.
    EXPECT_EQ(bladesInWorld(), size_t(3 * kBlades));
}

// A regrown blade drawn the same variant as at its last cut must show its cut again.
TEST_F(Hour13, ARegrownBladeIsCutAgainEvenInItsOldVariant) {
    load(Form::Normal, RandomPolicy::Lowest);  // every build draws the same variants
    h.world.sendMessage(h.object("_13"), "loop");
    GameObject& blade = scene->kusaGroup0[0].get()->gameObject();
    auto* cutter = h.component<car_cutScript>("mower");
    // The cutter is called directly with the blade's collider, so no drive is needed to cut a
    // single blade.
    cutter->onTriggerEnter(*blade.getComponent<engine::Collider2D>());
    auto* record = blade.getComponent<kusa_nagaScript>();
    ASSERT_FALSE(record->alive);
    const int num = record->num;
    // Rebuilds the row at once, without the 5 s the cycle would take. With the lowest draws each
    // blade gets its former variant, and the check that follows confirms it before the test relies
    // on it.
    scene->kusaSetup(-1, -2, 0, true);
    ASSERT_EQ(record->num, num);
    EXPECT_EQ(blade.getComponent<engine::SpriteRenderer>()->spriteName, "blade " + std::to_string(num * 6));
    cutter->onTriggerEnter(*blade.getComponent<engine::Collider2D>());
    EXPECT_FALSE(record->alive);
    // The second cut plays a state with the same name as the first. It must start anew; if it were
    // taken as already playing, the blade would keep its standing picture.
    EXPECT_EQ(blade.getComponent<engine::SpriteRenderer>()->spriteName, "harness_pixel") << "the cut picture";
}

TEST_F(Hour13, AResetInsideTheRowCycleLeavesNoBladeToRebuild) {
    load();
    h.world.sendMessage(h.object("_13"), "loop");
    // Stops in the middle of the row cycle, with one row fading and its regrowth still to come.
    ASSERT_TRUE(runToMarker(h, "turnKusaSetup 5", 200, 0));
    h.run(2);
    h.world.sendMessage(h.object("_13"), "reset");
    // One step, so that blades marked for removal by the reset are really gone.
    h.run(SceneHarness::kStep);
    EXPECT_EQ(bladesInWorld(), 0u);
    // Longer than the 5 s after which a row grows back, so a cycle that had survived the reset
    // would show its blades here.
    h.run(6);
    EXPECT_EQ(bladesInWorld(), 0u) << "nothing grows back";
    EXPECT_EQ(scene->groupNumber(), 0);
    EXPECT_FALSE(scene->mukiSwitch);
    EXPECT_FALSE(mower()->getComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_FALSE(mower()->getComponent<engine::Rigidbody2D>()->simulated);
    EXPECT_EQ(mower()->position().x, 282);
    EXPECT_EQ(mower()->localScale().x, 1);
    EXPECT_EQ(mowerAni()->currentState(), "idle_empty");
    EXPECT_EQ(mower()->getComponent<engine::SpriteRenderer>()->sortingOrder, -30);
}

// ---- the mower and its riders --------------------------------------------------------------

TEST_F(Hour13, TheMowerSetsOffAtAPlaybackOfPointSixThreeThree) {
    load();
    h.world.sendMessage(h.object("_13"), "run");
    ASSERT_TRUE(runToMarker(h, "ready 7", 60, 0));
    // The speed is read one step after the marker, once the drive has begun.
    h.run(SceneHarness::kStep);
    // 0.5 + 0.5 * 4 / 15 is 0.633. The sum is done in floating point from the left, so 4 / 15 is
    // never taken as a whole-number division.
    EXPECT_NEAR(mowerAni()->stateSpeed("walk_close"), 0.5 + 0.5 * 4 / 15, 0.01);
    EXPECT_TRUE(mower()->getComponent<engine::BoxCollider2D>()->enabled());
    EXPECT_TRUE(mower()->getComponent<engine::Rigidbody2D>()->simulated);
    EXPECT_FALSE(h.object("bouSet")->activeSelf());
    EXPECT_TRUE(h.object("usiGroup")->activeSelf());
}

TEST_F(Hour13, TheWeakDogRidesOnTheMowersBobbingFrames) {
    load(Form::Weak);
    h.world.sendMessage(h.object("_13"), "run");
    GameObject* dog = h.object("dog");  // by pointer: its path changes while it rides
    ASSERT_TRUE(runToMarker(h, "ready_weaker 19", 120, 0));
    std::set<float> heights;
    // The condition serves as a check at each step of the ride: it makes its comparisons and
    // returns false, until the marker for the end of the road ends the wait.
    ASSERT_TRUE(h.runUntil(
        [&] {
            if (markerTime(h, "ready_weaker 20") >= 0) return true;  // off the road: it sits still
            EXPECT_EQ(dog->parent(), mower());
            const std::string name = mower()->getComponent<engine::SpriteRenderer>()->spriteName;
            // The number after the space in the picture's name. On "mower 21" the dog sits at 8,
            // on "mower 22" at 7.
            const int n = std::stoi(name.substr(name.find(' ') + 1));
            EXPECT_EQ(dog->localPosition().x, -11);
            EXPECT_EQ(dog->localPosition().y, n % 2 ? 8 : 7) << name;
            heights.insert(dog->localPosition().y);
            return false;
        },
        120));
    // Without this the ride would pass even if the mower had shown one picture all the way.
    EXPECT_EQ(heights.size(), 2u) << "it rises and sinks";
    ASSERT_TRUE(runToMarker(h, "ready_weaker 30", 60));
    // It must have left the mower, and its height is now that of the ground, -34, and no longer a
    // height on the mower.
    EXPECT_EQ(dog->parent(), nullptr) << "put down on the ground";
    EXPECT_EQ(dog->position().y, -34);
}

// ---- the forms -------------------------------------------------------------------------------

struct Skeleton {
    Form form;
    std::string name;
    std::vector<ExpectedEvent> events;  // in this order
};

class Hour13Forms : public Hour13, public ::testing::WithParamInterface<Skeleton> {};

TEST_P(Hour13Forms, RunLeadsThroughTheReadyingIntoEndlessLegs) {
    const Skeleton& s = GetParam();
    load(s.form);
    h.world.sendMessage(h.object("_13"), "run");
    const std::string cutting = s.form == Form::Weak ? "cutting_weaker" : "cutting";
    ASSERT_TRUE(runToMarker(h, cutting + " a left", 400, 0));
    // A second "a left" means that the leg to the right has been finished and the round has begun
    // again.
    ASSERT_TRUE(runToMarker(h, cutting + " a left", 400)) << "the legs go on";
    EXPECT_TRUE(h.expectOrdered(s.events));
}

// Puts the routine's name before each step: steps("ready", {"0", "3"}) gives "ready 0" and "ready
// 3".
std::vector<ExpectedEvent> steps(const std::string& routine, std::vector<std::string> names) {
    std::vector<ExpectedEvent> out;
    for (const auto& n : names) out.push_back({"step", "_13", routine + " " + n});
    return out;
}

// Joins the pieces into one list. Their order is kept, as that is what the test checks.
std::vector<ExpectedEvent> join(std::vector<std::vector<ExpectedEvent>> parts) {
    std::vector<ExpectedEvent> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The return leg has the same steps in all forms, so it is written once; steps() adds the
// routine's name.
const std::vector<std::string> kSecondLeg = {"a right", "g right", "i right", "q right", "t right"};

// State names in quotes must match whole: "risein" without them would also be found in
// risein_close and risein_robot. On the way out the mower uses its _close states, and from the
// first leg on the open ones. The robot's states carry _robot after that, so his list tells apart
// who is riding.
INSTANTIATE_TEST_SUITE_P(
    Forms, Hour13Forms,
    ::testing::Values(
        Skeleton{Form::Normal, "Normal",
                 join({steps("ready", {"0", "3", "5"}),
                       {{"animation", "mower", "risein_close"}},
                       steps("ready", {"7"}),
                       {{"drive", "mower", "walk_close"}, {"arrive", "mower", "-680"}},
                       steps("ready", {"8", "9", "15", "16"}), steps("cutting", {"a left"}),
                       {{"animation", "mower", "\"risein\""}},
                       steps("cutting", {"g left"}),
                       {{"drive", "mower", "-1150"}, {"sound", "music", "am"}},
                       steps("cutting", {"i left"}),
                       {{"step", "_13", "turnKusaSetup 1"}, {"animation", "mower", "\"getoff\""}},
                       steps("cutting", {"p left"}),
                       {{"animation", "mower", "turn_1"}},
                       steps("cutting", {"q left"}),
                       {{"animation", "mower", "turn_2"}},
                       steps("cutting", {"t left"}), steps("cutting", kSecondLeg)})},
        Skeleton{Form::Weak, "Weak",
                 join({steps("ready_weaker", {"0", "6", "7"}),
                       {{"arrive", "mower", "\"x\":0"}},
                       steps("ready_weaker", {"14"}),
                       {{"hold", "father", "dog"}, {"parent", "dog", "mower"}},
                       steps("ready_weaker", {"19", "24", "30"}),
                       {{"routine_start", "_13", "dogSleepHuse"}},
                       steps("cutting_weaker", {"a left", "g left", "i left", "p left", "q left", "t left"}),
                       steps("cutting_weaker", kSecondLeg)})},
        Skeleton{Form::Robot, "Robot",
                 join({steps("ready", {"0", "5"}),
                       {{"animation", "mower", "risein_close_robot"}, {"drive", "mower", "walk_close_robot"}},
                       steps("ready", {"8"}),
                       {{"animation", "mower", "getoff_close_robot"}},
                       steps("ready", {"16"}), steps("cutting", {"a left"}),
                       {{"animation", "mower", "risein_robot"}},
                       steps("cutting", {"g left"}),
                       {{"drive", "mower", "\"walk_robot\""}},
                       steps("cutting", {"h left"}),
                       {{"animation", "mower", "idle_robot"}},
                       steps("cutting", {"i left"}),
                       {{"animation", "mower", "getoff_robot"}},
                       steps("cutting", {"t left"}), steps("cutting", kSecondLeg)})}),
    [](const auto& info) { return info.param.name; });

// The first leg's end, reached by "run" and by "loop", must look the same.
TEST_F(Hour13, RunAndLoopAgreeAtTheEndOfTheFirstLeg) {
    // The places, the looks and the standing blades at the end of a leg, as values that outlast
    // the farm they were read from.
    struct Picture {
        float carX, carFacing, manX, manScale, dogX, dogFacing;
        std::string carState, music;
        int group;
        std::vector<bool> alive;
    };
    auto picture = [&] {
        Picture p{mower()->position().x, mower()->localScale().x, h.object("father")->position().x,
                  h.object("father")->localScale().y, h.object("dog")->position().x,
                  h.object("dog")->localScale().x, mowerAni()->currentState(),
                  h.component<engine::AudioSource>("music")->clip(), scene->groupNumber(), {}};
        // All rows one after the other, 603 flags. At this point the first 201 are false, for row
        // 0 has just been cut, and the others are true.
        for (int g = 0; g < 3; ++g)
            for (const auto& b : row(g)) p.alive.push_back(b.alive);
        return p;
    };
    load();
    h.world.sendMessage(h.object("_13"), "run");
    ASSERT_TRUE(runToMarker(h, "cutting h left", 400, 0));
    const Picture fromRun = picture();

    load();
    // The wait below takes the first marker in the list, so the one left by "run" must not be
    // there any more.
    h.clearEvents();
    h.world.sendMessage(h.object("_13"), "loop");
    ASSERT_TRUE(runToMarker(h, "cutting h left", 400, 0));
    const Picture fromLoop = picture();
    EXPECT_EQ(fromLoop.carX, fromRun.carX);
    EXPECT_EQ(fromLoop.carFacing, fromRun.carFacing);
    EXPECT_EQ(fromLoop.carState, fromRun.carState);
    EXPECT_EQ(fromLoop.manX, fromRun.manX);
    // Both are compared with 0 as well as with each other; two men standing beside the mower would
    // also have been equal.
    EXPECT_EQ(fromLoop.manScale, 0) << "riding";
    EXPECT_EQ(fromRun.manScale, 0);
    EXPECT_EQ(fromLoop.dogX, fromRun.dogX);
    EXPECT_EQ(fromLoop.dogFacing, fromRun.dogFacing);
    EXPECT_EQ(fromLoop.music, fromRun.music);
    EXPECT_EQ(fromLoop.group, fromRun.group);
    EXPECT_EQ(fromLoop.alive, fromRun.alive);
}

struct Sweep {
    Form form;
    std::string message, name;
};

class Hour13Sweep : public Hour13, public ::testing::WithParamInterface<Sweep> {};

TEST_P(Hour13Sweep, AResetAfterEachStepPutsTheFarmBack) {
    const Form form = GetParam().form;
    load(form);
    const int markers = h.checkResetAfterEachStep(
        {.objectPath = "_13", .message = GetParam().message, .maxSeconds = 300, .maxSteps = 80,
         .prepare =
             [form](SceneHarness& bench) { bench.component<core::mainScript>("main")->over2030 = form == Form::Robot; },
         .afterReset = [](SceneHarness& bench, const std::string& at) {
             size_t blades = 0;
             for (const auto& o : bench.world.objects()) blades += o->name == "kusa_naga(Clone)" && !o->destroyed();
             EXPECT_EQ(blades, 0u) << at;
             GameObject* m = bench.object("mower");
             EXPECT_EQ(m->position().x, 282) << at;
             EXPECT_EQ(m->position().y, -34) << at;
             EXPECT_EQ(m->localScale().x, 1) << at;
             EXPECT_EQ(m->getComponent<engine::SpriteAnimator>()->currentState(), "idle_empty") << at;
             EXPECT_FALSE(m->getComponent<engine::BoxCollider2D>()->enabled()) << at;
             GameObject* dog = bench.object("dog");
             EXPECT_EQ(dog->parent(), nullptr) << at;
             EXPECT_EQ(dog->localScale().y, 1) << at;
             EXPECT_EQ(bench.object("father")->localScale().y, 1) << at << ": the man is shown again";
             EXPECT_TRUE(bench.object("bouSet")->activeSelf()) << at;
         }});
    // 80 is the limit given above, so each form must reach it within its time; a play that stopped
    // early would give fewer.
    EXPECT_EQ(markers, 80) << "the readying and a whole pass of both legs";
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour13Sweep,
                         ::testing::Values(Sweep{Form::Normal, "run", "Normal"}, Sweep{Form::Weak, "run", "Weak"},
                                           Sweep{Form::Robot, "run", "Robot"}, Sweep{Form::Normal, "loop", "Loop"},
                                           Sweep{Form::Weak, "loop", "WeakLoop"},
                                           Sweep{Form::Normal, "carryEvent", "Carry"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Hour13, AResetDuringTheDeliveryHidesItAndDestroysNothing) {
    load();
    h.world.sendMessage(h.object("_13"), "carryEvent");
    h.run(5);
    // These make sure the delivery is under way, for otherwise the reset would have nothing to
    // hide.
    ASSERT_TRUE(scene->isCarry);
    ASSERT_TRUE(h.object("timeZone/delivery")->activeSelf());
    // Compared as a difference, so objects destroyed earlier do not matter. The delivery is reused
    // and has to be hidden, not removed.
    const size_t destroysBefore = h.countEvents("destroy", "");
    h.world.sendMessage(h.object("_13"), "reset");
    h.run(1);
    EXPECT_FALSE(scene->isCarry);
    EXPECT_FALSE(h.object("timeZone/delivery")->activeSelf());
    EXPECT_FALSE(h.object("drone")->activeSelf());
    EXPECT_EQ(h.countEvents("destroy", ""), destroysBefore);
    EXPECT_EQ(bladesInWorld(), 0u) << "no row was built yet";
}

// ---- the data it reads -------------------------------------------------------------------

TEST_F(Hour13, ShortListsAreSaidAtLoadAndTheMissingPicturesSkipped) {
    h.expectError("kusaNagaSprites");
    h.expectError("kusaCurves");
    h.expectError("no hand point");
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    // Two thirds of the pictures and 4 curves of 10. Variants 0 to 2 are complete, variant 3 has
    // only entries 18 and 19, and variant 4 has none.
    ASSERT_TRUE(h.loadJson(mowingFarm(false, false, 20, 4)));
    size_t said = 0;
    for (const auto& e : h.errors()) said += e.find("holds") != std::string::npos;
    EXPECT_EQ(said, 2u) << "one line for each short list";
    h.object("_13")->setActive(true);
    // Set by hand, because load() would build the farm with full lists.
    scene = h.component<_13>("_13");
    h.world.sendMessage(h.object("_13"), "loop");
    h.run(12);  // sways through every frame and curve it can reach
    size_t skipped = 0;
    for (const auto& e : h.errors()) skipped += e.find("has no entry") != std::string::npos;
    // Many blades lack a picture at many frames, yet the log gets a single line.
    EXPECT_EQ(skipped, 1u) << "said once";
    for (const auto& b : row(0)) {
        if (b.sprite.rfind("blade ", 0) != 0) continue;  // its entry is missing: not read
        const int entry = std::stoi(b.sprite.substr(6));
        EXPECT_LT(entry, 20) << "no entry read past the list";
        // Blade 13 belongs to variant 13 / 6 = 2. A blade that showed a neighbour's picture in
        // place of its missing one would fail here.
        EXPECT_EQ(entry / 6, b.num) << "its own variant's sway";
    }
}

// A mower player that lacks what the hour reads: each miss is one line at load, naming the field.
struct MowerData {
    const char* name;
    const char* states;  // the player's states
    const char* said;    // in one logged line
};

class Hour13MowerData : public Hour13, public ::testing::WithParamInterface<MowerData> {};

TEST_P(Hour13MowerData, IsSaidAtLoadByItsField) {
    // Given a name of its own, as "mower" is already taken by SetUp; the farm text is then changed
    // to refer to it.
    ASSERT_TRUE(h.world.services().animations->loadText(
        std::string(R"({"controllers": {"testMower": {"states": )") + GetParam().states + "}}}", "test mower"));
    // All the messages that either case may cause are announced. The count below then looks for
    // the one the case is about.
    for (const char* said : {"names the state", "the mower's states", "a name without a number", "no hand point"})
        h.expectError(said);
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    std::string farm = mowingFarm();
    // Must be written as dump() writes it, without a space after the colon. If it were not found,
    // replace would throw.
    const std::string player = R"("controller":"mower")";
    farm.replace(farm.find(player), player.size(), R"("controller":"testMower")");
    ASSERT_TRUE(h.loadJson(farm));
    size_t said = 0;
    for (const auto& e : h.errors()) said += e.find(GetParam().said) != std::string::npos;
    EXPECT_EQ(said, 1u);
}

// The first case lacks most states, and one field is picked out for the check. The second has a
// picture whose name holds no number, which the riding dog could not read.
INSTANTIATE_TEST_SUITE_P(
    Cases, Hour13MowerData,
    ::testing::Values(MowerData{"AMissingState",
                                R"({"Default": {"frames": [["mower 1", 1]]}, "idle": {"frames": [["mower 1", 1]]}})",
                                "carIdleClose names the state \"idle_close\""},
                      MowerData{"APictureWithoutANumber",
                                R"({"Default": {"frames": [["mower 1", 1], ["harness_pixel", 1]]}})",
                                "shows \"harness_pixel\""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the shipped farm ----------------------------------------------------------------------

TEST(Hour13Shipped, AtOneAfterANoonChangeTheHourRunsAndMowsWithoutAnError) {
    core::ShippedFarm farm("hour13-shipped", engine::DateTime::make(2027, 1, 4, 13, 0, 0),
                           [](engine::SaveStore& store) {
                               store.setInt("FIRST_INFOMATION_COUNT", 3);
                               // A change of hour at 12:05 on the same day is already recorded, so
                               // 13:00 is not the day's first noon hour and the delivery does not
                               // play.
                               store.setDateTime("TIME_ZONE_CHANGE_TIME", engine::DateTime::make(2027, 1, 4, 12, 5, 0));
                           });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.platform->renderer->setDrawing(false);
    // After 10 s the mower must still be near its post at 282, which tells the two ways of
    // starting apart.
    farm.frames(60 * 10);
    engine::GameObject* m = farm.world.find("mower");
    ASSERT_TRUE(m);
    EXPECT_GT(m->position().x, 100) << "\"run\" harnesses the horse in the yard; \"loop\" would be out mowing";
    farm.frames(60 * 140);
    engine::GameObject* hour = farm.world.find("_13");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    auto* scene = hour->getComponent<_13>();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->isCarry) << "a later noon hour of the day: no delivery";
    EXPECT_EQ(scene->kusaList.size(), size_t(3 * kBlades));
    EXPECT_TRUE(m->getComponent<engine::BoxCollider2D>()->enabled());
    // 150 s in, the mower is past -700, where the last blade of a right-facing row stands, so it
    // has reached the grass.
    EXPECT_LT(m->position().x, -700) << "out mowing";
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
