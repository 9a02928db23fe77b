// Hour 14, tedding: where the rotor throws hay, the clumps' pace, landing and
// pool, the dog's chase, the skeleton of each form, what "loop" shares with the
// end of "run", a reset after every step of every form, a reset during the
// delivery, the load checks and the shipped farm at two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/main_script.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "hours/noon/delivery.hpp"
#include "hours/noon/hour_14.hpp"
#include "tests/hours/hour14_fixture.hpp"
#include "tests/support/shipped_farm.hpp"
#include "tests/support/tedder_checks.hpp"

namespace hours {
namespace {

using core::ExpectedEvent;
using core::RandomPolicy;
using core::SceneHarness;
using testing::hour14Farm;
using testing::hour14Options;
using testing::markerTime;
using testing::runToMarker;

// The three forms reach the hour by different routes: load() builds Weak into the farm's json,
// while Robot goes into the json and also sets over2030 on the main script. Normal is what remains
// when neither is set.
enum class Form { Normal, Weak, Robot };

// Tests call load() first and then take one of two ways in: they send "run", "loop" or
// "carryEvent" to play the hour's routines, or they call standWithRakeAt() to work the hay checker
// with the tedder standing still. The scene pointer is null until load() succeeds and is fetched
// again by each load, so pointers taken from an earlier load must not be kept.
struct Hour14 : ::testing::Test {
    SceneHarness h{hour14Options()};
    _14* scene = nullptr;
    // The defaults give a healthy farm; the load-check tests pass a bad rakeAhead or clump
    // animation instead. A failed ASSERT in here returns from load() but not from the calling
    // test.
    void load(Form form = Form::Normal, RandomPolicy policy = RandomPolicy::Seeded, float rakeAhead = 15,
              const std::string& clumps = "kusa_fry") {
        h.expectError("no hand point");  // the harness draws every state with one pixel
        h.store->setInt("FIRST_INFOMATION_COUNT", 3);
        // One test loads twice on the same harness, so the controller is added just the first
        // time.
        if (!h.platform->animations.find("tedder")) {
            ASSERT_TRUE(h.platform->animations.loadText(testing::tedderController(), "tedder"));
        }
        ASSERT_TRUE(h.loadJson(hour14Farm(form == Form::Weak, form == Form::Robot, rakeAhead, clumps)));
        h.useRandom(policy, 14);
        // The robot flag and the random policy are in place before the hour object is activated,
        // so whatever activation reads already matches the requested form.
        h.component<core::mainScript>("main")->over2030 = form == Form::Robot;
        h.object("_14")->setActive(true);
        scene = h.component<_14>("_14");
        ASSERT_TRUE(scene);
    }
    engine::GameObject* tedder() const { return h.object("tedder"); }
    // This is the world position, so it already includes the tedder's facing: with the rake 15
    // ahead, a tedder at -680 facing left has its rake at -695.
    float rake() const { return h.object("tedder/rake")->position().x; }
    // The tedder standing with its rake at x, facing right (1) or left (-1), the checker running.
    void standWithRakeAt(float x, int facing) {
        // No run or loop message is sent on this path, so the checker's car, turning point and
        // clump prefab are handed over by hand before it starts.
        scene->hay.car = scene->car;
        scene->hay.turnPosition = scene->turnPosition;
        scene->hay.kusa_fryPrefab = scene->kusa_fryPrefab;
        tedder()->setLocalScale({static_cast<float>(facing), 1, 1});
        // The 15 matches load()'s default rakeAhead, so this helper puts the rake at x just for
        // farms loaded with that default. For x = -900.5 facing left the tedder goes to -885.5,
        // and the mirrored rake comes out at -900.5 again.
        tedder()->setPosition({x - 15.f * static_cast<float>(facing), -34, 0});
        scene->kusaFlyingChecker();
    }
    size_t clumpsThrown() const { return h.countEvents("kusaFly", ""); }
    std::string tedderState() const { return tedder()->getComponent<engine::SpriteAnimator>()->currentState(); }
};

// ---- where and when hay flies

struct Rotor {
    float x;
    bool over;
};

// The field spans -1100 to -700 with both ends included; the values half a unit outside pin down
// each edge.
class Hour14Rotor : public Hour14, public ::testing::WithParamInterface<Rotor> {};

TEST_P(Hour14Rotor, HayFliesOnlyWhileTheRotorIsOverTheField) {
    load();
    standWithRakeAt(GetParam().x, -1);
    // One second is over six throwing intervals of 0.15 s, so a rotor over the field has ample
    // time to throw, and zero clumps elsewhere is a real result and not a short wait.
    h.run(1);
    EXPECT_EQ(scene->hay.isFlying, GetParam().over) << GetParam().x;
    EXPECT_EQ(clumpsThrown() > 0, GetParam().over);
}

INSTANTIATE_TEST_SUITE_P(Edges, Hour14Rotor,
                         ::testing::Values(Rotor{-1100, true}, Rotor{-700, true}, Rotor{-900, true},
                                           Rotor{-1100.5f, false}, Rotor{-699.5f, false},
                                           // where the machine stands at -680 and in the turns
                                           Rotor{-695, false}, Rotor{-1105, false}));

// Played frame by frame: a clump every 0.15 s of time over the field, the timer
// kept while the rotor is off it, the first 0.15 s after it entered.
TEST_F(Hour14, OneClumpPerFifteenHundredthsSpentOverTheField) {
    load();
    h.world.sendMessage(h.object("_14"), "loop");
    double over = 0;
    size_t thrown = 0, seen = 0;
    for (int frame = 0; frame < 60 * 80; ++frame) {
        // The rake is read before the step, because a clump thrown during the step is judged by
        // where the rotor stood when the step began.
        const float x = rake();
        const bool on = x >= -1100 && x <= -700;
        h.run(SceneHarness::kStep);
        size_t now = 0;
        // The index seen carries over between frames, so each event is looked at once and now
        // holds just the clumps of this step.
        for (; seen < h.events().size(); ++seen) now += h.events()[seen].kind == "kusaFly";
        if (now != 0) {
            ASSERT_TRUE(on) << "thrown at " << x << ", off the field";
            ASSERT_EQ(now, 1u) << "one a frame at most";
            ++thrown;
            // The n-th clump once n * 0.15 s are gathered over the field.
            EXPECT_NEAR(over, 0.15 * static_cast<double>(thrown), 1e-6) << "clump " << thrown;
        }
        // The time is added after the throw check, so at the n-th clump over holds the steps
        // before the throwing one: 0.15 for the first, 0.30 for the second. The tight tolerance
        // above also relies on 0.15 s being a whole number of steps.
        if (on) over += SceneHarness::kStep;
    }
    EXPECT_GT(over, 30) << "both legs crossed the field";
    // The small addition guards against rounding in the summed steps: a sum a hair under 0.45
    // would otherwise floor to 2 clumps where 3 are due.
    EXPECT_EQ(thrown, static_cast<size_t>(std::floor(over / 0.15 + 1e-6)));
}

// The field lands is the clump's final x: 25 units behind the rake, against the facing, rounded to
// a whole unit.
struct Throw {
    float rake;
    int facing;
    float lands;
};

class Hour14Throw : public Hour14, public ::testing::WithParamInterface<Throw> {};

TEST_P(Hour14Throw, AClumpLandsTwentyFiveBehindTheRotorOnAWholeUnit) {
    const Throw t = GetParam();
    load();
    standWithRakeAt(t.rake, t.facing);
    // The extra half step carries the run past the 0.15 s mark without reaching a second throw, so
    // the list holds exactly one clump.
    h.run(0.15 + SceneHarness::kStep / 2);
    ASSERT_EQ(scene->hay.kusaList.size(), 1u);
    engine::GameObject* clump = &scene->hay.kusaList[0]->gameObject();
    // By now the clump has covered about a third of its 25 units: from a rake at -900.5 facing
    // right it is near -908.8. The half unit of tolerance leaves room for rounding.
    EXPECT_NEAR(clump->position().x, t.rake - static_cast<float>(t.facing) * 25.f / 3.f, 0.5) << "thrown from the rotor";
    // This is long enough for the clump to come down, yet short enough that it still lies at its
    // landing spot and has not been moved to y 1000, where landed clumps wait.
    h.run(0.31);
    EXPECT_FLOAT_EQ(clump->position().x, t.lands);
    EXPECT_FLOAT_EQ(clump->position().y, -34);
}

INSTANTIATE_TEST_SUITE_P(HalvesToEven, Hour14Throw,
                         ::testing::Values(Throw{-900.5f, 1, -926}, Throw{-901.5f, 1, -926},
                                           Throw{-900.5f, -1, -876}, Throw{-850.5f, -1, -826}));

// The random policy fixes both flight time and facing, so the pool size can be stated exactly. By
// the ceil rule, 4 clumps mean a flight above 0.45 s and up to 0.6 s, and 6 mean one above 0.75 s
// and up to 0.9 s.
struct Pool {
    RandomPolicy policy;
    size_t size;   // the most clumps in the air at once: ceil(flight / 0.15)
    float side;    // the clump's scale: above 0.5 faces right
};

class Hour14Pool : public Hour14, public ::testing::WithParamInterface<Pool> {};

TEST_P(Hour14Pool, ALandedClumpIsReusedBeforeThePoolGrows) {
    load(Form::Normal, GetParam().policy);
    standWithRakeAt(-900, 1);
    h.run(20);
    // Twenty seconds allow about 133 throws. With that many thrown, a pool of 4 or 6 can come
    // about only through reuse.
    EXPECT_GT(clumpsThrown(), 120u);
    EXPECT_EQ(scene->hay.kusaList.size(), GetParam().size);
    size_t inFlight = 0;
    for (size_t i = 0; i < scene->hay.kusaList.size(); ++i) {
        // kusaCheckList runs parallel to kusaList by index, and an entry is true while its clump
        // is in the air, so adding the entries counts the clumps in flight.
        inFlight += scene->hay.kusaCheckList[i];
        engine::GameObject* c = &scene->hay.kusaList[i]->gameObject();
        EXPECT_EQ(c->localScale().x, GetParam().side);
        if (!scene->hay.kusaCheckList[i]) {
            EXPECT_EQ(c->position().y, 1000) << "a landed clump waits out of sight";
        }
    }
    // The run may stop between a landing and the next throw, so one clump of the full pool is
    // allowed to be down.
    EXPECT_GE(inFlight, GetParam().size - 1);
}

INSTANTIATE_TEST_SUITE_P(Flights, Hour14Pool,
                         ::testing::Values(Pool{RandomPolicy::Lowest, 4, -1}, Pool{RandomPolicy::Highest, 6, 1}));

// ---- the dog's chase

TEST_F(Hour14, TheChaseStopsShortOfTheRakeAndEndsOnlyShortOfItWithNoHayFlying) {
    load();
    h.world.sendMessage(h.object("_14"), "loop");
    bool chasing = false;
    int chases = 0, pauses = 0;
    // Holds the id of the current chase. Other routines end during the same frames, and the id
    // tells their endings from the chase's own.
    uint64_t chase = 0;
    for (int frame = 0; frame < 60 * 200; ++frame) {
        const size_t from = h.events().size();
        h.run(SceneHarness::kStep);
        for (size_t i = from; i < h.events().size(); ++i) {
            const auto& e = h.events()[i];
            // rfind with position 0 tests for a prefix, so names that merely begin with
            // dogKusaFollow count as well.
            if (e.kind == "routine_start" && e.details.value("name", "").rfind("dogKusaFollow", 0) == 0) {
                chase = e.details.value("id", uint64_t{0});
                chasing = true;
                ++chases;
            } else if (e.kind == "routine_end" && chasing && e.details.value("id", uint64_t{0}) == chase) {
                chasing = false;
                EXPECT_FALSE(scene->hay.isFlying) << "the chase ended while hay flew";
                const float dog = h.object("dog")->position().x;
                // A negative scale means the dog faces left and so approaches from the right,
                // which decides on which side of the rake its stop point lies.
                const bool fromRight = h.object("dog")->localScale().x < 0;
                EXPECT_TRUE(fromRight ? dog > rake() + 25 : dog < rake() - 25) << "ended at its stop point";
            }
        }
        if (chasing) {
            const float dog = h.object("dog")->position().x, limit = rake() + 25;
            // Running in a leftward leg the dog comes from the right, never closer than 25 (one frame's run).
            const bool running = h.component<engine::SpriteAnimator>("dog")->currentState() == "run";
            // The bound is checked just while dog and tedder both face left. In a rightward leg
            // the stop point is on the other side of the rake, and this limit would not apply.
            if (running && tedder()->localScale().x < 0 && h.object("dog")->localScale().x < 0) {
                EXPECT_GE(dog, limit - 1) << "passed its stop point at frame " << frame;
            }
            // This counts frames spent in "up", not separate pauses, so a single long look would
            // raise it many times; the test needs just one.
            pauses += h.component<engine::SpriteAnimator>("dog")->currentState() == "up";
        }
    }
    EXPECT_GE(chases, 2) << "one chase a leg";
    EXPECT_GT(pauses, 0) << "it caught up with the rake and looked up";
}

// ---- the forms

struct Skeleton {
    // One row holds the form to load, the message that starts it, the suffix of the test's name
    // and the step markers expected in order.
    Form form;
    std::string message, name;
    std::vector<std::string> markers;
};

class Hour14Forms : public Hour14, public ::testing::WithParamInterface<Skeleton> {};

TEST_P(Hour14Forms, EachFormLeadsIntoTheEndlessLegs) {
    const Skeleton& s = GetParam();
    load(s.form);
    h.world.sendMessage(h.object("_14"), s.message);
    // The cycle ends where the next begins: play to the last marker's last time in the list.
    const auto times = std::count(s.markers.begin(), s.markers.end(), s.markers.back());
    // The marker that closes a cycle also opens it, so times is 2 for these lists. The first pass
    // finds the opening one, and the second must go on to the next instead of finding the same one
    // again.
    for (long i = 0; i < times; ++i)
        ASSERT_TRUE(runToMarker(h, s.markers.back(), 900, i == 0 ? 0 : std::string::npos)) << s.markers.back();
    std::vector<ExpectedEvent> expected;
    for (const std::string& m : s.markers) expected.push_back({"step", "_14", m});
    EXPECT_TRUE(h.expectOrdered(expected));
    EXPECT_EQ(tedder()->position().x, -680) << "a cycle ends where it began";
    EXPECT_LT(tedder()->localScale().x, 0);
    EXPECT_EQ(h.object("father")->localScale().y, 0) << "he rides on the tedder";
    const bool weak = s.form == Form::Weak;
    // The weak dog does not chase the hay, so its form must start no follow routine at all, while
    // the other forms must start at least one.
    EXPECT_EQ(h.countEvents("routine_start", "_14", "dogKusaFollow") > 0, !weak);
    // Robot shares its marker list with Normal, so the markers cannot tell the two apart; the
    // tedder's animations do.
    if (s.form == Form::Robot) {
        EXPECT_GT(h.countEvents("animation", "tedder", "\"open_robot\""), 0u);
        EXPECT_EQ(h.countEvents("animation", "tedder", "\"idle_father\""), 0u);
    }
}

const std::vector<std::string> kLegLetters{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j",
                                           "k", "l", "m", "n", "o", "p", "q", "r", "s"};

// A normal cycle is 40 markers: the opening 0, 19 letters to the left, 19 to the right and the 0
// of the next cycle. The weak one leaves out e and p on both sides and has 36.
std::vector<std::string> cycle(const std::string& form, bool weak) {
    std::vector<std::string> out{form + " 0"};
    for (const char* side : {"left", "right"})
        for (const std::string& l : kLegLetters)
            if (!weak || (l != "e" && l != "p")) out.push_back(form + " " + l + " " + side);
    out.push_back(form + " 0");
    return out;
}

// The value last is included, so "ready" with 10 gives 11 markers, which with a normal cycle makes
// 51; the weak opening gives 29 and makes 65.
std::vector<std::string> opening(const std::string& form, int last, const std::vector<std::string>& then) {
    std::vector<std::string> out;
    for (int i = 0; i <= last; ++i) out.push_back(form + " " + std::to_string(i));
    out.insert(out.end(), then.begin(), then.end());
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Hour14Forms,
    ::testing::Values(Skeleton{Form::Normal, "run", "Normal", opening("ready", 10, cycle("turn", false))},
                      Skeleton{Form::Weak, "run", "Weak", opening("ready_weaker", 28, cycle("turn_weaker", true))},
                      Skeleton{Form::Robot, "run", "Robot", opening("ready", 10, cycle("turn", false))},
                      Skeleton{Form::Normal, "loop", "Loop", cycle("turn", false)},
                      Skeleton{Form::Weak, "loop", "WeakLoop", cycle("turn_weaker", true)}),
    [](const auto& info) { return info.param.name; });

TEST_F(Hour14, TheWeakDogRidesOnTheBobbingTedderAndSleepsAtTheFieldsEdge) {
    load(Form::Weak);
    engine::GameObject* dog = h.object("dog");  // found by path only while at the root
    h.world.sendMessage(h.object("_14"), "run");
    ASSERT_TRUE(runToMarker(h, "ready_weaker 19", 300, 0));
    h.run(3);
    ASSERT_EQ(dog->parent(), tedder()) << "riding";
    // Collects the distinct heights. The check inside the loop would also pass with a sprite that
    // never changed, so the size of 2 afterwards is what proves the movement.
    std::set<float> heights;
    for (int frame = 0; frame < 60; ++frame) {
        h.run(SceneHarness::kStep);
        const std::string sprite = tedder()->getComponent<engine::SpriteRenderer>()->spriteName;
        EXPECT_EQ(dog->localPosition().x, -12);
        EXPECT_EQ(dog->localPosition().y, sprite == "tedder 1" ? 8 : 7) << sprite;
        heights.insert(dog->localPosition().y);
    }
    EXPECT_EQ(heights.size(), 2u) << "it bobs with the tedder";
    ASSERT_TRUE(runToMarker(h, "turn_weaker a left", 300));
    EXPECT_EQ(dog->parent(), nullptr) << "on the ground again";
    EXPECT_NEAR(dog->position().x, -667, 1) << "put down where the man held it";
    EXPECT_EQ(dog->position().y, -34);
}

// "loop" enters where "run" leaves off: the tedder at -680 facing left at order 0 with
// the man aboard, the post empty, one hay field and the checker at work.
TEST_F(Hour14, LoopStartsWhereTheRunsOpeningEnds) {
    // Plain values are copied out because the second load() replaces the scene the first picture
    // was taken from.
    struct Picture {
        float carX, carFacing, manScale;
        int order;
        bool post;
        size_t fields;
    };
    auto picture = [&] {
        return Picture{tedder()->position().x, tedder()->localScale().x, h.object("father")->localScale().x,
                       tedder()->getComponent<engine::SpriteRenderer>()->sortingOrder, h.object("bouSet")->activeSelf(),
                       h.countEvents("instantiate", "hayField(Clone)")};
    };
    load();
    h.world.sendMessage(h.object("_14"), "run");
    ASSERT_TRUE(runToMarker(h, "turn 0", 300, 0));
    const Picture fromRun = picture();
    EXPECT_TRUE(scene->hay.isFlyingCheck);

    load();
    h.world.sendMessage(h.object("_14"), "loop");
    // The picture is taken with no time run after the message, so "loop" has to set up its whole
    // starting state while the message is being handled.
    const Picture fromLoop = picture();
    EXPECT_TRUE(scene->hay.isFlyingCheck);
    EXPECT_EQ(fromLoop.carX, fromRun.carX);
    EXPECT_EQ(fromLoop.carFacing, fromRun.carFacing);
    EXPECT_EQ(fromLoop.manScale, 0);
    EXPECT_EQ(fromRun.manScale, 0);
    EXPECT_EQ(fromLoop.order, fromRun.order);
    EXPECT_FALSE(fromLoop.post);
    EXPECT_FALSE(fromRun.post);
    ASSERT_TRUE(runToMarker(h, "turn b left", 120, 0));
    EXPECT_EQ(tedder()->position().x, -1150);
    EXPECT_EQ(tedderState(), "idle_father");
}

// ---- resets

struct Sweep {
    Form form;
    std::string message, name;
    // A lower bound on the steps visited, so a sweep that ended early would fail instead of
    // passing on the few resets it made. It sits a little under the expected marker count: 45
    // against 51 for the normal run, 35 against 40 for the loop.
    int atLeast;
};

class Hour14Sweep : public Hour14, public ::testing::WithParamInterface<Sweep> {};

TEST_P(Hour14Sweep, AResetAfterEachStepParksTheTedderAndClearsTheHay) {
    const Form form = GetParam().form;
    load(form);
    const int markers = h.checkResetAfterEachStep(
        {.objectPath = "_14", .message = GetParam().message, .maxSeconds = 260, .maxSteps = 120,
         .prepare = [form](SceneHarness& bench) {
             bench.component<core::mainScript>("main")->over2030 = form == Form::Robot;
         },
         .afterReset = [](SceneHarness& bench, const std::string& at) {
             engine::GameObject* car = bench.object("tedder");
             // The checks that follow are the same for each form and step, so a reset must reach
             // one common state whether the dog was riding, the man was aboard or hay was in the
             // air.
             core::testing::expectTedderParked(*car, at);
             EXPECT_TRUE(bench.object("bouSet")->activeSelf()) << at;
             EXPECT_EQ(bench.object("hayField(Clone)"), nullptr) << at;
             EXPECT_EQ(bench.object("clump(Clone)"), nullptr) << at;
             EXPECT_EQ(bench.object("dog")->parent(), nullptr) << at;
             EXPECT_EQ(bench.object("father")->localScale().y, 1) << at;
             const auto* hour = bench.component<_14>("_14");
             EXPECT_TRUE(hour->hay.kusaList.empty()) << at;
             EXPECT_FALSE(hour->hay.isFlyingCheck) << at;
             EXPECT_FALSE(hour->isDogInCar) << at;
         }});
    EXPECT_GE(markers, GetParam().atLeast);
}

INSTANTIATE_TEST_SUITE_P(Forms, Hour14Sweep,
                         ::testing::Values(Sweep{Form::Normal, "run", "Normal", 45}, Sweep{Form::Weak, "run", "Weak", 60},
                                           Sweep{Form::Robot, "run", "Robot", 45},
                                           Sweep{Form::Normal, "loop", "Loop", 35},
                                           Sweep{Form::Normal, "carryEvent", "Carry", 20}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Hour14, AResetDuringTheDeliveryHidesItAndTheNextHourClearsItsHay) {
    load();
    h.world.sendMessage(h.object("_14"), "carryEvent");
    h.run(5);
    ASSERT_TRUE(scene->isCarry);
    ASSERT_TRUE(h.object("timeZone/delivery")->activeSelf());
    // The event count is cumulative, so the number before the reset is kept and compared with the
    // number after it.
    const size_t destroyed = h.countEvents("destroy", "");
    h.world.sendMessage(h.object("_14"), "reset");
    EXPECT_FALSE(scene->isCarry);
    EXPECT_FALSE(h.object("timeZone/delivery")->activeSelf());
    EXPECT_EQ(h.countEvents("destroy", ""), destroyed) << "nothing to destroy during the delivery";
    EXPECT_EQ(tedder()->position().x, 309);

    // The hour is started again on the same scene with no load in between, so anything the
    // interrupted delivery left behind would show up here.
    h.world.sendMessage(h.object("_14"), "loop");
    ASSERT_TRUE(runToMarker(h, "turn b left", 120, 0));
    // Makes sure there are clumps to clear; without them the checks after the second reset would
    // prove nothing.
    ASSERT_FALSE(scene->hay.kusaList.empty());
    h.world.sendMessage(h.object("_14"), "reset");
    h.run(0.1);
    EXPECT_EQ(h.object("hayField(Clone)"), nullptr);
    EXPECT_EQ(h.object("clump(Clone)"), nullptr);
}

// ---- what the hour indexes, checked at load

TEST_F(Hour14, ARakeTooCloseToTheOriginIsSaidAtLoad) {
    // The expectation is registered before load() because the message is raised while the farm
    // loads.
    h.expectError("turnPosition");
    load(Form::Normal, RandomPolicy::Seeded, 5);
    EXPECT_EQ(h.errors().size(), 1u);
}

TEST_F(Hour14, AClumpWithoutItsFourStatesIsSaidOnceAndNoClumpFlies) {
    h.expectError("kusa_fryPrefab");
    load(Form::Normal, RandomPolicy::Seeded, 15, "tedder");  // a player without "0" to "3"
    EXPECT_EQ(h.errors().size(), 1u);
    h.world.sendMessage(h.object("_14"), "loop");
    // Reaching this marker shows that the tedder still drives its leftward leg without usable
    // clumps; the unchanged error count below shows the fault is not reported again for each
    // missed throw.
    ASSERT_TRUE(runToMarker(h, "turn b left", 120, 0));
    EXPECT_EQ(clumpsThrown(), 0u);
    EXPECT_EQ(h.errors().size(), 1u);
}

// The shipped farm at two on a fresh save: the delivery, then the hour's opening.
TEST(Hour14Shipped, AtTwoTheDeliveryHandsOverToTheTeddingWithoutAnError) {
    core::ShippedFarm farm("hour14-shipped", engine::DateTime::make(2027, 1, 4, 14, 0, 0),
                           [](engine::SaveStore& store) { store.setInt("FIRST_INFOMATION_COUNT", 3); });
    ASSERT_TRUE(farm.loaded) << farm.log.text();
    farm.platform->renderer->setDrawing(false);
    // No message is sent here: the farm's own clock has to start the hour. The 7800 frames must
    // cover the delivery and the drive out, or the checks on isCarry and the tedder's position
    // below would fail.
    farm.frames(60 * 130);  // the delivery, the harnessing and the drive out
    engine::GameObject* hour = farm.world.find("_14");
    ASSERT_TRUE(hour && hour->activeInHierarchy());
    auto* scene = hour->getComponent<_14>();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->isCarry);
    EXPECT_TRUE(scene->hosikusa) << "the hay lies on the field";
    EXPECT_TRUE(scene->hay.isFlyingCheck);
    engine::GameObject* car = farm.world.find("tedder");
    ASSERT_TRUE(car);
    // The parked tedder stands at x 309, so a negative x means it has left its place.
    EXPECT_LT(car->position().x, 0) << "out on the field";
    EXPECT_FALSE(farm.log.contains("error:")) << farm.log.text();
}

}  // namespace
}  // namespace hours
