// Hour 8, the dung: the skeleton of each form, where the man digs from the heap,
// spreads and digs the field under the two random extremes, the flies joining
// the cart and fading with the loads, their flight again in a second hour, and
// a reset at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/scene/actors.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "hours/morning/hour_8.hpp"
#include "tests/hours/milking_fixture.hpp"
#include "tests/support/scene_harness.hpp"
#include "tests/support/shipped_farm.hpp"

namespace hours {
namespace {

using core::RandomPolicy;
using core::SceneHarness;

// State lengths scaled by `scale` (the walks keep theirs).
core::HarnessOptions options(double scale = 1) {
    // Starts from the milking hours' options and adds to them, so the states set there stay unless
    // one below has the same name.
    core::HarnessOptions o = milkingOptions();
    for (auto [state, length] : std::map<std::string, double>{
             {"walk_scop", 0.6}, {"idle_scop", 1}, {"scop_get_low", 1.45}, {"scop_get_middle", 1.8},
             {"scop_put", 1.45}, {"scop_scatter", 0.6}, {"scop_dig", 1.2}})
        o.animations["father"][state] = length;
    o.animations["cart"] = {{"idle", 1}, {"idle_empty", 1}, {"walk", 0.8}, {"walk_back", 0.8}};
    // Has to come after the lengths above are filled in, and it also scales those taken over from
    // the milking options. With scale 0.3, scop_put goes from 1.45 to 0.435 while walk_scop stays
    // 0.6.
    for (auto& [controller, states] : o.animations)
        for (auto& [state, length] : states)
            if (state.rfind("walk", 0) != 0) length *= scale;
    // Clip lengths are set after the scaling and do not follow it: at scale 0.3 a shovel sound
    // still lasts 0.6 seconds.
    for (const char* clip : {"scop_get", "scop_put", "hun_get", "hun_put", "hun_get_car", "hun_scatter_0",
                             "hun_scatter_1", "scop_dig_heavy_0", "scop_dig_heavy_1", "scop_dig_lite_0",
                             "scop_dig_lite_1", "scop_dig_lite_2"})
        o.clips["se/" + std::string(clip)] = 0.6;
    o.clips["se/car_run"] = o.clips["se/car_carry"] = 100;
    for (int i = 0; i < 7; ++i) o.clips["se/uma_asi_" + std::to_string(i)] = 0.3;
    return o;
}

// The milking hours' barn (the actors, the doors, the flock) and this hour's own:
// the cart with its loads, the flies, and the shovel, the loose load and the
// pictures under one home.
std::string farm(bool weak, int loads = 12) {
    // Four strings grow side by side: the objects for the scene and the quoted ids for the hour's
    // fields. Both come from one loop index, so the order in haes and huns matches the numbers in
    // the names, which the tests rely on.
    std::string loadObjects, loadIds, flies, flyIds;
    for (int i = 0; i < 6; ++i) {
        const std::string f = "hae" + std::to_string(i);
        // The comma goes before every entry but the first, which keeps the JSON list valid for any
        // number of entries.
        flies += std::string(i ? "," : "") + R"({"id": ")" + f + R"(", "name": ")" + f +
                 R"(", "transform": {"position": [-150, 190]}, "components": [
            {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
            {"type": "haeScript", "fields": {"centerDiff": [-150, 190]}}]})";
        flyIds += std::string(i ? "," : "") + "\"" + f + "\"";
    }
    // Loads lie 3 apart along the cart, from -34 for load 0 to -1 for load 11, and start hidden.
    // Fewer than 12 gives a shorter list, not a list with a gap.
    for (int i = 0; i < loads; ++i) {
        const std::string id = "hun" + std::to_string(i);
        loadObjects += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "name": ")" + id +
                       R"(", "active": false, "transform": {"position": [)" + std::to_string(-34 + 3 * i) +
                       R"(, 12]}, "components": [{"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}}]})";
        loadIds += std::string(i ? "," : "") + "\"" + id + "\"";
    }
    return milkingFarm(weak, R"(
  {"id": "cart", "name": "cart", "transform": {"position": [208, -34]}, "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": -30}},
     {"type": "spriteAnimator", "fields": {"controller": "cart", "startState": "idle_empty"}}],
   "children": [)" + loadObjects + R"(]},
  {"id": "haeGroup", "name": "haeGroup", "children": [)" + flies + R"(]},
  {"id": "dungProps", "name": "dungProps", "children": [
     {"id": "scop", "name": "scop", "active": false, "transform": {"position": [-100, 186]}, "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel", "sortingOrder": 3}}]},
     {"id": "scopSleep", "name": "scopSleep", "transform": {"position": [-100, 182]}},
     {"id": "hun", "name": "hun", "active": false, "transform": {"position": [-100, 182]}, "components": [
        {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}}]},
     {"id": "doorPoint", "name": "doorPoint", "active": false},
     {"id": "bouSet", "name": "bouSet"}]},
  {"id": "_8", "name": "_8", "active": false, "components": [{"type": "_8", "fields": {
     "car": "cart", "carAni": "cart", "bouSet": "bouSet", "doorOpen": "doorOpen", "doorClose": "doorClose",
     "doorFarm": "doorFarm", "scop": "scop", "scopSleep": "scopSleep", "hun": "hun", "huns": [)" +
                                  loadIds + R"(], "doorPoint": "doorPoint", "haes": [)" + flyIds + R"(],
     "niwaGroup": "flock", "parent": "dungProps", "parentReturnObjects": ["scop", "hun"],
     "resetActiveFalseObjects": ["scop", "hun", "doorPoint", "doorFarm", "flock"],
     "resetActiveTrueObjects": ["scopSleep"]}}]})");
}

// A plain struct, not a fixture, so that a test can pick its own policy, scale and load count, and
// build two benches one after the other.
struct Hour8Bench {
    SceneHarness h;
    _8* scene = nullptr;
    // The checks here are EXPECT because a fatal ASSERT returns from its function and cannot be
    // used in a constructor. Each test therefore asserts b.scene before going on.
    Hour8Bench(bool weak, RandomPolicy policy = RandomPolicy::Seeded, double scale = 1, int loads = 12)
        : h(options(scale)) {
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        // A short load list is expected to be complained about, so this is announced before the
        // scene loads. With the usual 12 an error about huns stays unexpected.
        if (loads != 12) h.expectError("huns");
        EXPECT_TRUE(h.loadJson(farm(weak, loads)));
        h.useRandom(policy, 8);
        h.object("_8")->setActive(true);
        scene = h.component<_8>("_8");
    }
    engine::GameObject* man() const { return h.object("father"); }
    // Wherever it hangs now (over the heap, on the cart, at home), shown or not.
    engine::GameObject* fly(int i) const {
        // Goes through the hour's own list because a path would break as soon as the fly changes
        // parent. No scene, an index out of range or an empty entry gives null.
        haeScript* f = scene && size_t(i) < scene->haes.size() ? scene->haes[size_t(i)].get() : nullptr;
        return f ? &f->gameObject() : nullptr;
    }
    float alpha(int i) const {
        // A missing fly or renderer gives -1, outside the range of an alpha, so it cannot pass for
        // a faded or a full one.
        auto* r = fly(i) ? fly(i)->getComponent<engine::SpriteRenderer>() : nullptr;
        return r ? r->color.a : -1;
    }
    bool runToMarker(const std::string& marker, double maxSeconds) { return hours::runToMarker(h, marker, maxSeconds); }
    std::vector<std::string> clips(const std::string& prefix) const { return soundClips(h, prefix); }
    // Where the man stands (x, facing) each time a marker starting with `prefix` comes, until `until`.
    std::vector<std::pair<float, int>> placesAt(const std::string& prefix, const std::string& until, double maxSeconds,
                                                int untilNth = 1) {
        // The predicate is asked again and again during the run, and seen keeps its place in the
        // log, so an event is handled once. The man's place is read when the event is noticed, not
        // stored with it. Markers already in the log at the call would get his present place, so
        // call this before the wanted ones come.
        std::vector<std::pair<float, int>> out;
        size_t seen = 0;
        h.runUntil(
            [&] {
                const auto& all = h.events();
                for (; seen < all.size(); ++seen) {
                    if (all[seen].kind != "step") continue;
                    const std::string m = all[seen].details.value("marker", "");
                    // The end marker is tested before the prefix, so the one that stops the run is
                    // not recorded even if it fits. Earlier occurrences only count untilNth down
                    // and are then treated like any other marker.
                    if (m == until && --untilNth == 0) return true;
                    if (m.rfind(prefix, 0) == 0)
                        out.push_back({man()->position().x, man()->localScale().x > 0 ? 1 : -1});
                }
                return false;
            },
            maxSeconds);
        return out;
    }
};

std::string formName(bool weak, const char* routine) { return std::string(routine) + (weak ? "_weaker" : ""); }

struct Hour8 : ::testing::TestWithParam<bool> {};

TEST_P(Hour8, TheOpeningLoadsTheCartDrivesOutSpreadsAndDigs) {
    const bool weak = GetParam();
    Hour8Bench b(weak);
    ASSERT_TRUE(b.scene);
    b.h.world.sendMessage(b.h.object("_8"), "run");
    // One step is enough: the flies, the doors and bouSet have to be in place at once, before the
    // cart has gone anywhere.
    b.h.run(SceneHarness::kStep);
    for (int i = 0; i < 6; ++i) {
        engine::GameObject* f = b.fly(i);
        ASSERT_TRUE(f);
        // Over the heap the flies hang at the root of the scene, no longer under haeGroup. Their
        // centres are 17 apart, from -195 for fly 0 to -110 for fly 5.
        EXPECT_EQ(f->parent(), nullptr) << i;
        EXPECT_FLOAT_EQ(f->getComponent<haeScript>()->centerDiff.x, -195 + 17 * i) << i;
        EXPECT_FLOAT_EQ(f->getComponent<haeScript>()->centerDiff.y, 195) << i;
    }
    EXPECT_FALSE(b.h.object("dungProps/bouSet")->activeSelf());
    EXPECT_TRUE(b.h.object("doorOpen")->activeSelf() && !b.h.object("doorClose")->activeSelf());

    const std::string dig = formName(weak, "hatakeShake");
    ASSERT_TRUE(b.runToMarker(formName(weak, "huntori") + " 8 load 11", 400));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(b.fly(i)->parent(), b.h.object("cart")) << "fly " << i << " rides on the cart";
        // On the cart all six share one centre at -16, where over the heap each had its own.
        EXPECT_FLOAT_EQ(b.fly(i)->getComponent<haeScript>()->centerDiff.x, -16) << i;
    }
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(b.h.object("cart/hun" + std::to_string(i))->activeSelf()) << i;
    ASSERT_TRUE(b.runToMarker(dig + " dig at 946", 600)) << "the opening never reaches the digging";

    const std::string ready = formName(weak, "ready"), load = formName(weak, "huntori"),
                      out = formName(weak, "gotoHatake"), spread = formName(weak, "hunScatter");
    // The cart's stops give the frame: -66 at the heap, then 31, 904 and 1046 on the way to the
    // field. The music falls between 31 and 904, and scatter clip 1 is heard before clip 0.
    EXPECT_TRUE(b.h.expectOrdered({
        {"step", "_8", ready + " 1"},
        {"drive", "cart", "-66"},
        {"arrive", "cart", "-66"},
        {"hold", "father", "scop"},
        {"step", "_8", load + " 1 load 0"},
        {"hold", "father", "hun"},
        {"sound", "", "se/hun_put"},
        {"step", "_8", load + " 8 load 11"},
        {"step", "_8", out + " 1"},
        {"arrive", "cart", "31"},
        {"sound", "", "bgm/am"},
        {"arrive", "cart", "904"},
        {"arrive", "cart", "1046"},
        {"step", "_8", spread + " 1"},
        {"sound", "", "se/hun_get_car"},
        {"sound", "", "se/hun_scatter_1"},
        {"sound", "", "se/hun_scatter_0"},
        {"step", "_8", dig + " walk at 946"},
    }));
    EXPECT_EQ(b.h.countEvents("sound", "", "bgm/am"), 1u);
    // The prefix also fits se/hun_get_car, so both kinds land in one list and are told apart by
    // exact name: twelve taken from the heap and twelve off the cart.
    const auto taken = b.clips("se/hun_get");
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "se/hun_get"), 12) << "from the heap";
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "se/hun_get_car"), 12) << "off the cart";
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(b.h.object("cart/hun" + std::to_string(i))->activeSelf()) << i;
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(b.fly(i)->activeSelf()) << "fly " << i << " gone with its load";
    // Found by its path under the cart, so the shovel really has changed parent from dungProps.
    EXPECT_TRUE(b.h.object("cart/scop")) << "the shovel lies in the cart";
}

// A fly fades with each even load taken off, from fly 5 with load 10 down to fly 0 with load 0.
TEST_P(Hour8, TheFliesFadeOneByOneWithTheEvenLoads) {
    const bool weak = GetParam();
    Hour8Bench b(weak, RandomPolicy::Seeded, 0.3);
    ASSERT_TRUE(b.scene);
    b.h.world.sendMessage(b.h.object("_8"), "run");
    const std::string spread = formName(weak, "hunScatter");
    // Loads come off from the highest number down, and halving the even ones gives the fly: load
    // 10 is fly 5, load 4 is fly 2. Odd loads have no fly and are passed over.
    for (int load = 10; load >= 0; load -= 2) {
        const int fly = load / 2;
        ASSERT_TRUE(b.runToMarker(spread + " 5.3 load " + std::to_string(load), 900)) << load;
        // A second after step 5.3 the fade is about half way, although the state lengths are cut
        // to 0.3.
        b.h.run(1);
        EXPECT_NEAR(b.alpha(fly), 0.5, 0.05) << "fly " << fly << " half faded";
        // Fly 0 is the last and has no next one. Asking for fly -1 would give an alpha of -1 and
        // fail.
        if (fly > 0) {
            EXPECT_FLOAT_EQ(b.alpha(fly - 1), 1) << "the next waits for its own load";
        }
        ASSERT_TRUE(b.runToMarker(spread + " 5.5 load " + std::to_string(load), 10)) << load;
        EXPECT_FALSE(b.fly(fly)->activeSelf()) << fly;
        if (fly > 0) {
            EXPECT_TRUE(b.fly(fly - 1)->activeSelf()) << fly - 1;
        }
    }
}

// The fault mended: a second hour 8 in one load of the scene shows its flies, flying.
TEST_P(Hour8, ASecondRunShowsSixFliesAtFullAlphaFlying) {
    const bool weak = GetParam();
    Hour8Bench b(weak, RandomPolicy::Seeded, 0.3);
    ASSERT_TRUE(b.scene);
    b.h.world.sendMessage(b.h.object("_8"), "run");
    // Runs to the digging so that every fly has faded and been hidden, the state the second run
    // has to undo.
    ASSERT_TRUE(b.runToMarker(formName(weak, "hatakeShake") + " dig at 946", 900));
    b.h.world.sendMessage(b.h.object("_8"), "reset");
    b.h.run(1);
    // Switched off and on within the same loaded scene, so the flies keep whatever the first run
    // left in them. A fresh load would hide that.
    b.h.object("_8")->setActive(false);
    b.h.object("_8")->setActive(true);
    b.h.world.sendMessage(b.h.object("_8"), "run");
    b.h.run(SceneHarness::kStep);
    std::vector<engine::Vec3> at;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(b.fly(i)->activeInHierarchy()) << i;
        EXPECT_FLOAT_EQ(b.alpha(i), 1) << i;
        at.push_back(b.fly(i)->position());
    }
    b.h.run(2);
    for (int i = 0; i < 6; ++i) {
        const engine::Vec3 p = b.fly(i)->position();
        // A change in either direction counts, since a circling fly can come back to the same x or
        // the same y.
        EXPECT_TRUE(p.x != at[size_t(i)].x || p.y != at[size_t(i)].y) << "fly " << i << " stands still";
        // The allowance of 8 is under half the 17 between centres, so a fly circling its
        // neighbour's centre fails.
        EXPECT_NEAR(p.x, -195 + 17 * i, 8) << "fly " << i << " circles its new centre";
        EXPECT_NEAR(p.y, 195, 8) << i;
    }
}

TEST_P(Hour8, AResetAfterEachStepOfTheOpeningPutsTheHourBack) {
    // Uses a bare harness and leaves the hour inactive: the reset check is given the object's path
    // and the message instead.
    SceneHarness h(options(0.2));
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(farm(GetParam())));
    // Every step of the opening, to the first walk of the digging (the next test has those).
    const int opening = GetParam() ? 214 : 213;
    // The weak form has one step more. The count is also the cut-off, so a step added to the
    // opening or taken out has to be matched in these numbers, or the cut no longer falls at the
    // first walk of the digging.
    const int steps = h.checkResetAfterEachStep(
        {.objectPath = "_8", .message = "run", .maxSeconds = 900, .maxSteps = opening,
         .afterReset = [](SceneHarness& s, const std::string& at) {
             engine::GameObject* cart = s.object("cart");
             // The place after a reset is 249, not the 208 written in the scene.
             EXPECT_FLOAT_EQ(cart->position().x, 249) << at;
             EXPECT_FLOAT_EQ(cart->position().y, -34) << at;
             for (int i = 0; i < 12; ++i) EXPECT_FALSE(s.object("cart/hun" + std::to_string(i))->activeSelf()) << at;
             EXPECT_TRUE(s.object("dungProps/bouSet")->activeSelf()) << at;
             // During the hour the flies hang at the root or on the cart, so finding the first and
             // the last under haeGroup shows they were given back.
             EXPECT_TRUE(s.object("haeGroup/hae0") && s.object("haeGroup/hae5")) << at << ": the flies home";
         }});
    EXPECT_EQ(steps, opening);
}

// The loop message goes straight to the digging without the opening. The number of digs at a stop
// is random, so the test asks for at least 20 steps and no exact count.
TEST_P(Hour8, AResetAfterEachStepOfTheDiggingPutsTheHourBack) {
    SceneHarness h(options(0.5));
    h.store->setInt("FIRST_INFOMATION_COUNT", 3);
    ASSERT_TRUE(h.loadJson(farm(GetParam())));
    EXPECT_GE(h.checkResetAfterEachStep({.objectPath = "_8", .message = "loop", .maxSeconds = 60, .maxSteps = 30}),
              20);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour8, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Weak") : std::string("Normal"); });

// The two random extremes: where the man digs from the heap and spreads, how many
// digs a stop gets and which clips they play.
struct Extreme {
    RandomPolicy policy;
    float heapX, laterSpreadX;
    int digs;
    std::vector<std::string> digClips;  // the first stop's
};

// GoogleTest finds this by the argument's namespace and uses it to name the case in a failure
// message; without it the struct would be printed as raw bytes.
void PrintTo(const Extreme& e, std::ostream* os) { *os << (e.policy == RandomPolicy::Lowest ? "lowest" : "highest"); }

struct Hour8Random : ::testing::TestWithParam<Extreme> {};

TEST_P(Hour8Random, HeapSpreadAndDigs) {
    const Extreme e = GetParam();
    {
        // The first bench is scoped to this block and shortened to 0.3, as the opening is long.
        // The second, at full length, starts at the digging.
        Hour8Bench b(false, e.policy, 0.3);
        ASSERT_TRUE(b.scene);
        b.h.world.sendMessage(b.h.object("_8"), "run");
        // Stops as load 2 begins, so it holds loads 0 and 1. The space after the 2 keeps a step
        // such as 20 from fitting the prefix.
        const auto heap = b.placesAt("huntori 2 ", "huntori 2 load 2", 200);
        ASSERT_EQ(heap.size(), 2u);
        for (const auto& [x, facing] : heap) EXPECT_FLOAT_EQ(x, e.heapX);
        // Unloading starts at load 11, so these three are loads 11, 10 and 9. The first is spread
        // at 980 under either policy; the other two go to the policy's own place.
        const auto spread = b.placesAt("hunScatter 5.6 ", "hunScatter 5.6 load 8", 900);
        ASSERT_EQ(spread.size(), 3u);
        EXPECT_FLOAT_EQ(spread[0].first, 980) << "the first load goes to the same place";
        EXPECT_FLOAT_EQ(spread[1].first, e.laterSpreadX);
        EXPECT_FLOAT_EQ(spread[2].first, e.laterSpreadX);
    }
    Hour8Bench b(false, e.policy, 1);
    ASSERT_TRUE(b.scene);
    b.h.world.sendMessage(b.h.object("_8"), "loop");
    // Ends when the man walks on to 961, the next stop 15 further, so one entry is one dig at 946.
    const auto digs = b.placesAt("hatakeShake dig at 946", "hatakeShake walk at 961", 60);
    EXPECT_EQ(int(digs.size()), e.digs);
    EXPECT_EQ(b.clips("se/scop_dig_"), e.digClips);
}

// The order matters, because the names below are taken from the index. No clip follows itself: the
// lowest draws alternate between heavy 1 and 0, the highest go round lite 2, 1, 0 and again 2, 1.
INSTANTIATE_TEST_SUITE_P(
    Policies, Hour8Random,
    ::testing::Values(Extreme{RandomPolicy::Lowest, -190, 946, 3,
                              {"se/scop_dig_heavy_1", "se/scop_dig_heavy_0", "se/scop_dig_heavy_1"}},
                      Extreme{RandomPolicy::Highest, -80, 1060, 5,
                              {"se/scop_dig_lite_2", "se/scop_dig_lite_1", "se/scop_dig_lite_0", "se/scop_dig_lite_2",
                               "se/scop_dig_lite_1"}}),
    [](const auto& info) { return info.index ? std::string("Highest") : std::string("Lowest"); });

TEST(Hour8Digging, StopsGoRightToTheEndLeftToTheStartAndRightAgain) {
    Hour8Bench b(false, RandomPolicy::Lowest, 0.1);
    ASSERT_TRUE(b.scene);
    b.h.world.sendMessage(b.h.object("_8"), "loop");
    std::vector<std::pair<float, int>> stops;
    // The walk to 976 comes once on the first way right and again after the return, so the second
    // one ends the run. Several digs at one stop give equal entries in a row and are folded into
    // one; facing is part of the entry.
    for (const auto& p : b.placesAt("hatakeShake dig ", "hatakeShake walk at 976", 900, 2))
        if (stops.empty() || stops.back() != p) stops.push_back(p);
    std::vector<std::pair<float, int>> expected;
    // Eight stops to the right, 946 to 1051, then 1061 already facing left, only 10 further on.
    // Seven lead back, 1046 to 956, and at 946 he faces right again. These floats are whole
    // numbers, so adding 15 stays exact and the loop bounds are hit.
    for (float x = 946; x <= 1051; x += 15) expected.push_back({x, 1});
    expected.push_back({1061, -1});
    for (float x = 1046; x >= 956; x -= 15) expected.push_back({x, -1});
    expected.push_back({946, 1});
    expected.push_back({961, 1});
    EXPECT_EQ(stops, expected);
}

TEST(Hour8Checks, TooFewLoadsIsSaidOnceAndTheHourGoesOn) {
    Hour8Bench b(false, RandomPolicy::Seeded, 0.3, 11);
    ASSERT_TRUE(b.scene);
    b.h.world.sendMessage(b.h.object("_8"), "run");
    ASSERT_TRUE(b.runToMarker("hatakeShake walk at 946", 900)) << "a missing load skips its steps only";
    // The expected error is still in this list, so it can be counted. It has to appear once,
    // although the missing load matters both when the cart is filled and when it is emptied.
    const auto errors = b.h.errors();
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("huns") != std::string::npos; }),
              1);
}

// The shipped farm at eight: the real states, hand points and clips, no error.
TEST(Hour8Shipped, AtEightTheCartBacksToTheHeapWithoutAnError) {
    core::ShippedFarm farm("hour8-shipped", engine::DateTime::make(2027, 1, 3, 8, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    // Drawing is turned off before the 2400 frames below, as nothing here looks at a picture.
    farm.platform->renderer->setDrawing(false);
    farm.frames(60 * 40);
    engine::GameObject* hour = farm.world.find("_8");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    engine::GameObject* cart = farm.world.find("cart");
    ASSERT_TRUE(cart);
    // Both coordinates count: x alone would also pass for a cart at the right distance but on the
    // wrong height.
    EXPECT_FLOAT_EQ(cart->position().x, -66) << "backed up to the heap";
    EXPECT_FLOAT_EQ(cart->position().y, 182);
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
