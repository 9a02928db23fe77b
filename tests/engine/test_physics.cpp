// 2D physics: bodies following gravity and impulses at a fixed step, trigger
// enter/exit (also when one side goes away mid-contact), and the colliders'
// own point tests used for pointer hits.
#include "engine/physics/physics.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/render/sprite.hpp"
#include "engine/world.hpp"

namespace engine {
namespace {

// Keeps every trigger event as text in the order it arrives. Tests compare the whole list, so a
// doubled, missing or swapped event fails them. The other object's name is read inside the
// callback, so an exit caused by a destroyed object still needs that object readable at that
// moment.
struct TriggerLog : Component, TriggerListener {
    std::vector<std::string> events;
    void onTriggerEnter(Collider2D& other) override { events.push_back("enter " + other.gameObject().name); }
    void onTriggerExit(Collider2D& other) override { events.push_back("exit " + other.gameObject().name); }
};

// Put on the zone ahead of its TriggerLog, so the log can show that an exception from one listener
// does not keep the next one from hearing the event.
struct ThrowOnEnter : Component, TriggerListener {
    void onTriggerEnter(Collider2D&) override { throw std::runtime_error("bad listener"); }
    void onTriggerExit(Collider2D&) override {}
};

// Eats whatever walks in.
struct Chomper : Component, TriggerListener {
    // Destroys the other object while enter events are still being handed out, so the delivery has
    // to cope with a collider whose object is already marked to go.
    void onTriggerEnter(Collider2D& other) override { world().destroy(&other.gameObject()); }
    void onTriggerExit(Collider2D&) override {}
};

using Strings = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
protected:
    // The members are built before this body runs, and a fresh fixture is made for each test, so
    // the registration is repeated within one process and has to stand that.
    PhysicsTest() { registerPhysicsComponents(); }

    // A trigger box with no Rigidbody2D: it moves by script alone and relies on the other side to
    // bring a body. The offset is from the object's own position, before scale.
    GameObject* zone(const char* name, Vec3 at, Vec2 size, Vec2 offset = {}) {
        GameObject* o = world.createObject(name);
        o->setPosition(at);
        auto* box = o->addComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = size;
        box->offset = offset;
        return o;
    }
    // A circle of radius 2 on a rigidbody with default settings, so it falls unless the test has
    // turned gravity off.
    GameObject* ball(const char* name, Vec3 at) {
        GameObject* o = world.createObject(name);
        o->setPosition(at);
        o->addComponent<Rigidbody2D>();
        o->addComponent<CircleCollider2D>()->radius = 2;
        return o;
    }
    // The object must carry a TriggerLog, as the result of getComponent is used unchecked. The
    // reference is to the live list, which later frames go on filling.
    static const Strings& log(GameObject* o) { return o->getComponent<TriggerLog>()->events; }
    void frames(int n) { world.runFrames(n, 1.0 / 60); }

    // Declared before physics, which is built from it, and so also destroyed after it.
    World world;
    Physics2D physics{world};
};

TEST_F(PhysicsTest, AFallingBodyEntersAndLeavesATriggerOnceWithScaleAndMirroringApplied) {
    struct Case {
        const char* name;
        // Set on the zone's parent, not on the zone, so a collider that looked at its own local
        // scale alone would get the place and width wrong.
        Vec3 zoneScale;
        Vec2 zoneSize, zoneOffset;
        float ballX;
        bool hits;
    };
    // The mirrored zone is 4 * 3 = 12 wide and spans x -36..-24, so a ball at 30 misses it. The
    // last zone shrinks from 32 to 32 * 0.25 = 8 and spans -4..4. A ball of radius 2 at x = 8
    // reaches in to 6 and misses, though it would hit the unscaled -16..16.
    const Case cases[] = {
        {"plain", {1, 1, 1}, {32, 8}, {}, 0, true},
        // Offset 10 on a -3 x scale puts a 12 wide zone at x = -30.
        {"mirrored, under it", {-3, 1, 1}, {4, 8}, {10, 0}, -30, true},
        {"mirrored, where it would be unmirrored", {-3, 1, 1}, {4, 8}, {10, 0}, 30, false},
        {"scaled down to 8 wide", {0.25f, 1, 1}, {32, 8}, {}, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics2D p(w);
        GameObject* parent = w.createObject("field");
        parent->setLocalScale(c.zoneScale);
        GameObject* z = w.createObject("zone", parent);
        // Added before the log on purpose: the throw comes while the log still waits for the same
        // event.
        z->addComponent<ThrowOnEnter>();
        auto* zoneLog = z->addComponent<TriggerLog>();
        auto* box = z->addComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = c.zoneSize;
        box->offset = c.zoneOffset;
        GameObject* b = w.createObject("ball");
        // At the zone the ball does about sqrt(2 * 157 * 40) = 112 units a second, under 2 a step.
        // Zone and ball together are 12 high, so the contact lasts several steps and cannot be
        // jumped over. The z of 3 is there to show that 2D physics hands it back untouched.
        b->setPosition({c.ballX, 40, 3});
        b->addComponent<Rigidbody2D>();
        b->addComponent<CircleCollider2D>()->radius = 2;
        auto* ballLog = b->addComponent<TriggerLog>();

        LogCapture logs;
        w.runFor(2.0, 1.0 / 60);

        // Free fall: 40 - 0.5 * 157 * 2^2, give or take the integrator.
        EXPECT_NEAR(b->position().y, -274, 5);
        EXPECT_FLOAT_EQ(b->position().x, c.ballX);
        EXPECT_EQ(b->position().z, 3);
        if (c.hits) {
            EXPECT_EQ(zoneLog->events, (Strings{"enter ball", "exit ball"}));
            EXPECT_EQ(ballLog->events, (Strings{"enter zone", "exit zone"}));
            // The exception has to surface in the log under the callback's name, not vanish or end
            // the frame.
            EXPECT_TRUE(logs.contains("onTriggerEnter")) << logs.text();
        } else {
            EXPECT_TRUE(zoneLog->events.empty());
            EXPECT_TRUE(ballLog->events.empty());
        }
    }
}

TEST_F(PhysicsTest, GravityOffKeepsABodyStill) {
    // The default is Earth's gravity at 16 units to the metre, about -157 units a second squared.
    EXPECT_EQ(physics.gravity(), (Vec2{0, -9.81f * 16}));
    struct Case {
        const char* name;
        // Fills the world and returns the crate. The scene case finds it by name and gives null if
        // loading failed, which the assert in the loop catches before the pointer is used.
        std::function<GameObject*(World&, Physics2D&)> make;
    };
    const Case cases[] = {
        {"set by code",
         [](World& w, Physics2D& p) {
             p.setGravity({0, 0});
             GameObject* o = w.createObject("crate");
             o->setPosition({10, 20, 5});
             o->addComponent<Rigidbody2D>();
             o->addComponent<BoxCollider2D>()->size = {4, 4};
             return o;
         }},
        {"said by the scene",
         [](World& w, Physics2D&) {
             EXPECT_TRUE(w.loadSceneFromJson(json::parse(R"({"objects": [
                 {"name": "settings", "components": [{"type": "physicsSettings", "fields": {"gravity": [0, 0]}}]},
                 {"name": "crate", "transform": {"position": [10, 20, 5]},
                  "components": [{"type": "rigidbody2D", "fields": {"mass": 3}},
                                 {"type": "boxCollider2D", "fields": {"size": [4, 4]}}]}]})"),
                                             "still"));
             return w.find("crate");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics2D p(w);
        GameObject* crate = c.make(w, p);
        ASSERT_NE(crate, nullptr);
        w.runFrames(60, 1.0 / 60);
        // Read after the frames, so the test leaves open at which point a scene's gravity is taken
        // up. The position is compared exactly, since a body with no force on it should not drift
        // even by rounding.
        EXPECT_EQ(p.gravity(), (Vec2{0, 0}));
        EXPECT_EQ(crate->position(), (Vec3{10, 20, 5}));
    }
}

TEST_F(PhysicsTest, AnImpulseGivesTheVelocityItsMassSaysAtTheFixedStep) {
    struct Case {
        const char* name;
        // When true, the impulse comes before any frame has run, and the rigidbody must keep it
        // for the body that is made later.
        bool beforeTheBodyExists;
        double dt, timeScale;
        int frames;
        float dx;
    };
    // Impulse 64 on mass 2: 32 units a second.
    const Case cases[] = {
        {"before the first step", true, 1.0 / 60, 1, 60, 32},
        {"on a live body", false, 1.0 / 60, 1, 60, 32},
        {"at 120 frames a second", false, 1.0 / 120, 1, 120, 32},
        {"at half speed", false, 1.0 / 60, 0.5, 60, 16},
        // 15 steps owed a frame, 5 taken: a third of a second in all.
        {"with long frames", false, 0.25, 1, 4, 32.0f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics2D p(w);
        p.setGravity({0, 0});
        GameObject* o = w.createObject("cart");
        auto* rb = o->addComponent<Rigidbody2D>();
        rb->mass = 2;
        o->addComponent<CircleCollider2D>()->radius = 2;
        // One frame gives physics the chance to make the body. The start is read afterwards, so
        // movement in this frame would not count.
        if (!c.beforeTheBodyExists) w.frame(1.0 / 60);
        const float x0 = o->position().x;
        rb->addImpulse({64, 0});
        // The new velocity must be readable at once, with no step in between, whether or not the
        // body exists yet.
        EXPECT_NEAR(rb->velocity().x, 32, 1e-3);
        w.time().timeScale = c.timeScale;
        w.runFrames(c.frames, c.dt);
        // One step moves the cart 32 / 60 = 0.53 units, so a tolerance of 0.01 fails on a single
        // step too many or too few.
        EXPECT_NEAR(o->position().x - x0, c.dx, 0.01);
        EXPECT_NEAR(o->position().y, 0, 1e-4);
        // Time scale and frame length change how many steps are taken, never the velocity itself,
        // and nothing damps it.
        EXPECT_NEAR(rb->velocity().x, 32, 1e-3);
    }
}

TEST_F(PhysicsTest, SetVelocityIsInUnitsPerSecond) {
    physics.setGravity({0, 0});
    GameObject* o = ball("cart", {0, 0, 0});
    auto* rb = o->getComponent<Rigidbody2D>();
    rb->setVelocity({0, -24});
    EXPECT_EQ(rb->velocity(), (Vec2{0, -24}));
    // Half a second at -24 gives -12. A velocity mistaken for metres would land 16 times too far
    // away.
    frames(30);
    EXPECT_NEAR(o->position().y, -12, 0.01);
    EXPECT_NEAR(rb->velocity().y, -24, 1e-3);
}

TEST_F(PhysicsTest, ObjectsMovedByScriptCarryTheirBodies) {
    physics.setGravity({0, 0});
    GameObject* b = ball("ball", {0, 0, 0});
    GameObject* z = zone("zone", {100, 0, 0}, {8, 8});
    z->addComponent<TriggerLog>();
    frames(60);  // long enough for the ball to fall asleep
    ASSERT_TRUE(log(z).empty());

    // The zone comes to a ball that sleeps. Moving the object must move its collider and wake the
    // pair, or no enter would be heard.
    z->setPosition({0, 0, 0});
    frames(2);
    EXPECT_EQ(log(z), (Strings{"enter ball"}));

    b->setPosition({200, 0, 0});
    frames(2);
    EXPECT_EQ(log(z), (Strings{"enter ball", "exit ball"}));
    // Compared exactly: the script's position has to win, with nothing written back over it from
    // the body's old place.
    EXPECT_EQ(b->position(), (Vec3{200, 0, 0}));
}

TEST_F(PhysicsTest, ASideGoingAwayMidContactEndsItForTheSurvivor) {
    struct Case {
        const char* name;
        bool zoneSurvives;
        // Either function gets the world and both objects. A null comeBack means that the change
        // is final and that no third round of frames is run.
        std::function<void(World&, GameObject* zone, GameObject* ball)> leave, comeBack;
        Strings survivorHears;
    };
    const Case cases[] = {
        {"ball destroyed", true, [](World& w, GameObject*, GameObject* b) { w.destroy(b); }, nullptr,
         {"enter ball", "exit ball"}},
        {"ball's collider destroyed", true,
         [](World& w, GameObject*, GameObject* b) { w.destroy(b->getComponent<CircleCollider2D>()); }, nullptr,
         {"enter ball", "exit ball"}},
        {"zone destroyed", false, [](World& w, GameObject* z, GameObject*) { w.destroy(z); }, nullptr,
         {"enter zone", "exit zone"}},
        {"ball deactivated and back", true, [](World&, GameObject*, GameObject* b) { b->setActive(false); },
         [](World&, GameObject*, GameObject* b) { b->setActive(true); }, {"enter ball", "exit ball", "enter ball"}},
        {"zone's collider disabled and back", false,
         [](World&, GameObject* z, GameObject*) { z->getComponent<BoxCollider2D>()->setEnabled(false); },
         [](World&, GameObject* z, GameObject*) { z->getComponent<BoxCollider2D>()->setEnabled(true); },
         {"enter zone", "exit zone", "enter zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Physics2D p(w);
        p.setGravity({0, 0});
        // Zone and ball both stay at the origin, so they overlap from the first step and any exit
        // must come from the side that leaves, not from movement.
        GameObject* z = w.createObject("zone");
        auto* box = z->addComponent<BoxCollider2D>();
        box->isTrigger = true;
        box->size = {16, 16};
        z->addComponent<TriggerLog>();
        GameObject* b = w.createObject("ball");
        b->addComponent<Rigidbody2D>();
        b->addComponent<CircleCollider2D>();
        b->addComponent<TriggerLog>();
        // Only the survivor's log is read, because in some cases the other object, and its log
        // with it, has been destroyed.
        GameObject* survivor = c.zoneSurvives ? z : b;

        w.runFrames(3, 1.0 / 60);
        c.leave(w, z, b);
        w.runFrames(3, 1.0 / 60);
        if (c.comeBack) {
            c.comeBack(w, z, b);
            w.runFrames(3, 1.0 / 60);
        }
        EXPECT_EQ(log(survivor), c.survivorHears);
    }
}

TEST_F(PhysicsTest, AListenerDestroyingWhatEnteredGetsItsExit) {
    physics.setGravity({0, 0});
    GameObject* z = zone("mouth", {0, 0, 0}, {16, 16});
    // The destroyer sits ahead of the log on the same object. The log therefore hears of the apple
    // after its destruction was asked for, and must still get both events with the right name.
    z->addComponent<Chomper>();
    z->addComponent<TriggerLog>();
    // Held by Ref, so that the test can ask whether the object is gone without touching a dead
    // pointer.
    Ref<GameObject> b = ball("apple", {0, 0, 0});
    frames(3);
    EXPECT_FALSE(b.alive());
    EXPECT_EQ(log(z), (Strings{"enter apple", "exit apple"}));
}

TEST_F(PhysicsTest, AnUnknownBodyTypeIsReportedOnceAndFalls) {
    GameObject* o = ball("bird", {0, 0, 0});
    o->getComponent<Rigidbody2D>()->bodyType = "flying";
    // Starts before the first frame, which is when the body is made and its type is looked at.
    LogCapture logs;
    frames(10);
    EXPECT_LT(o->position().y, 0);
    const std::string& t = logs.text();
    EXPECT_NE(t.find("unknown body type 'flying'"), std::string::npos) << t;
    // First and last place are equal if the word occurs once, but also if it is missing
    // altogether, so this counts only together with the check above. Ten frames pass, so a message
    // per frame would show up.
    EXPECT_EQ(t.find("flying"), t.rfind("flying")) << t;
}

TEST_F(PhysicsTest, ABodyNotSimulatedStaysPutTouchesNothingAndResumesWhenSwitchedBack) {
    GameObject* z = zone("zone", {0, 0, 0}, {16, 16});
    z->addComponent<TriggerLog>();
    GameObject* b = ball("ball", {0, 40, 0});
    auto* rb = b->getComponent<Rigidbody2D>();
    rb->simulated = false;
    frames(30);
    EXPECT_EQ(b->position(), (Vec3{0, 40, 0}));  // no fall

    b->setPosition({0, 0, 0});  // parked inside the zone by script
    frames(3);
    EXPECT_TRUE(log(z).empty());
    EXPECT_EQ(b->position(), (Vec3{0, 0, 0}));

    rb->simulated = true;
    // Two steps of falling cover about 0.13 units, far less than the zone's half height of 8, so
    // the ball is still inside when the log is read.
    frames(2);
    EXPECT_EQ(log(z), (Strings{"enter ball"}));
    EXPECT_LT(b->position().y, 0);  // falling again

    rb->simulated = false;  // switched off mid-contact: the contact ends
    frames(1);
    // Taken one frame after the switch, so the check below is about drift in the frames that
    // follow.
    const Vec3 held = b->position();
    frames(10);
    EXPECT_EQ(log(z), (Strings{"enter ball", "exit ball"}));
    EXPECT_EQ(b->position(), held);
}

// A body left alone is not worked on again, but any change brings it up to date:
// its collider's size, a move of its parent, its switches.
TEST_F(PhysicsTest, AnIdleBodyTakesUpEveryChangeOfItsOwnOrFromAbove) {
    physics.setGravity({0, 0});
    GameObject* cart = world.createObject("cart");
    GameObject* b = ball("ball", {0, 0, 0});
    b->setParent(cart);
    // The zone spans x 8..12 and the ball reaches to 2, so at first they are well apart.
    GameObject* z = zone("zone", {10, 0, 0}, {4, 4});
    z->addComponent<TriggerLog>();
    frames(60);  // asleep, untouched
    ASSERT_TRUE(log(z).empty());

    // The object does not move, but the circle now reaches x = 9 and overlaps the zone. A body
    // refreshed just on movement would miss this.
    b->getComponent<CircleCollider2D>()->radius = 9;
    frames(2);
    EXPECT_EQ(log(z), (Strings{"enter ball"}));

    // Moves the ball through its parent alone: its own local position stays the same, yet its
    // place in the world changes and the contact ends.
    cart->setPosition({0, 100, 0});
    frames(2);
    EXPECT_EQ(log(z), (Strings{"enter ball", "exit ball"}));

    cart->setPosition({0, 0, 0});
    frames(60);
    EXPECT_EQ(log(z), (Strings{"enter ball", "exit ball", "enter ball"}));
    // The two shapes still overlap when the flags are cleared, so the exit comes from the change
    // of flag and not from a gap.
    z->getComponent<BoxCollider2D>()->isTrigger = false;
    b->getComponent<CircleCollider2D>()->isTrigger = false;
    frames(2);  // no side a trigger any more: the contact is no news and ends
    EXPECT_EQ(log(z), (Strings{"enter ball", "exit ball", "enter ball", "exit ball"}));
}

// A world whose bodies all sleep is not stepped, yet a push or a new velocity
// through the rigidbody wakes it as ever.
TEST_F(PhysicsTest, ASleepingWorldWakesForAnImpulseOrAVelocity) {
    physics.setGravity({0, 0});
    GameObject* b = ball("ball", {0, 0, 0});
    frames(120);  // long asleep
    ASSERT_EQ(b->position(), (Vec3{0, 0, 0}));
    b->getComponent<Rigidbody2D>()->addImpulse({16, 0});  // one metre a second for a mass of 1
    frames(60);
    // One second at 16 units a second. A step is 16 / 60 = 0.27 units, so the tolerance lets
    // waking up cost one step but not two.
    EXPECT_NEAR(b->position().x, 16, 0.5f);

    b->getComponent<Rigidbody2D>()->setVelocity({0, 0});
    frames(120);  // asleep again
    // Read once the ball has stopped, so that the later push along y can be shown to leave x
    // alone.
    const float x = b->position().x;
    b->getComponent<Rigidbody2D>()->setVelocity({0, -32});
    frames(30);
    EXPECT_NEAR(b->position().y, -16, 0.5f);
    EXPECT_FLOAT_EQ(b->position().x, x);
}

// ---- point tests (no physics needed) -------------------------------------------------

TEST(ColliderPoints, FollowAMirroredScaledParent) {
    World w;
    GameObject* parent = w.createObject("cart");
    parent->setPosition({100, 50, 0});
    parent->setLocalScale({-2, 1, 1});
    GameObject* o = w.createObject("wheel", parent);
    o->setLocalPosition({10, 0, 0});
    auto* box = o->addComponent<BoxCollider2D>();
    box->offset = {4, 0};
    box->size = {8, 6};
    // The scale stretches the circle too: it reaches 6 along x but 3 along y. So (67, 50) is
    // inside at 2.5 local units from the centre, (72, 53.5) is outside at 3.5, and (66, 51) is
    // just outside at local (3, 1), which is 3.16 away.
    auto* circle = o->addComponent<CircleCollider2D>();
    circle->offset = {4, 0};
    circle->radius = 3;
    // The shapes' centre is at local (14, 0): world x = 100 - 2 * 14 = 72; the box spans x 64..80.
    struct Case {
        Vec2 point;
        bool inBox, inCircle;
    };
    const Case cases[] = {
        {{72, 50}, true, true},    {{65, 52.5f}, true, false}, {{63, 50}, false, false},
        {{81, 50}, false, false},  {{72, 53.5f}, false, false}, {{128, 50}, false, false},  // where it would be unmirrored
        {{67, 50}, true, true},    {{66, 51}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(box->containsPoint(c.point), c.inBox);
        EXPECT_EQ(circle->containsPoint(c.point), c.inCircle);
    }
}

TEST(ColliderPoints, AZeroSizeBoxTakesItsSpritesSizeAroundThePivot) {
    World w;
    SpriteLibrary sprites;
    SpriteAsset crate;
    crate.name = "crate";
    crate.pixels = Image(12, 8);
    crate.pivot = {6, 0};  // bottom centre: the box spans -6..6 by 0..8 around the object
    sprites.add(std::move(crate));
    // The services hold the library's address, so it has to stay alive for as long as the collider
    // asks for its sprite's size.
    w.services().sprites = &sprites;

    GameObject* o = w.createObject("crate");
    o->setPosition({20, 10, 0});
    o->addComponent<SpriteRenderer>()->spriteName = "crate";
    auto* box = o->addComponent<BoxCollider2D>();
    EXPECT_EQ(box->effectiveSize(), (Vec2{12, 8}));
    // The sprite's middle is at (6, 4) from its bottom-left corner. Less the pivot (6, 0), that
    // leaves (0, 4). With the object at (20, 10) the box covers x 14..26 and y 10..18, and the
    // points lie half a unit to either side of those edges.
    EXPECT_EQ(box->effectiveOffset(), (Vec2{0, 4}));
    const std::pair<Vec2, bool> cases[] = {
        {{20, 10.5f}, true}, {{25.5f, 17.5f}, true}, {{14.5f, 10.5f}, true},
        {{26.5f, 12}, false}, {{20, 9.5f}, false},  {{20, 18.5f}, false},
    };
    for (const auto& [point, inside] : cases)
        EXPECT_EQ(box->containsPoint(point), inside) << point.x << ", " << point.y;

    GameObject* bare = w.createObject("bare");
    auto* empty = bare->addComponent<BoxCollider2D>();
    // With neither a size nor a sprite the box has no area and must not be hit even at its own
    // position.
    EXPECT_FALSE(empty->containsPoint({0, 0}));
}

}  // namespace
}  // namespace engine
