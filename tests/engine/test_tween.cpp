/*
 * Runs a World in fixed time steps and checks what its tween manager does to positions, scales,
 * colours and plain floats. A tween is started through the manager, which returns a handle;
 * nothing moves until frames run, and after that the tests read the value, the handle's state and
 * the manager's count. Most expectations are simple fractions, because ten frames of 0.1 s make up
 * a one-second tween. Later tests cover how tweens end: by completion, by kill, by loss of the
 * target, or with a callback that throws. Paths and shakes are checked by their geometry, the
 * shakes with a replaced random source.
 */
#include "engine/tween.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/world.hpp"

namespace engine {

// Both printers sit in engine itself, not in the unnamed namespace below, since argument-dependent
// lookup ignores the using-directive behind an unnamed namespace. gtest would then print raw bytes
// on a failed comparison.
void PrintTo(const Vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
void PrintTo(const Color& c, std::ostream* os) {
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {

float dist(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Changes the ease and leaves every other option at its default. With it the expected value is
// plain proportion: 3 frames of 0.1 s towards 10 give 3.
TweenOptions linear() {
    TweenOptions o;
    o.ease = Ease::Linear;
    return o;
}

// One object plays both roles that colour tweens ask for: the component whose destruction ends the
// tween, and the holder whose colour is read and written.
struct Tint : Component, ColorHolder {
    Color color{1, 1, 1, 1};
    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }
};

struct Waiter : Component {
    bool resumed = false;
    // The handle is taken by value, so it lives in the coroutine's own frame across the
    // suspension. The flag turns true once the wait is over, whether the tween completed or was
    // killed.
    Routine waitFor(TweenHandle h) {
        co_await world().tweens().wait(h);
        resumed = true;
    }
};

class TweenTest : public ::testing::Test {
protected:
    // Must stay the first member: tweens and obj are initialised from it, and members are built in
    // declaration order.
    World world;
    TweenManager& tweens = world.tweens();
    GameObject* obj = world.createObject("crate");
    void frames(int n, double dt = 0.1) { world.runFrames(n, dt); }
};

// ---- values over time -------------------------------------------------------

struct VecDriverCase {
    // Pairs a way to start a tween with the getter for the same property, so one loop can check
    // world position, local position and scale alike.
    const char* name;
    std::function<TweenHandle(TweenManager&, GameObject&, Vec3)> start;
    std::function<Vec3(const GameObject&)> read;
};

TEST_F(TweenTest, LinearVectorTweensPassTheMidpointAndLandExactly) {
    const VecDriverCase cases[] = {
        {"moveTo", [](TweenManager& t, GameObject& g, Vec3 v) { return t.moveTo(g, v, 1.0, linear()); },
         [](const GameObject& g) { return g.position(); }},
        {"localMoveTo", [](TweenManager& t, GameObject& g, Vec3 v) { return t.localMoveTo(g, v, 1.0, linear()); },
         [](const GameObject& g) { return g.localPosition(); }},
        {"scaleTo", [](TweenManager& t, GameObject& g, Vec3 v) { return t.scaleTo(g, v, 1.0, linear()); },
         [](const GameObject& g) { return g.localScale(); }},
    };
    // A moved parent makes world and local positions differ.
    GameObject* parent = world.createObject("cart");
    parent->setLocalPosition({100, 50, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* g = world.createObject("box", parent);
        // The start is read through the case's own getter: under the moved parent moveTo begins
        // near (100, 50, 0), while localMoveTo begins at the origin. The fractional offsets make
        // the exact check at the end meaningful, as from + (to - from) can miss the target by a
        // rounding error.
        const Vec3 from = c.read(*g), to = from + Vec3{10.3f, -7.1f, 2.0f};
        TweenHandle h = c.start(tweens, *g, to);
        EXPECT_EQ(c.read(*g), from) << "nothing applied on creation";
        frames(5);
        const Vec3 mid = c.read(*g), want = from + (to - from) * 0.5f;
        EXPECT_NEAR(mid.x, want.x, 1e-4);
        EXPECT_NEAR(mid.y, want.y, 1e-4);
        EXPECT_NEAR(mid.z, want.z, 1e-4);
        EXPECT_TRUE(tweens.active(h));
        frames(5);
        EXPECT_EQ(c.read(*g), to);
        EXPECT_FALSE(tweens.active(h));
        // A finished tween leaves the manager in the step that ends it, so the next case starts
        // from an empty one.
        EXPECT_EQ(tweens.count(), 0u);
    }
}

TEST_F(TweenTest, EasesShapeTheMidpoint) {
    struct Case {
        Ease ease;
        float mid;
    };
    // At half time OutQuad gives 1 - 0.5 * 0.5 = 0.75 and InQuad 0.5 * 0.5 = 0.25, hence 75 and
    // 25. Linear and InOutQuad both pass through one half.
    const Case cases[] = {{Ease::Linear, 50}, {Ease::OutQuad, 75}, {Ease::InQuad, 25}, {Ease::InOutQuad, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(easeName(c.ease));
        float v = 0;
        TweenOptions o;
        o.ease = c.ease;
        // Getter and setter hold a reference to v, which dies with this loop pass. The ten frames
        // below finish the tween before that happens.
        tweens.floatTo(*obj, [&] { return v; }, [&](float x) { v = x; }, 100, 1.0, o);
        frames(5);
        EXPECT_NEAR(v, c.mid, 1e-3);
        frames(5);
        EXPECT_EQ(v, 100);
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    tweens.localMoveTo(*obj, {10, 0, 0}, 1.0);
    frames(5);
    // 10 * (1 - 0.5 * 0.5) = 7.5, where a linear tween would be at 5.
    EXPECT_NEAR(obj->localPosition().x, 7.5f, 1e-4);
}

TEST_F(TweenTest, SnapAppliesWholeUnitsRoundingHalvesToEven) {
    TweenOptions o = linear();
    o.snap = true;
    tweens.localMoveTo(*obj, {10, 3, 0}, 1.0, o);
    // Quarter steps: x goes 2.5, 5, 7.5, 10 and y 0.75, 1.5, 2.25, 3 before rounding.
    const Vec3 want[] = {{2, 1, 0}, {5, 2, 0}, {8, 2, 0}, {10, 3, 0}};
    for (const Vec3& w : want) {
        frames(1, 0.25);
        EXPECT_EQ(obj->localPosition(), w);
    }
}

TEST_F(TweenTest, ColourAndAlpha) {
    auto* tint = obj->addComponent<Tint>();
    tweens.colorTo(*tint, *tint, {0, 0.5f, 1, 0}, 1.0, linear());
    frames(5);
    EXPECT_NEAR(tint->color.r, 0.5f, 1e-4);
    // Green goes from 1 to 0.5, so half way it stands at 0.75. Blue starts and ends at 1.
    EXPECT_NEAR(tint->color.g, 0.75f, 1e-4);
    EXPECT_NEAR(tint->color.b, 1.0f, 1e-4);
    EXPECT_NEAR(tint->color.a, 0.5f, 1e-4);
    frames(5);
    EXPECT_EQ(tint->color, (Color{0, 0.5f, 1, 0}));

    // alphaTo leaves r, g, b to whoever else sets them meanwhile.
    tweens.alphaTo(*tint, *tint, 1, 1.0, linear());
    frames(3);
    tint->color.r = 0.2f;
    tint->color.g = 0.3f;
    frames(7);
    // Red and green keep the values written in mid-tween, blue keeps what the colour tween left,
    // and alpha has climbed from 0 to 1. A tween that wrote back a whole colour saved at its start
    // would undo the two assignments.
    EXPECT_EQ(tint->color, (Color{0.2f, 0.3f, 1, 1}));
}

TEST_F(TweenTest, ZeroDurationCompletesAtTheFirstStep) {
    int done = 0;
    TweenOptions o;
    o.onComplete = [&] { ++done; };
    tweens.localMoveTo(*obj, {4, 5, 6}, 0, o);
    // Even with no duration the value is not set inside the call; both the move and the callback
    // wait for a step.
    EXPECT_EQ(obj->localPosition(), (Vec3{}));
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(obj->localPosition(), (Vec3{4, 5, 6}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, DelayWaitsThenStartsFromTheValueAtThatTime) {
    TweenOptions o = linear();
    o.delay = 0.3;
    bool done = false;
    o.onComplete = [&] { done = true; };
    tweens.localMoveTo(*obj, {10, 0, 0}, 1.0, o);
    frames(2);
    obj->setLocalPosition({4, 0, 0});  // moved by something else while the tween waits
    frames(1);
    EXPECT_EQ(obj->localPosition().x, 4) << "nothing applied during the delay";
    frames(5);  // 0.5 s after the start
    // Half of the way from 4 to 10 is 7. A start value taken at creation, when x was 0, would give
    // 5 here.
    EXPECT_NEAR(obj->localPosition().x, 7, 1e-4);
    frames(4);
    EXPECT_FALSE(done);
    frames(1);  // delay + duration
    EXPECT_TRUE(done);
    EXPECT_EQ(obj->localPosition().x, 10);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTimeScale) {
    // Set before the frames run, so scaled time stands still while the unscaled tween still
    // advances by the 0.1 s handed to each frame.
    world.time().timeScale = 0;  // paused game
    GameObject* menu = world.createObject("menu");
    TweenOptions real = linear();
    real.unscaled = true;
    tweens.localMoveTo(*obj, {10, 0, 0}, 1.0, linear());
    tweens.localMoveTo(*menu, {10, 0, 0}, 1.0, real);
    frames(5);
    EXPECT_EQ(obj->localPosition().x, 0);
    EXPECT_NEAR(menu->localPosition().x, 5, 1e-4);
}

// ---- lifetime ---------------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetKillsTheTweenWithoutTouchingIt) {
    auto* tint = obj->addComponent<Tint>();
    GameObject* other = world.createObject("barrel");
    bool completed = false;
    TweenOptions o = linear();
    o.onComplete = [&] { completed = true; };
    TweenHandle colour = tweens.colorTo(*tint, *tint, {0, 0, 0, 0}, 1.0, o);
    TweenHandle move = tweens.localMoveTo(*other, {10, 0, 0}, 1.0, o);
    frames(3);
    // One target loses just its component, the other the whole object. Both tweens must end at the
    // destroy call itself, before another frame runs, and without calling onComplete.
    world.destroy(tint);
    world.destroy(other);
    EXPECT_FALSE(tweens.active(colour));
    EXPECT_FALSE(tweens.active(move));
    EXPECT_EQ(tweens.count(), 0u);
    // Both are freed at the end of this frame; later steps must not reach them.
    frames(10);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, KillStopsWhereItIsOrJumpsToTheEnd) {
    struct Case {
        bool complete;
        float x;
        int completions;
    };
    // After 3 of 10 frames x is 3. A plain kill leaves it there and calls nothing; a completing
    // kill sets 10 and calls onComplete once, even though kill is called twice.
    const Case cases[] = {{false, 3, 0}, {true, 10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.complete ? "complete" : "plain");
        obj->setLocalPosition({});
        int done = 0;
        TweenOptions o = linear();
        o.onComplete = [&] { ++done; };
        TweenHandle h = tweens.localMoveTo(*obj, {10, 0, 0}, 1.0, o);
        frames(3);
        tweens.kill(h, c.complete);
        tweens.kill(h, c.complete);  // a second kill is a no-op
        EXPECT_FALSE(tweens.active(h));
        EXPECT_NEAR(obj->localPosition().x, c.x, 1e-4);
        frames(10);
        EXPECT_NEAR(obj->localPosition().x, c.x, 1e-4);
        EXPECT_EQ(done, c.completions);
    }
}

// One frame of 0.1 s is far short of the 5 s delay, so neither tween has begun when it is killed.
// The move must still reach its target, and the shake, which ends where it starts, must leave the
// object at origin.
TEST_F(TweenTest, KillWithCompleteDuringTheDelayStillLandsOnTheEnd) {
    struct Case {
        const char* name;
        std::function<TweenHandle(TweenManager&, GameObject&, TweenOptions)> start;
        Vec3 end;
    };
    const Vec3 origin{1, 2, 3};
    const Case cases[] = {
        {"move", [](TweenManager& t, GameObject& g, TweenOptions o) { return t.localMoveTo(g, {10, 0, 0}, 1.0, o); },
         {10, 0, 0}},
        {"shake",
         [](TweenManager& t, GameObject& g, TweenOptions o) { return t.shakePosition(g, 1.0, {5, 5, 5}, 10, o); },
         origin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj->setLocalPosition(origin);
        TweenOptions o = linear();
        o.delay = 5;
        TweenHandle h = c.start(tweens, *obj, o);
        frames(1);
        tweens.kill(h, true);
        EXPECT_EQ(obj->localPosition(), c.end);
    }
}

TEST_F(TweenTest, KillAllOfTouchesOnlyThatTarget) {
    GameObject* other = world.createObject("barrel");
    tweens.localMoveTo(*obj, {10, 0, 0}, 1.0);
    tweens.scaleTo(*obj, {2, 2, 2}, 1.0);
    TweenHandle keep = tweens.localMoveTo(*other, {10, 0, 0}, 1.0);
    // Acts at once, with no frame in between: the position and the scale tween of obj both jump to
    // their ends, and the tween on the other object stays active.
    tweens.killAllOf(*obj, true);
    EXPECT_EQ(obj->localPosition(), (Vec3{10, 0, 0}));
    EXPECT_EQ(obj->localScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(tweens.count(), 1u);
    EXPECT_TRUE(tweens.active(keep));
}

TEST_F(TweenTest, CompletionsRunInOrderAndMayStartOrKillTweens) {
    std::vector<std::string> log;
    auto opts = [&](std::string name, std::function<void()> extra = {}) {
        TweenOptions o = linear();
        // log is captured by reference and name and extra by copy, because the callback runs after
        // opts has returned. An empty extra is tested first, since calling an empty std::function
        // throws.
        o.onComplete = [&log, name, extra] {
            log.push_back(name);
            if (extra) extra();
        };
        return o;
    };
    GameObject* other = world.createObject("barrel");
    // Declared ahead of the callback that captures them by reference. victim gets its handle after
    // that callback is built but before any frame can run it.
    TweenHandle chained, victim;
    tweens.localMoveTo(*obj, {1, 0, 0}, 0.3, opts("slow"));
    tweens.scaleTo(*obj, {2, 2, 2}, 0.1, opts("fast", [&] {
                       chained = tweens.scaleTo(*obj, {3, 3, 3}, 0.2, opts("chained"));
                       tweens.kill(victim);
                   }));
    float v = 0;
    tweens.floatTo(*obj, [&] { return v; }, [&](float x) { v = x; }, 1, 0.2, opts("middle"));
    victim = tweens.localMoveTo(*other, {10, 0, 0}, 1.0);  // stepped after "fast" in the same step
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"fast"}));
    EXPECT_TRUE(tweens.active(chained));
    EXPECT_FALSE(tweens.active(victim));
    EXPECT_EQ(other->localPosition().x, 0) << "killed before its turn in the step";
    EXPECT_EQ(obj->localScale(), (Vec3{2, 2, 2})) << "a tween made during a step waits for the next";
    frames(3);
    // Step 1 at 0.1 s ends "fast", which starts "chained". Step 2 ends "middle". In step 3 both
    // "slow" (0.3 s) and "chained" (0.2 s, counted from step 2) finish, and the one created
    // earlier reports first.
    EXPECT_EQ(log, (std::vector<std::string>{"fast", "middle", "slow", "chained"}));
    EXPECT_EQ(obj->localScale(), (Vec3{3, 3, 3}));
    EXPECT_EQ(obj->localPosition(), (Vec3{1, 0, 0}));
}

TEST_F(TweenTest, ThrowingOnCompleteIsLoggedAndOthersGoOn) {
    LogCapture capture;
    bool secondDone = false;
    TweenOptions bad = linear();
    bad.onComplete = [] { throw std::runtime_error("watering can broke"); };
    TweenOptions good = linear();
    good.onComplete = [&] { secondDone = true; };
    // Both tweens end in the same step and the throwing one is created first, so the second
    // completion shows that the exception did not cut the step short. The count of zero shows that
    // the tween that threw was removed too.
    tweens.localMoveTo(*obj, {1, 0, 0}, 0.1, bad);
    tweens.scaleTo(*obj, {2, 2, 2}, 0.1, good);
    frames(1);
    EXPECT_TRUE(capture.contains("watering can broke"));
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, RoutineWaitingOnATweenResumesOnceItEnds) {
    for (bool killIt : {false, true}) {
        SCOPED_TRACE(killIt ? "killed" : "completed");
        auto* waiter = obj->addComponent<Waiter>();
        TweenHandle h = tweens.localMoveTo(*obj, {10, 0, 0}, 0.5);
        waiter->startRoutine(waiter->waitFor(h));
        // 0.3 s of a 0.5 s tween, so the routine must still be suspended. The next three frames
        // either pass the natural end or follow the kill.
        frames(3);
        EXPECT_FALSE(waiter->resumed);
        if (killIt) tweens.kill(h);
        frames(3);
        EXPECT_TRUE(waiter->resumed);
    }
}

// ---- paths and shakes ------------------------------------------------------

TEST_F(TweenTest, PathGoesThroughItsPointsAndEndsOnTheLast) {
    // Symmetric about x = 10, so halfway along it is the middle point.
    TweenHandle h = tweens.localPath(*obj, {{10, 10, 0}, {20, 0, 0}}, 1.0, linear());
    // The path begins at the object's current position, here the origin, which mirrors the last
    // point (20, 0, 0).
    frames(5);
    EXPECT_LT(dist(obj->localPosition(), {10, 10, 0}), 0.05f);
    frames(5);
    EXPECT_EQ(obj->localPosition(), (Vec3{20, 0, 0}));
    EXPECT_FALSE(tweens.active(h));
}

TEST_F(TweenTest, PathMovesAtAnEvenSpeedOverUnevenSegments) {
    obj->setLocalPosition({5, 5, 0});
    // A short leg then a long one: by segment count the first would take half the time.
    tweens.localPath(*obj, {{7, 5, 0}, {7, 13, 0}}, 1.0, linear());
    std::vector<float> steps;
    Vec3 last = obj->localPosition();
    for (int i = 0; i < 20; ++i) {
        frames(1, 0.05);
        steps.push_back(dist(obj->localPosition(), last));
        last = obj->localPosition();
    }
    float mean = 0;
    for (float s : steps) mean += s;
    mean /= float(steps.size());
    // The legs are about 2 and 8 units long, so an even pace is near 0.5 a frame and the band is
    // roughly 0.375 to 0.625. Giving each leg half the time would make steps of 0.2 and then 0.8,
    // both outside it.
    for (float s : steps) EXPECT_NEAR(s, mean, mean * 0.25f);
    EXPECT_EQ(last, (Vec3{7, 13, 0}));
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndReturnsExactly) {
    const Vec3 origin{3.3f, -1.7f, 0.25f}, strength{2, 1, 0.5f};
    // Captureless lambdas convert to plain function pointers, which need one common return type,
    // so each spells out the base class pointer. The lowest and highest sources push the offsets
    // to their limits, and the seeded one gives a repeatable mix.
    std::unique_ptr<RandomSource> (*sources[])() = {
        [] { return std::unique_ptr<RandomSource>(new SeededRandom(7)); },
        [] { return std::unique_ptr<RandomSource>(new LowestRandom()); },
        [] { return std::unique_ptr<RandomSource>(new HighestRandom()); },
    };
    for (auto make : sources) {
        ScopedRandom scoped(make());
        obj->setLocalPosition(origin);
        tweens.shakePosition(*obj, 1.0, strength, 5);
        int moves = 0;
        Vec3 prev = origin;
        // Nineteen frames reach 0.95 s, just before the end. With 5 shakes in one second a new
        // offset comes every 0.2 s, so at most 5 changes may be seen; the twentieth frame then
        // restores the origin exactly.
        for (int i = 0; i < 19; ++i) {
            frames(1, 0.05);
            const Vec3 off = obj->localPosition() - origin;
            EXPECT_LE(std::fabs(off.x), strength.x + 1e-5f);
            EXPECT_LE(std::fabs(off.y), strength.y + 1e-5f);
            EXPECT_LE(std::fabs(off.z), strength.z + 1e-5f);
            if (!(obj->localPosition() == prev)) ++moves;
            prev = obj->localPosition();
        }
        EXPECT_LE(moves, 5) << "one new offset per 1/vibrato of the duration";
        frames(1, 0.05);
        EXPECT_EQ(obj->localPosition(), origin);
        EXPECT_EQ(tweens.count(), 0u);
    }
}

TEST_F(TweenTest, ShakeDiesDownOverTheDuration) {
    // The same draw every time leaves the fade as the sole reason for offsets to differ.
    ScopedRandom scoped(std::make_unique<HighestRandom>());
    tweens.shakePosition(*obj, 1.0, {4, 4, 0}, 4);
    std::vector<float> offsets;
    // Stops at 0.9 s, because the frame that reaches 1.0 s would put the object back and add a
    // fifth value. The four offsets last 0.25 s each, and sampling every 0.1 s meets each of them.
    for (int i = 0; i < 9; ++i) {
        frames(1, 0.1);
        if (offsets.empty() || obj->localPosition().x != offsets.back()) offsets.push_back(obj->localPosition().x);
    }
    // Fatal on failure, since the checks below index the list and read its last element.
    ASSERT_EQ(offsets.size(), 4u);
    for (size_t i = 1; i < offsets.size(); ++i) EXPECT_LT(offsets[i], offsets[i - 1]);
    EXPECT_LE(offsets.back(), 4 * 0.25f) << "the last quarter shakes at most a quarter as hard";
}

}  // namespace
}  // namespace engine
