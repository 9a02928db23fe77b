// The animation toolkit frame by frame: in-between rounding, exact targets,
// zero and negative durations, the stop flag, objects that go away, the audio
// fades and the random helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/animation/public_action.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"
#include "engine/ui/ui.hpp"

using core::publicAction;
using engine::GameObject;
using engine::Vec3;

namespace {

constexpr double kDt = 0.25;  // binary fractions keep elapsed / duration exact

// Adds nothing to the toolkit; it is a component the tests can put on an object to call the
// operations and reach the stop flag.
struct Actor : publicAction {
    static void fields(engine::Fields& f) { publicAction::fields(f); }
};

// A component without the toolkit, used to host a routine that is not one of its operations.
struct Plain : engine::Component {};

// Also finds components of a destroyed object, which stay readable to the end of the frame.
template <class T>
T* anyComponent(GameObject* o) {
    // Returns the first match in the list, or null. The callers here dereference the result
    // unchecked, so the component must have been added before.
    for (auto& c : o->components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// The order of the members matters: the log is there before the world it listens to, and the
// objects are created from a world that already exists.
struct Toolkit : ::testing::Test {
    engine::LogCapture log;
    engine::World world;
    GameObject* self = world.createObject("self");
    Actor* act = self->addComponent<Actor>();
    GameObject* thing = world.createObject("thing");
    engine::SpriteRenderer* sprite = thing->addComponent<engine::SpriteRenderer>();

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    bool finished(engine::RoutineHandle h) { return world.scheduler().finished(h); }
    // Counts the routines of the whole world, so 0 means that nothing was left behind, helpers
    // included.
    size_t running() { return world.scheduler().count(); }
};

// ---- rounding ----------------------------------------------------------------

TEST(ToolkitRounding, TenthsRoundHalvesToEvenInSinglePrecision) {
    // The halves go to the even tenth: 0.25 becomes 2.5, then 2, then 0.2. The 0.35 case pins the
    // single precision: as a float it lies slightly below 0.35, but times ten it rounds to exactly
    // 3.5 and so goes to 4. In double precision the product would stay below 3.5 and give 0.3.
    const struct {
        float in, out;
    } cases[] = {{0.25f, 0.2f}, {0.35f, 0.4f}, {-0.25f, -0.2f}, {1.04f, 1.0f}, {2.0f, 2.0f}};
    for (const auto& c : cases) EXPECT_EQ(publicAction::roundF(c.in), c.out) << c.in;
}

// ---- moves -------------------------------------------------------------------

using Start = std::function<engine::RoutineHandle(Actor&, GameObject*, float x, float y, float duration)>;

// One operation under a common signature, so the same checks can run over several. The local flag
// tells whether the target is in the parent's coordinates; only the test about z reads it.
struct MoveCase {
    const char* name;
    Start start;
    bool local;
};

// The trailing true asks moveTo and moveToLocal for whole units, which moveToPixel applies without
// being asked. On the way to 5 the steps 1.25, 2.5 and 3.75 become 1, 2 and 4.
TEST_F(Toolkit, PixelMovesApplyWholeUnitsHalvesToEvenAndEndExactly) {
    const MoveCase cases[] = {
        {"moveTo",
         [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveTo(o, x, y, d, false, {}, true); },
         false},
        {"moveToPixel", [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveToPixel(o, x, y, d); },
         false},
        {"moveToLocal",
         [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveToLocal(o, x, y, d, false, {}, true); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        thing->setLocalPosition({0, 0, 0});
        std::vector<float> xs;
        c.start(*act, thing, 5, -5, 1);
        for (int i = 0; i < 5; ++i) {
            xs.push_back(thing->localPosition().x);
            // Rounding halves to even is symmetric about zero, so y must mirror x at each step:
            // -2.5 becomes -2 just as 2.5 becomes 2. Rounding halves upwards would break this.
            EXPECT_EQ(thing->localPosition().y, -xs.back());
            world.frame(kDt);
        }
        // 1.25, 2.5 and 3.75 on the way; the last in-between step lands on the target already.
        EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 4, 5}));
        EXPECT_EQ(thing->localPosition(), (Vec3{5, -5, 0}));
        // The fifth frame of the loop was the final step, so the routine is gone by now.
        EXPECT_EQ(running(), 0u);
    }
}

TEST_F(Toolkit, OtherMovesApplyTenthsAndEndOnTheUnroundedTarget) {
    const MoveCase cases[] = {
        {"moveTo", [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveTo(o, x, y, d); }, false},
        {"moveToLocal", [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveToLocal(o, x, y, d); },
         true},
        {"moveTo3", [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveTo3(o, x, y, d); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        thing->setLocalPosition({0, 0, 0});
        std::set<float> seen;
        // The two targets do different jobs. 0.3 is a tenth itself, so the check on x below holds
        // even once the move has arrived; 0.03 would round to 0, so finding it at the end shows
        // that the target was written as given.
        c.start(*act, thing, 0.3f, 0.03f, 1);
        for (int i = 0; i < 20; ++i) {
            const float x = thing->localPosition().x;
            EXPECT_EQ(x, publicAction::roundF(x));
            seen.insert(x);
            world.frame(0.05);
        }
        frames(1);  // past the end whatever the sum of the steps came to
        EXPECT_GE(seen.size(), 3u);  // 0.1 and 0.2 on the way
        EXPECT_EQ(thing->localPosition().x, 0.3f);
        EXPECT_EQ(thing->localPosition().y, 0.03f);  // the end is not rounded
    }
}

TEST_F(Toolkit, WorldMovesPutZAtZeroLocalMovesKeepIt) {
    GameObject* parent = world.createObject("parent");
    // A parent away from the origin separates the two kinds of coordinates: world x 10 is local x
    // -90 here. Its z is 0, so the child's world z and local z agree and one check of position().z
    // serves both kinds.
    parent->setLocalPosition({100, 0, 0});
    thing->setParent(parent, false);
    const MoveCase cases[] = {
        {"moveTo", [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveTo(o, x, y, d); }, false},
        {"moveToPixel", [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveToPixel(o, x, y, d); },
         false},
        {"moveToLocal", [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveToLocal(o, x, y, d); },
         true},
        {"moveTo3", [](Actor& a, GameObject* o, float x, float y, float d) { return a.moveTo3(o, x, y, d); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        thing->setLocalPosition({0, 0, 5});
        c.start(*act, thing, 10, 20, 0.5f);
        world.frame(kDt);
        EXPECT_EQ(thing->position().z, c.local ? 5 : 0) << "in between";
        // Half a second needs three frames in all: two in-between steps and the final one. The
        // first has been taken above.
        frames(2);
        EXPECT_EQ(c.local ? thing->localPosition() : thing->position(), (Vec3{10, 20, c.local ? 5.0f : 0.0f}));
    }
}

TEST_F(Toolkit, MoveByGoesByAnOffsetUnroundedAlongTheCurve) {
    thing->setLocalPosition({1, 2, 5});
    // An overshooting curve is applied as it is: twice the way at the half.
    const auto h = act->moveBy(thing, 0.3f, -1, 1, engine::AnimationCurve::linear(0, 0, 1, 2));
    // After a quarter of the time the curve gives 0.5, so half the offset is applied: x is 1.15
    // and y is 1.5. Neither is rounded to whole units, and x is not rounded to a tenth.
    frames(1);
    EXPECT_FLOAT_EQ(thing->localPosition().x, 1 + 0.3f * 0.5f);
    EXPECT_FLOAT_EQ(thing->localPosition().y, 1.5f);
    // The end is the start plus the offset once, whatever the curve says there. Its last value of
    // 2 would have put x at 1.6 instead of 1.3.
    frames(4);
    EXPECT_TRUE(finished(h));
    EXPECT_FLOAT_EQ(thing->localPosition().x, 1.3f);
    EXPECT_EQ(thing->localPosition().y, 1);
    EXPECT_EQ(thing->localPosition().z, 5);
}

// ---- zero and negative durations ----------------------------------------------

TEST_F(Toolkit, ZeroAndNegativeDurationsApplyTheTargetAndDestroyInsideTheCall) {
    struct Case {
        const char* name;
        std::function<engine::RoutineHandle(Actor&, GameObject*, float)> start;
        std::function<bool(GameObject*)> atTarget;
    };
    // 7.25 is neither a whole number nor a tenth, so reaching it exactly shows that the final step
    // skips the rounding, for moveToPixel too.
    const auto at7 = [](GameObject* o) { return o->localPosition().x == 7.25f; };
    const Case cases[] = {
        {"moveTo", [](Actor& a, GameObject* o, float d) { return a.moveTo(o, 7.25f, 0, d, true); }, at7},
        {"moveToLocal", [](Actor& a, GameObject* o, float d) { return a.moveToLocal(o, 7.25f, 0, d, true); }, at7},
        {"moveToPixel", [](Actor& a, GameObject* o, float d) { return a.moveToPixel(o, 7.25f, 0, d, true); }, at7},
        {"moveTo3", [](Actor& a, GameObject* o, float d) { return a.moveTo3(o, 7.25f, 0, d, true); }, at7},
        {"fade", [](Actor& a, GameObject* o, float d) { return a.fade(o, 1, 0.25f, d, true); },
         [](GameObject* o) { return anyComponent<engine::PanelGroup>(o)->alpha == 0.25f; }},
        {"fadeSprite", [](Actor& a, GameObject* o, float d) { return a.fadeSprite(o, 1, 0.25f, d, true); },
         [](GameObject* o) { return anyComponent<engine::SpriteRenderer>(o)->color.a == 0.25f; }},
    };
    for (float duration : {0.0f, -1.0f}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(duration));
            GameObject* o = world.createObject("target");
            o->addComponent<engine::SpriteRenderer>();
            // Taken before the call, because the object is destroyed inside it. The reference
            // reports that at once, while the bare pointer can still be read until the frame ends.
            const engine::Ref<GameObject> ref = o;
            const auto h = c.start(*act, o, duration);
            EXPECT_TRUE(finished(h));
            EXPECT_FALSE(ref.alive());
            // Destroyed objects stay readable until the end of the frame.
            EXPECT_TRUE(c.atTarget(o));
            // Lets the destroyed object go before the next case makes its own; o must not be
            // touched after this.
            world.frame(kDt);
        }
    }
}

TEST_F(Toolkit, ZeroDurationTurnsScalesAndTintsEndAtOnce) {
    thing->setLocalRotation(30);
    act->rotateTo(thing, 90, 0);
    EXPECT_EQ(thing->localRotation(), 90);
    // Turns from where the last call left off, 90 plus 45, and covers a negative duration along
    // the way.
    act->rotateBy(thing, 45, -1);
    EXPECT_EQ(thing->localRotation(), 135);
    act->scaleTo(thing, 2, 3, 0);
    EXPECT_EQ(thing->localScale(), (Vec3{2, 3, 1}));
    // Channels are given from 0 to 255 in the order red, green, blue, alpha: 51 becomes 0.2 and
    // 102 becomes 0.4.
    act->coloration(thing, 255, 0, 51, 102, 0);
    EXPECT_EQ(sprite->color, (engine::Color{1, 0, 0.2f, 0.4f}));
    EXPECT_EQ(running(), 0u);
}

// ---- stop ----------------------------------------------------------------------

TEST_F(Toolkit, AllStopEndsMovesWhereTheyStandWhileMoveTo3AndFadesRunOn) {
    GameObject* mover = world.createObject("mover");
    GameObject* other = world.createObject("other");
    // Three operations of the same length, of which only this one heeds the stop flag. The other
    // two must reach their ends undisturbed.
    const auto moving = act->moveTo(mover, 10, 0, 1);
    act->moveTo3(other, 10, 0, 1);
    act->fade(thing, 1, 0, 1);
    frames(1);
    EXPECT_EQ(mover->position().x, 2.5f);
    // The flag is up as soon as the call returns, and the routine behind the handle takes it down
    // again. It must stay up until the running move has had its turn in the next frame, or that
    // move would miss it and go on.
    const auto stopping = act->allStop();
    EXPECT_TRUE(act->stop);
    frames(1);
    EXPECT_TRUE(finished(moving));
    EXPECT_FALSE(act->stop) << "up for one frame only";
    // Six frames have passed by the end of this, one more than the two unstopped operations need.
    frames(4);
    EXPECT_TRUE(finished(stopping));
    EXPECT_EQ(mover->position().x, 2.5f) << "never reaches its target";
    EXPECT_EQ(other->localPosition().x, 10);
    EXPECT_EQ(thing->getComponent<engine::PanelGroup>()->alpha, 0);
    // The flag is down again: a new move runs to its end.
    act->moveTo(mover, 0, 0, 0.5f);
    frames(3);
    EXPECT_EQ(mover->position().x, 0);
}

TEST_F(Toolkit, AMoveWhoseDurationHasPassedTakesItsFinalStepDespiteStop) {
    act->moveTo(thing, 10, 0, 0.1f);
    act->allStop();
    // This one frame of 0.25 s already goes past the duration of 0.1 s. No in-between step is left
    // for the flag to end, so the move completes.
    frames(1);
    EXPECT_EQ(thing->position().x, 10);
}

TEST_F(Toolkit, StopEndsOnlyMovesScalesAndTurns) {
    struct Case {
        const char* name;
        std::function<void(Actor&, GameObject*)> start;
        std::function<float(GameObject*)> read;
        float target;
        // Tells whether the operation gives up under the flag or runs through to its target.
        bool endsOnStop;
    };
    const auto x = [](GameObject* o) { return o->localPosition().x; };
    const auto alpha = [](GameObject* o) { return o->getComponent<engine::SpriteRenderer>()->color.a; };
    const Case cases[] = {
        {"moveTo", [](Actor& a, GameObject* o) { a.moveTo(o, 4, 0, 1); }, x, 4, true},
        {"moveToLocal", [](Actor& a, GameObject* o) { a.moveToLocal(o, 4, 0, 1); }, x, 4, true},
        {"moveToPixel", [](Actor& a, GameObject* o) { a.moveToPixel(o, 4, 0, 1); }, x, 4, true},
        {"moveBy", [](Actor& a, GameObject* o) { a.moveBy(o, 4, 0, 1); }, x, 4, true},
        {"scaleTo", [](Actor& a, GameObject* o) { a.scaleTo(o, 4, 4, 1); },
         [](GameObject* o) { return o->localScale().x; }, 4, true},
        {"rotateTo", [](Actor& a, GameObject* o) { a.rotateTo(o, 40, 1); },
         [](GameObject* o) { return o->localRotation(); }, 40, true},
        {"rotateBy", [](Actor& a, GameObject* o) { a.rotateBy(o, 40, 1); },
         [](GameObject* o) { return o->localRotation(); }, 40, true},
        {"moveTo3", [](Actor& a, GameObject* o) { a.moveTo3(o, 4, 0, 1); }, x, 4, false},
        {"fade", [](Actor& a, GameObject* o) { a.fade(o, 1, 0.5f, 1); },
         [](GameObject* o) { return o->getComponent<engine::PanelGroup>()->alpha; }, 0.5f, false},
        {"fadeSprite", [](Actor& a, GameObject* o) { a.fadeSprite(o, 1, 0.5f, 1); }, alpha, 0.5f, false},
        {"coloration", [](Actor& a, GameObject* o) { a.coloration(o, 255, 255, 255, 51, 1); }, alpha, 0.2f, false},
    };
    // Raised by hand rather than with allStop, so no routine lowers it and it stays up for all the
    // cases.
    act->stop = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = world.createObject("target");
        o->addComponent<engine::SpriteRenderer>();
        c.start(*act, o);
        // Read after the start but before any frame, so it is the value from which a stopped
        // operation must not have moved.
        const float first = c.read(o);
        frames(6);
        if (c.endsOnStop) {
            EXPECT_EQ(c.read(o), first) << "left where it stood";
            // Keeps the check above from passing for nothing in a case whose start and target are
            // the same.
            EXPECT_NE(c.read(o), c.target);
        } else {
            EXPECT_EQ(c.read(o), c.target);
        }
        EXPECT_EQ(running(), 0u);
    }
}

// Each move, scale and turn tells the trace where it goes, for how long and
// under which routine, then where it ended or that the stop flag ended it.
TEST_F(Toolkit, MovesScalesAndTurnsTraceTheirStartAndEnd) {
    // One trace event reduced to the parts compared here.
    struct Line {
        std::string kind, path;
        nlohmann::json details;
    };
    std::vector<Line> lines;
    // The sink writes into lines by reference, so it has to be taken away before lines is
    // destroyed. Declared after lines, this guard goes first, also when a failed assertion leaves
    // the test early.
    struct SinkReset {
        ~SinkReset() { engine::trace().setSink(nullptr); }
    } reset;
    // The end of the routine is left out, so each case should come to exactly three lines: the
    // routine's start, the move and the move's end.
    engine::trace().setSink([&](const nlohmann::json& e) {
        if (e["kind"] != "routine_end") lines.push_back({e["kind"], e["path"], e["details"]});
    });
    struct Case {
        const char* op;
        std::function<engine::RoutineHandle(Actor&, GameObject*)> start;
        // A null stoppedAt marks an operation that the stop flag does not end. The others hold
        // their starting values, since with the flag up beforehand they end before the first step.
        nlohmann::json to, stoppedAt;
    };
    const Case cases[] = {
        {"moveTo", [](Actor& a, GameObject* o) { return a.moveTo(o, 4, 2, 1); }, {4, 2}, {0, 0}},
        {"moveToLocal", [](Actor& a, GameObject* o) { return a.moveToLocal(o, 4, 2, 1); }, {4, 2}, {0, 0}},
        {"moveTo3", [](Actor& a, GameObject* o) { return a.moveTo3(o, 4, 2, 1); }, {4, 2}, nullptr},
        {"moveBy", [](Actor& a, GameObject* o) { return a.moveBy(o, 4, 2, 1); }, {4, 2}, {0, 0}},
        {"scaleTo", [](Actor& a, GameObject* o) { return a.scaleTo(o, 3, 2, 1); }, {3, 2}, {1, 1}},
        {"rotateTo", [](Actor& a, GameObject* o) { return a.rotateTo(o, 40, 1); }, 40, 0},
        {"rotateBy", [](Actor& a, GameObject* o) { return a.rotateBy(o, 40, 1); }, 40, 0},
    };
    for (const bool stopped : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.op) + (stopped ? " stopped" : ""));
            if (stopped && c.stoppedAt.is_null()) continue;  // runs on through the stop flag
            // Put back for each case: moveBy and rotateBy trace start plus offset, which equals
            // the listed target only from zero, and stoppedAt is the state set here.
            thing->setLocalPosition({0, 0, 0});
            thing->setLocalScale({1, 1, 1});
            thing->setLocalRotation(0);
            lines.clear();
            act->stop = stopped;
            const engine::RoutineHandle h = c.start(*act, thing);
            frames(6);
            act->stop = false;
            // Must hold before the lines are indexed below.
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[0].kind, "routine_start");
            EXPECT_EQ(lines[1].kind, "move");
            EXPECT_EQ(lines[1].path, "thing");
            // The whole details object is compared, so an extra key fails as much as a missing
            // one. The routine's id ties the move to the handle the caller got.
            EXPECT_EQ(lines[1].details,
                      (nlohmann::json{{"op", c.op}, {"to", c.to}, {"duration", 1.0}, {"routine", h.id}}));
            EXPECT_EQ(lines[2].kind, "move_end");
            nlohmann::json end{{"op", c.op}, {"at", stopped ? c.stoppedAt : c.to}};
            // The key appears only on a move that was stopped; one that arrived has no "stopped"
            // at all, not even false.
            if (stopped) end["stopped"] = true;
            EXPECT_EQ(lines[2].details, end);
        }
    }
}

// ---- turns and scale ------------------------------------------------------------

TEST_F(Toolkit, RotateToTurnsTheShortWayThroughZero) {
    // From 350 to 10 the short way is 20 degrees forwards, in steps of 5. The in-between angles
    // run on past 360 without wrapping, and the final step then writes 10 as asked, so code that
    // reads an angle during a turn must cope with 370.
    thing->setLocalRotation(350);
    act->rotateTo(thing, 10, 1);
    std::vector<float> angles;
    for (int i = 0; i < 5; ++i) {
        world.frame(kDt);
        angles.push_back(thing->localRotation());
    }
    EXPECT_EQ(angles, (std::vector<float>{355, 360, 365, 370, 10}));
}

TEST_F(Toolkit, ScaleToEndsWithZScaleOne) {
    // z is carried along towards 1 like the other axes, so at the half it is 2, midway between 3
    // and 1.
    thing->setLocalScale({1, 1, 3});
    act->scaleTo(thing, 2, 2, 1);
    frames(2);
    EXPECT_EQ(thing->localScale(), (Vec3{1.5f, 1.5f, 2}));
    frames(3);
    EXPECT_EQ(thing->localScale(), (Vec3{2, 2, 1}));
}

TEST_F(Toolkit, LoopingRotateByTurnsOneTurnAfterTheOther) {
    act->rotateBy(thing, 90, 1, true);
    // Three turns of five frames each, so the count ends exactly on a final step: 3 times 90 is
    // 270. The loop's routine is still there for the next turn.
    frames(15);  // each turn takes its final step at the first frame past 1 s
    EXPECT_EQ(thing->localRotation(), 270);
    EXPECT_EQ(running(), 1u);
    EXPECT_FALSE(log.contains("rotateBy"));
}

// Without a positive duration a turn finishes with no wait, so a loop of them would not give
// control back. One turn is made, and the log says so.
TEST_F(Toolkit, LoopingRotateByWithoutAPositiveDurationTurnsOnceAndWarns) {
    for (float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        log.clear();
        thing->setLocalRotation(10);
        const auto h = act->rotateBy(thing, 90, duration, true);
        EXPECT_TRUE(finished(h));
        EXPECT_EQ(thing->localRotation(), 100);
        EXPECT_EQ(running(), 0u) << "no next turn";
        frames(2);
        EXPECT_EQ(thing->localRotation(), 100);
        const std::string text = log.text();
        EXPECT_NE(text.find("rotateBy"), std::string::npos);
        // The first and the last occurrence being the same means there is just one. The check
        // before it is needed, since two failed searches would compare equal as well.
        EXPECT_EQ(text.find("rotateBy"), text.rfind("rotateBy")) << "warned once";
    }
}

// ---- sprites and panels -----------------------------------------------------------

TEST_F(Toolkit, FadeSpriteStartsFromTheSpritesAlphaKeepsItsColourAndDestroys) {
    sprite->color = {0.2f, 0.4f, 0.6f, 0.8f};
    const engine::Ref<GameObject> ref = thing;
    // A start alpha of -1 means the sprite's present alpha, 0.8 here, so nothing jumps when the
    // fade begins and the half lies at 0.4.
    act->fadeSprite(thing, -1, 0, 1, true);
    EXPECT_EQ(sprite->color, (engine::Color{0.2f, 0.4f, 0.6f, 0.8f}));
    frames(2);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.4f);
    EXPECT_EQ(sprite->color.g, 0.4f);
    frames(2);
    // After four frames the alpha has reached its target but the final step is still to come. The
    // object is destroyed by that step, one frame later.
    EXPECT_TRUE(ref.alive());
    frames(1);
    EXPECT_FALSE(ref.alive());
}

TEST_F(Toolkit, FadeAddsAPanelGroupAndStartsFromItsAlpha) {
    // The object has no panel group yet; fade adds one and sets the start alpha within the call.
    act->fade(thing, 1, 0, 1);
    auto* group = thing->getComponent<engine::PanelGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 1);
    frames(5);
    group->alpha = 0.5f;
    // The second fade must take up the existing group. From its alpha of 0.5 towards 1 the half is
    // 0.75; a second group would start from an alpha of its own and leave this one as it was.
    act->fade(thing, -1, 1, 1);
    frames(2);
    EXPECT_FLOAT_EQ(group->alpha, 0.75f);
    EXPECT_EQ(thing->getComponents<engine::PanelGroup>().size(), 1u);
}

TEST_F(Toolkit, ColorationTintsAllFourChannelsToTheTarget) {
    sprite->color = {0, 0, 0, 0};
    act->coloration(thing, 255, 102, 51, 255, 1);
    // Halfway from zero, alpha is 0.5 like red, so it is blended along with the colour rather than
    // set at the end.
    frames(2);
    EXPECT_FLOAT_EQ(sprite->color.r, 0.5f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    frames(3);
    EXPECT_EQ(sprite->color, (engine::Color{1, 0.4f, 0.2f, 1}));
}

TEST_F(Toolkit, ObjectsDestroyedWhileRunningEndEveryOperationQuietly) {
    const std::function<void(Actor&, GameObject*)> starts[] = {
        [](Actor& a, GameObject* o) { a.moveTo(o, 4, 0, 1, true); },
        [](Actor& a, GameObject* o) { a.moveToLocal(o, 4, 0, 1, true); },
        [](Actor& a, GameObject* o) { a.moveToPixel(o, 4, 0, 1, true); },
        [](Actor& a, GameObject* o) { a.moveTo3(o, 4, 0, 1, true); },
        [](Actor& a, GameObject* o) { a.moveBy(o, 4, 0, 1); },
        [](Actor& a, GameObject* o) { a.scaleTo(o, 4, 4, 1); },
        [](Actor& a, GameObject* o) { a.rotateTo(o, 40, 1); },
        [](Actor& a, GameObject* o) { a.rotateBy(o, 40, 1, true); },
        [](Actor& a, GameObject* o) { a.fade(o, 1, 0, 1, true); },
        [](Actor& a, GameObject* o) { a.fadeSprite(o, 1, 0, 1, true); },
        [](Actor& a, GameObject* o) { a.coloration(o, 0, 0, 0, 0, 1); },
    };
    for (const auto& start : starts) {
        GameObject* o = world.createObject("target");
        o->addComponent<engine::SpriteRenderer>();
        const engine::Ref<GameObject> ref = o;
        start(*act, o);
        // One frame in, the operation is under way, so the object goes while a routine still
        // refers to it. For the looping rotateBy this is also the only thing here that ends it.
        frames(1);
        world.destroy(o);
        frames(6);
        EXPECT_EQ(running(), 0u);
        // Already gone when asked: nothing starts.
        start(*act, ref.get());
        EXPECT_EQ(running(), 0u);
    }
    // Quietly is meant literally: neither an object lost midway nor one already gone may leave a
    // line in the log.
    EXPECT_EQ(log.text(), "");
}

// ---- waiting and owners -------------------------------------------------------------

engine::Routine waitAndNote(engine::RoutineHandle h, engine::Ref<GameObject> o, float* seen) {
    // The handle and the object reference are copied into the coroutine. The place for the result
    // is a bare pointer, so the caller's variable has to outlive the wait.
    co_await h;
    *seen = o->position().x;
}

TEST_F(Toolkit, WaitingOnAHandleResumesAfterTheFinalStep) {
    float seen = -1;
    const auto h = act->moveTo(thing, 3.33f, 0, 0.5f);
    // The waiting routine belongs to a different component from the move, so this also covers
    // waiting across owners.
    self->addComponent<Plain>()->startRoutine(waitAndNote(h, thing, &seen));
    frames(2);
    EXPECT_EQ(seen, -1);
    // The third frame is the final step of a half-second move, and the waiter resumes within that
    // same frame. It notes 3.33, where a resume before the final step would have found a value
    // rounded to a tenth.
    frames(1);
    EXPECT_EQ(seen, 3.33f);
}

TEST_F(Toolkit, ARoutineStartedOnAnotherComponentBelongsToIt) {
    GameObject* host = world.createObject("host");
    Actor* other = host->addComponent<Actor>();
    // moveToSetup hands back the routine without starting it, so the component that starts it
    // becomes its owner, not the one that made it. That decides whose stop flag counts and whose
    // object keeps it alive.
    other->startRoutine(act->moveToSetup(thing, 10, 0, 1, false, {}, true));
    EXPECT_EQ(running(), 1u);
    act->stop = true;  // not the owner's flag
    frames(1);
    // A quarter of the way is 2.5, which whole units with halves to even make 2. The raised flag
    // on act changed nothing.
    EXPECT_EQ(thing->position().x, 2);
    act->stop = false;
    other->allStop();
    frames(1);
    EXPECT_EQ(running(), 0u) << "the owner's stop ends it";
    EXPECT_EQ(thing->position().x, 2);

    // Turning the owner's object off ends it too.
    other->startRoutine(act->moveTo3Setup(thing, 0, 0, 1, false, {}));
    frames(1);
    // The routine now running is a moveTo3, which ignores the stop flag, so its end can come from
    // nothing but the inactive owner. It stands at 1.5, a quarter of the way from 2 to 0.
    host->setActive(false);
    frames(1);
    EXPECT_EQ(running(), 0u);
    EXPECT_EQ(thing->position().x, 1.5f);
}

// ---- pictures --------------------------------------------------------------------

TEST_F(Toolkit, StartWhiteLaysAWhiteScreenOverThisObjectAndFadesItAway) {
    // An earlier child makes the order visible: the white screen has to come after it in the list
    // to lie over it.
    world.createObject("first", self);
    act->startWhite(1);
    ASSERT_EQ(self->children().size(), 2u);
    GameObject* white = self->children().back();
    const engine::Ref<GameObject> ref = white;
    const auto* rect = white->getComponent<engine::UiRect>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->size, (engine::Vec2{1920, 1080}));
    EXPECT_EQ(rect->position, (engine::Vec2{0, 0}));
    const auto* image = white->getComponent<engine::UiImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color, (engine::Color{1, 1, 1, 1}));
    // No sprite is needed; the plain white colour fills the rectangle.
    EXPECT_TRUE(image->spriteName.empty());
    auto* group = white->getComponent<engine::PanelGroup>();
    EXPECT_EQ(group->alpha, 1);
    frames(2);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    frames(3);
    // The fade removes its own screen in the final step, so the caller has nothing to tidy up.
    EXPECT_FALSE(ref.alive());
}

TEST_F(Toolkit, NewImageHasNoParent) {
    // The picture comes at full size and opaque but hangs under nothing. Putting it into a tree is
    // left to the caller.
    const auto image = act->newImage();
    ASSERT_TRUE(image.alive());
    EXPECT_EQ(image->parent(), nullptr);
    EXPECT_NE(image->getComponent<engine::UiImage>(), nullptr);
    EXPECT_EQ(image->getComponent<engine::UiRect>()->size, (engine::Vec2{1920, 1080}));
    EXPECT_EQ(image->getComponent<engine::PanelGroup>()->alpha, 1);
}

TEST(ToolkitRegistry, PublicActionIsKnownToSceneDataWithItsStopFlag) {
    // Registers the toolkit in the registry that the whole process shares. Scene data can set
    // "stop" only if it is among the registered fields.
    core::registerAnimationToolkit();
    const auto& registry = engine::ComponentRegistry::instance();
    ASSERT_TRUE(registry.has("publicAction"));
    EXPECT_NE(registry.fieldsOf("publicAction")->find("stop"), nullptr);
}

// ---- audio ---------------------------------------------------------------------

struct ToolkitAudio : ::testing::Test {
    engine::LogCapture log;
    engine::World world;
    // Built on the world above it and therefore destroyed before it, which is why TearDown has
    // work to do.
    engine::Platform platform{world, [] {
                                  engine::PlatformOptions o;
                                  o.dataDir = FARM_DATA_DIR;
                                  return o;
                              }()};
    Actor* act = world.createObject("self")->addComponent<Actor>();
    engine::AudioSource* aud = world.createObject("music")->addComponent<engine::AudioSource>();

    void SetUp() override { playMusic(); }
    // Destroys the objects while the platform still stands. Otherwise the audio source would
    // outlive the platform its sound runs on.
    void TearDown() override { world.destroyAll(); }
    // Brings the source to a known state: the looping forest clip at 0.8. The tests with several
    // cases call it again, because a fade may leave another clip, another volume or silence.
    void playMusic() {
        aud->setClip("bgm/forest");
        aud->setLoop(true);
        aud->setVolume(0.8f);
        aud->play();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
};

TEST_F(ToolkitAudio, FadeAudioEndsStoppedOrOnTheNextClip) {
    const struct {
        const char* next;
        // With -1 the volume ends at the 0.8 it had before; a given value is used for the next
        // clip instead.
        float nextVolume;
        bool playing;
        const char* clip;
        float volume;
    } cases[] = {
        {"", -1, false, "bgm/forest", 0.8f},  // stopped, volume back for the next use
        {"bgm/am", -1, true, "bgm/am", 0.8f},
        {"bgm/am", 0.3f, true, "bgm/am", 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        playMusic();
        act->fadeAudio(aud, 0.8f, 0, 1, c.next, c.nextVolume);
        // Half the fade from 0.8 to 0. The next clip and its volume come only with the final step.
        frames(2);
        EXPECT_FLOAT_EQ(aud->volume(), 0.4f);
        frames(3);
        EXPECT_EQ(aud->isPlaying(), c.playing);
        EXPECT_EQ(aud->clip(), c.clip);
        EXPECT_FLOAT_EQ(aud->volume(), c.volume);
    }
}

TEST_F(ToolkitAudio, FadeAudioToAVolumeAboveZeroKeepsPlaying) {
    // The source is at 0.8 when this is called, so the given start of 0.2 takes over from its real
    // volume. As the target is not silence, the source is not stopped at the end.
    act->fadeAudio(aud, 0.2f, 0.6f, 1);
    EXPECT_FLOAT_EQ(aud->volume(), 0.2f);  // jumps to the start at once
    frames(5);
    EXPECT_TRUE(aud->isPlaying());
    EXPECT_FLOAT_EQ(aud->volume(), 0.6f);
}

TEST_F(ToolkitAudio, BgmFadeRunsDownToSilenceThenStops) {
    act->bgmFade(aud, 1);
    frames(2);
    EXPECT_FLOAT_EQ(aud->volume(), 0.4f);
    EXPECT_TRUE(aud->isPlaying());
    frames(3);
    EXPECT_FALSE(aud->isPlaying());
    // Unlike fadeAudio, this leaves the volume at 0 unless asked to restore it, so playing the
    // source again needs a volume set first.
    EXPECT_EQ(aud->volume(), 0);
}

TEST_F(ToolkitAudio, BgmFadeWithNoDurationEndsInsideTheCall) {
    const struct {
        const char* next;
        // Asks for the volume from before the fade to be put back at the end, whether or not
        // another clip follows.
        bool reVolume;
        bool playing;
        float volume;
    } cases[] = {
        {"", false, false, 0},
        {"", true, false, 0.8f},
        {"bgm/am", true, true, 0.8f},
    };
    for (float duration : {0.0f, -1.0f}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.next) + (c.reVolume ? " reVolume " : " ") + std::to_string(duration));
            playMusic();
            act->bgmFade(aud, duration, c.next, c.reVolume);
            // A step that divided by the zero duration could yield a NaN. Asking for it separately
            // tells that failure from a merely wrong volume.
            EXPECT_FALSE(std::isnan(aud->volume()));
            EXPECT_FLOAT_EQ(aud->volume(), c.volume);
            EXPECT_EQ(aud->isPlaying(), c.playing);
            EXPECT_EQ(world.scheduler().count(), 0u);
        }
    }
}

// ---- random helpers ------------------------------------------------------------

TEST_F(Toolkit, RandomReachesBothEndsInStepsOfATenThousandth) {
    {
        // The lowest and highest sources force the two ends of the range, which chance draws might
        // not hit. Each has its own block, so it is gone before the next one takes over.
        engine::ScopedRandom low(std::make_unique<engine::LowestRandom>());
        EXPECT_EQ(act->random(1), 0);
    }
    {
        engine::ScopedRandom high(std::make_unique<engine::HighestRandom>());
        EXPECT_EQ(act->random(1), 1);
        EXPECT_EQ(act->random(2.5f), 2.5f);
    }
    engine::ScopedRandom seeded(std::make_unique<engine::SeededRandom>(7));
    for (int i = 0; i < 2000; ++i) {
        const float v = act->random(1);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 1);
        // A float close to 1 can be off by about 3e-8, which is 3e-4 after scaling, so the
        // tolerance leaves room for that but not for a finer step.
        ASSERT_NEAR(double(v) * 10000, std::round(double(v) * 10000), 2e-3);
    }
}

TEST_F(Toolkit, RandomNoOverlapSkipsTheNumberAndTheOneBefore) {
    const struct {
        // n is the number to avoid, together with the one before it, counted round the end. For 0
        // of 8 that rules out 0 and 7 and leaves 1 to 6; for 1 of 3 just 2 remains. With a length
        // of 0 the result is 0, which is not a usable index, so callers must check for an empty
        // list themselves.
        int n, length, lowest, highest;
    } cases[] = {
        {7, 8, 0, 5}, {0, 8, 1, 6}, {1, 3, 2, 2}, {2, 3, 0, 0},
        {0, 2, 1, 1}, {1, 2, 0, 0},  // too short to skip two: the other one
        {0, 1, 0, 0}, {3, 0, 0, 0},  // nothing to choose from
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " of " + std::to_string(c.length));
        {
            engine::ScopedRandom low(std::make_unique<engine::LowestRandom>());
            EXPECT_EQ(act->randomNoOverlap(c.n, c.length), c.lowest);
        }
        engine::ScopedRandom high(std::make_unique<engine::HighestRandom>());
        EXPECT_EQ(act->randomNoOverlap(c.n, c.length), c.highest);
    }
    engine::ScopedRandom seeded(std::make_unique<engine::SeededRandom>(11));
    for (int n = 0; n < 8; ++n) {
        std::set<int> seen;
        // Eight numbers less two leave six, and 400 draws are plenty to meet them all. The fixed
        // seed keeps the outcome the same on each run.
        for (int i = 0; i < 400; ++i) seen.insert(act->randomNoOverlap(n, 8));
        EXPECT_EQ(seen.size(), 6u) << n;
        EXPECT_FALSE(seen.contains(n));
        // Adding 7 modulo 8 is one step back with the wrap: 0 gives 7 and 5 gives 4.
        EXPECT_FALSE(seen.contains((n + 7) % 8));
        EXPECT_GE(*seen.begin(), 0);
        EXPECT_LE(*seen.rbegin(), 7);
    }
}

}  // namespace
