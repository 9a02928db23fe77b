// The kidney's toxin particles (the pool, reuse, throws, outflow, leaving the
// kidney, whole-unit drawing) and the life bar's marks, dots and shake.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/register.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "dureza/toxin_script.hpp"
#include "engine/log.hpp"
#include "engine/physics/physics.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "engine/tween.hpp"
#include "engine/world.hpp"

namespace dureza {
namespace {

constexpr double kFrame = 1.0 / 64;  // exact in binary, so frame times add up exactly
constexpr float kMass = 100;         // heavy particles barely drift from their impulse

// Builds a whole kidney by hand: a block grid, three marker paths, a parked particle template and
// the life bar's marks. Random draws default to the lowest value and gravity is off, so positions
// and velocities can be worked out exactly. The world and its physics are members, so TearDown
// destroys the objects while both still exist.
class ToxinParticles : public ::testing::Test {
protected:
    void SetUp() override {
        engine::registerRenderComponents();
        engine::registerPhysicsComponents();
        farm::registerGameComponents();
        // With gravity off, a particle moves only by the impulse of its throw, so a height set by
        // a test stays put through the next frame.
        physics.setGravity({0, 0});

        // The template waits under an inactive holder, as a scene template never runs.
        engine::GameObject* holder = world.createObject("templates");
        holder->setActive(false);
        engine::GameObject* t = world.createObject("toxin", holder);
        t->addComponent<engine::SpriteRenderer>();
        // A throw's impulse of 30 on a mass of 100 gives 0.3 units a second, so a particle drifts
        // less than half a unit in 1.2 s and cannot wander out of the kidney before it flows.
        t->addComponent<engine::Rigidbody2D>()->mass = kMass;
        t->addComponent<engine::CircleCollider2D>()->radius = 0.5f;
        t->addComponent<toxinScript>();

        kidney = world.createObject("kidney");
        kidney->setActive(false);  // its set-up waits until the scene data is in
        kidney->tag = "Mavik";
        mavik = kidney->addComponent<mavikScript>();
        panel = world.createObject("panel", kidney);
        panel->setLocalPosition({0, 64, 0});
        group = world.createObject("toxinGroup", panel);
        for (int i = 0; i < gridCells; ++i) {
            engine::GameObject* o = world.createObject("block" + std::to_string(i), panel);
            // Block ids run row by row: id 0 is row 0, column 0, and the last id, gridCells - 1,
            // is row 3, column 5. The tests rely on this when they mix ids with cells.
            o->setLocalPosition({cellX(i % gridColumns), cellY(i / gridColumns), 0});
            o->addComponent<engine::SpriteRenderer>();
            o->addComponent<bloodBlockScript>();
        }
        // Path p ends at x 10 p; every marker lies inside the kidney.
        std::vector<Obj>* paths[] = {&mavik->outcodeLineObjects, &mavik->outcodeLineObjects1,
                                     &mavik->outcodeLineObjects2};
        for (int p = 0; p < 3; ++p)
            for (int k = 1; k <= 6; ++k) {
                engine::GameObject* marker = world.createObject("marker", panel);
                // Path 0 runs from x -5 to 0 and path 2 from x 15 to 20, so the final x of a
                // particle tells which path it took. The height of -60 lies between the limits at
                // which particles go back to the pool.
                marker->setLocalPosition({static_cast<float>(10 * p - 6 + k), -60, 0});
                paths[p]->emplace_back(marker);
            }
        mavik->toxinTemplate = t;
        mavik->toxinGroup = group;
        mavik->toxinSprites = {"toxin_0", "toxin_1", "toxin_2", "toxin_3", "toxin_gray"};
        Obj* marks[] = {&mavik->lifeBarBlack, &mavik->lifeBarGray, &mavik->lifeBarWeakerLine};
        for (Obj* mark : marks) {
            engine::GameObject* o = world.createObject("mark", kidney);
            // The y of 3 and z of 2 are there to be preserved: the life bar setters may change x
            // alone, and MarksSitOnTheFiftyUnitBar compares the whole position.
            o->setLocalPosition({7, 3, 2});
            o->addComponent<engine::SpriteRenderer>();
            *mark = o;
        }
        dots = world.createObject("dots", kidney);
        dots->addComponent<engine::SpriteRenderer>();
        // Dots begin hidden, so finding them active later proves that an effect has shown them.
        dots->setActive(false);
        mavik->lifeBarGrayEffectDots = dots;

        // The template, sprites, markers and marks must be assigned before this line, because
        // activation lets the set-up run and the set-up builds the pool from them.
        kidney->setActive(true);
        world.frame(kFrame);  // set-up and start
        // Colours 2 and 3 alternate like a chessboard, so no two neighbours match. A test that
        // places colour 0 or 1 therefore knows exactly which blocks belong to its group.
        for (int r = 0; r < gridRows; ++r)
            for (int c = 0; c < gridColumns; ++c) mavik->grid().setBlock({r, c}, 2 + (r + c) % 2, 0);
    }
    void TearDown() override { world.destroyAll(); }

    toxinScript* toxin(int i) { return mavik->toxinObjects.at(static_cast<size_t>(i))->getComponent<toxinScript>(); }
    toxinScript* toxinOf(engine::GameObject* o) { return o->getComponent<toxinScript>(); }
    bloodBlockScript* block(int id) { return mavik->blocks.at(static_cast<size_t>(id)).get(); }
    // A true entry in toxinChecks marks a particle in use, so adding up the flags counts them.
    int inUse() {
        int n = 0;
        for (bool b : mavik->toxinChecks) n += b;
        return n;
    }
    // Lists the particles by pool number, not in the order they were thrown.
    std::vector<toxinScript*> inUseParticles() {
        std::vector<toxinScript*> out;
        for (int i = 0; i < mavikScript::toxinLength; ++i)
            if (mavik->toxinChecks[static_cast<size_t>(i)]) out.push_back(toxin(i));
        return out;
    }
    // A pooled particle has status 0, is disabled, is out of the physics simulation, waits at
    // world position (0, 1000) and has its flag cleared. Its object stays active, as the set-up
    // test checks, so reuse needs no activation.
    void expectPooled(toxinScript* t) {
        EXPECT_EQ(t->status, 0);
        EXPECT_FALSE(t->enabled());
        EXPECT_FALSE(t->gameObject().getComponent<engine::Rigidbody2D>()->simulated);
        EXPECT_FLOAT_EQ(t->gameObject().position().x, 0);
        EXPECT_FLOAT_EQ(t->gameObject().position().y, 1000);
        EXPECT_FALSE(mavik->toxinChecks.at(static_cast<size_t>(t->number)));
    }
    engine::SpriteRenderer* sprite(engine::GameObject* o) { return o->getComponent<engine::SpriteRenderer>(); }
    float markX(const Obj& mark) { return mark->localPosition().x; }

    engine::LogCapture quiet;  // the kidney runs without a core here
    // Each draw gives its lowest value unless a test puts its own ScopedRandom over this one for
    // the length of its scope.
    engine::ScopedRandom random{std::make_unique<engine::LowestRandom>()};
    engine::World world;
    engine::Physics2D physics{world};
    engine::GameObject* kidney = nullptr;
    engine::GameObject* panel = nullptr;
    engine::GameObject* group = nullptr;
    engine::GameObject* dots = nullptr;
    mavikScript* mavik = nullptr;
};

// ---- the pool -------------------------------------------------------------------------

TEST_F(ToxinParticles, SetUpMakesTheWholePoolOnceAndParksIt) {
    // The sizes are asserted first because toxin(i) indexes with at(), which would throw on a
    // short pool.
    ASSERT_EQ(mavik->toxinObjects.size(), static_cast<size_t>(mavikScript::toxinLength));
    ASSERT_EQ(mavik->toxinChecks.size(), mavik->toxinObjects.size());
    ASSERT_EQ(mavik->toxinPositionY.size(), mavik->toxinObjects.size());
    // Collecting the object pointers in a set shows that no two pool slots share one object.
    std::set<engine::GameObject*> distinct;
    for (int i = 0; i < mavikScript::toxinLength; ++i) {
        toxinScript* t = toxin(i);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->number, i);
        EXPECT_EQ(t->gameObject().parent(), group);
        EXPECT_TRUE(t->gameObject().activeInHierarchy());
        expectPooled(t);
        distinct.insert(&t->gameObject());
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(mavikScript::toxinLength));
    // Point 0 is filled at launch; 1..6 are the markers.
    ASSERT_EQ(mavik->outCodeLinePositions2.size(), 7u);
    // Marker k of path p sits at 10p - 6 + k, so the sixth marker of path 2 is at 20 - 6 + 6 = 20.
    EXPECT_FLOAT_EQ(mavik->outCodeLinePositions2[6].x, 20);

    // Throwing never makes objects.
    const size_t objects = world.objects().size();
    // These calls ask for 400 particles in all. The pool must end up fully in use while the number
    // of objects in the world stays as it was.
    for (int i = 0; i < 40; ++i) block(0)->toxinCreate(10, false);
    EXPECT_EQ(world.objects().size(), objects);
    EXPECT_EQ(inUse(), mavikScript::toxinLength);
}

// Runs outside the fixture because the fixture supplies a template. The kidney must start up
// without one, and both kinds of throw must return without making an object.
TEST(ToxinParticlesNoTemplate, WithoutATemplateNothingIsThrownAndItIsSaidOnce) {
    engine::registerPhysicsComponents();
    farm::registerGameComponents();
    engine::LogCapture log;
    engine::World world;
    engine::GameObject* kidney = world.createObject("kidney");
    kidney->setActive(false);
    kidney->tag = "Mavik";
    auto* mavik = kidney->addComponent<mavikScript>();
    engine::GameObject* b = world.createObject("block", kidney);
    auto* blood = b->addComponent<bloodBlockScript>();
    kidney->setActive(true);
    world.frame(kFrame);
    // Counted after the first frame, so whatever the set-up makes is already included and only the
    // throws could change the number.
    const size_t objects = world.objects().size();
    EXPECT_EQ(mavik->callToxin(), nullptr);
    blood->toxinCreate(3, false);
    blood->toxinCreate(9, true);
    world.frame(kFrame);
    EXPECT_EQ(world.objects().size(), objects);
    const std::string& text = log.text();
    const auto first = text.find("no toxin particle template");
    ASSERT_NE(first, std::string::npos) << text;
    // Searching again from one character past the first hit proves the message appears once,
    // although several calls had to do without the template.
    EXPECT_EQ(text.find("no toxin particle template", first + 1), std::string::npos) << text;
    EXPECT_EQ(text.find("path markers"), std::string::npos) << text;  // nothing walks the paths
    world.destroyAll();
}

// Covers the choice made by callToxin: the lowest free number while there is one, otherwise the
// particle in use with the lowest recorded height.
TEST_F(ToxinParticles, CallTakesTheFirstFreeThenTheDeepestAndNeverOneTwiceInAFrame) {
    engine::GameObject* first = mavik->callToxin();
    EXPECT_EQ(toxinOf(first)->number, 0);
    EXPECT_EQ(toxinOf(first)->status, 1);
    EXPECT_TRUE(toxinOf(first)->enabled());
    EXPECT_TRUE(first->getComponent<engine::Rigidbody2D>()->simulated);
    toxinOf(first)->sleep();
    EXPECT_EQ(toxinOf(mavik->callToxin())->number, 0);  // free again

    // Starts at 1 because particle 0 is already in use from the call above. After this loop no
    // slot is free, so the next call has to take one over.
    for (int i = 1; i < mavikScript::toxinLength; ++i) mavik->callToxin();
    ASSERT_EQ(inUse(), mavikScript::toxinLength);
    // Heights -30..-36 everywhere, 123 and 200 the deepest (first of equals: 123), 50 next.
    for (int i = 0; i < mavikScript::toxinLength; ++i) {
        // These heights all lie within the area where particles may stay, so the frame below
        // records them without sending one back to the pool.
        const float y = i == 123 || i == 200 ? -66.0f : i == 50 ? -50.0f : -30.0f - static_cast<float>(i % 7);
        toxin(i)->gameObject().setLocalPosition({0, y, 0});
    }
    world.frame(kFrame);  // each records its height
    EXPECT_FLOAT_EQ(mavik->toxinPositionY[123], -66);

    // 123 is still on a path: the take-over completes it at once.
    engine::GameObject* deep = &toxin(123)->gameObject();
    // Five seconds is far longer than the test runs, so the particle can only stand at (5, -40, 0)
    // if the take-over itself finished the move.
    toxin(123)->path = world.tweens().localMoveTo(*deep, {5, -40, 0}, 5.0);
    const int lives = toxin(123)->throwCount;

    std::vector<int> taken;
    // No frame passes between these calls, so the recorded heights are not refreshed. Taking 123
    // sets its record to 0, which lets the next call find 200 at -66 and the third find 50 at -50;
    // without that reset 123 would be picked each time.
    for (int k = 0; k < 3; ++k) taken.push_back(toxinOf(mavik->callToxin())->number);
    EXPECT_EQ(taken, (std::vector<int>{123, 200, 50}));
    EXPECT_FLOAT_EQ(mavik->toxinPositionY[123], 0);
    EXPECT_FALSE(world.tweens().active(toxin(123)->path));
    EXPECT_EQ(deep->localPosition(), (engine::Vec3{5, -40, 0}));
    // The count goes up with each take-over, which tells one life of a particle from the next.
    EXPECT_EQ(toxin(123)->throwCount, lives + 1);
    EXPECT_EQ(inUse(), mavikScript::toxinLength);
}

// ---- throws -----------------------------------------------------------------------

TEST_F(ToxinParticles, AnExplodingLevel3BlockThrowsItsOldColourAndEachFlowsOutAndComesBack) {
    // Follows one explosion from the grid model through the event to the particles, and the
    // particles from the throw to the path and back to the pool. The same block gives 9 particles
    // normally and 4 in festival mode.
    struct Case {
        const char* name;
        bool festival;
        int particles;
    };
    for (const Case c : {Case{"normal", false, 9}, Case{"festival", true, 4}}) {
        SCOPED_TRACE(c.name);
        // Frees what an earlier case may have left in use, so that inUseParticles lists this
        // case's throw alone.
        for (toxinScript* t : inUseParticles()) t->sleep();
        for (int r = 0; r < gridRows; ++r)
            for (int col = 0; col < gridColumns; ++col) mavik->grid().setBlock({r, col}, 2 + (r + col) % 2, 0);
        const int id = gridCells - 1;  // row 3, column 5, alone in its colour
        mavik->grid().setBlock({3, 5}, 1, 3);
        // The kidney and its grid each hold a boost flag, and the test sets both to the same
        // value.
        mavik->isBoost = c.festival;
        mavik->grid().isBoost = c.festival;
        // The power is far beyond the block's life, so a single tap is enough to finish it. The
        // tap still answers Damaged; the explosion is read from the events after a step.
        mavik->grid().power = 1e6f;
        ASSERT_EQ(mavik->grid().tapBlock(id), TapKind::Damaged);
        mavik->grid().step(static_cast<float>(kFrame));
        GridEvents events = mavik->grid().takeEvents();
        ASSERT_EQ(events.blocks.size(), 1u);
        const BlockExplodedEvent e = events.blocks[0];
        EXPECT_EQ(e.toxinParticles, c.particles);
        mavik->grid().setNumber(id, 2, 0);  // the model has moved on to the next colour
        // An explosion throw takes its colour from lastExplosion. The grid already says colour 2
        // here, so the sprite toxin_1 below can only come from the event.
        block(id)->lastExplosion = e;
        block(id)->toxinCreate(e.toxinParticles, true);

        const std::vector<toxinScript*> thrown = inUseParticles();
        ASSERT_EQ(thrown.size(), static_cast<size_t>(c.particles));
        // The block's position is its corner and its centre lies 4.5 units further on each axis.
        // The lowest draws then place the particle 3.5 units left of and below that centre.
        const engine::Vec3 centre = block(id)->gameObject().position() + engine::Vec3{4.5f, 4.5f, 0};
        for (toxinScript* t : thrown) {
            engine::SpriteRenderer* spr = sprite(&t->gameObject());
            EXPECT_EQ(spr->spriteName, "toxin_1");
            EXPECT_EQ(spr->sortingOrder, 12);
            EXPECT_EQ(spr->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));  // the low draw never whitens
            // Lowest draws: U = V = 0, the lower-left corner and an impulse up and to the left.
            EXPECT_FLOAT_EQ(t->gameObject().position().x, centre.x - 3.5f);
            EXPECT_FLOAT_EQ(t->gameObject().position().y, centre.y - 3.5f);
            const engine::Vec2 v = t->gameObject().getComponent<engine::Rigidbody2D>()->velocity();
            // Velocity is impulse over mass: 30 / 100 = 0.3, to the left on x and up on y.
            EXPECT_NEAR(v.x, -30 / kMass, 1e-4);
            EXPECT_NEAR(v.y, 30 / kMass, 1e-4);
        }

        // Stops two frames short of 0.8 s to show that no particle leaves early; the three frames
        // after it then carry the time past 0.8 s.
        world.runFor(0.8 - 2 * kFrame, kFrame);
        for (toxinScript* t : thrown) EXPECT_EQ(t->status, 1);
        world.runFor(3 * kFrame, kFrame);  // the lowest draw flows at 0.8 s, along path 0
        for (toxinScript* t : thrown) {
            EXPECT_EQ(t->status, 2);
            // On its path the particle is moved by a tween, so physics must let go of it. The
            // higher sorting order shows that the change to flowing has happened.
            EXPECT_FALSE(t->gameObject().getComponent<engine::Rigidbody2D>()->simulated);
            EXPECT_EQ(sprite(&t->gameObject())->sortingOrder, 14);
        }
        // Two seconds bring the particle to the end of its path but not yet into the pool. It is
        // still in status 2 there, and the next 0.15 s returns it.
        world.runFor(2.0, kFrame);
        for (toxinScript* t : thrown) {
            EXPECT_EQ(t->status, 2);
            EXPECT_NEAR(t->gameObject().localPosition().x, 0, 1e-3);  // the end of path 0
            EXPECT_NEAR(t->gameObject().localPosition().y, -60, 1e-3);
        }
        world.runFor(0.15, kFrame);
        for (toxinScript* t : thrown) expectPooled(t);
    }
}

TEST_F(ToxinParticles, TheHighDrawFlowsLaterAlongTheLastPath) {
    engine::ScopedRandom high{std::make_unique<engine::HighestRandom>()};
    // The third value is the colour, 3, which selects the sprite toxin_3. The draws do not affect
    // that choice.
    block(0)->lastExplosion = BlockExplodedEvent{0, {0, 0}, 3, 0, 0, 100, 0, 1, 0};
    block(0)->toxinCreate(1, true);
    toxinScript* t = inUseParticles().at(0);
    EXPECT_EQ(sprite(&t->gameObject())->spriteName, "toxin_3");
    // Highest draws put the particle at the upper-right corner; gravity is off and it is heavy.
    world.runFor(1.2 - 2 * kFrame, kFrame);
    EXPECT_EQ(t->status, 1);
    world.runFor(3 * kFrame, kFrame);
    EXPECT_EQ(t->status, 2);
    world.runFor(2.0, kFrame);
    // Path 2 ends at x 20. The lowest draw took path 0, so the two tests cover both ends of the
    // choice.
    EXPECT_NEAR(t->gameObject().localPosition().x, 20, 1e-3);
}

TEST_F(ToxinParticles, DamageThrowsGrayParticlesCappedAtThreeABlock) {
    // Columns 4 and 5 of the bottom row form a group of colour 0.
    mavik->grid().setBlock({3, 4}, 0, 0);
    // These two cells are neighbours and the only ones of colour 0, so a tap on the last block
    // damages both.
    mavik->grid().setBlock({3, 5}, 0, 0);
    // 5.5 tenths of the life: 5 particles' worth, 3 thrown.
    mavik->grid().power = 0.55f * mavik->grid().block(gridCells - 1).maxLife;
    block(gridCells - 1)->onPointerDown({}, 0);
    const std::vector<toxinScript*> thrown = inUseParticles();
    // Two blocks at three particles each make 6; without the cap the damage would be worth 5 each,
    // 10 in all.
    ASSERT_EQ(thrown.size(), 6u);
    for (toxinScript* t : thrown) {
        EXPECT_EQ(sprite(&t->gameObject())->spriteName, "toxin_gray");
        EXPECT_EQ(t->status, 1);
    }
    // Runs past 1.2 s, the latest time at which an exploded particle starts to flow, so a gray one
    // that meant to leave would have done so.
    world.runFor(1.5, kFrame);
    for (toxinScript* t : thrown) EXPECT_EQ(t->status, 1);  // gray ones stay in the kidney
}

// Checks the limit between gray and white under the highest draw. For level 3 the share of life
// left counts 13 times: 13 x 0.70 = 9.1 floors to 9 and stays gray, while 13 x 0.69 = 8.97 floors
// to 8 and turns white.
TEST_F(ToxinParticles, BadlyDamagedBlocksThrowWhiteWhenTheDrawIsHigh) {
    struct Case {
        const char* name;
        int level;
        float life;  // of 100
        bool ex;
        bool white;
    };
    const Case cases[] = {
        {"whole", 0, 100, false, false},
        {"level 0 at 85", 0, 85, false, true},
        {"level 3 at 70: floor(9.1)", 3, 70, false, false},
        {"level 3 at 69: floor(8.97)", 3, 69, false, true},
        {"dead, from its explosion", 2, 0, true, true},
    };
    engine::ScopedRandom high{std::make_unique<engine::HighestRandom>()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (toxinScript* t : inUseParticles()) t->sleep();
        mavik->grid().setBlock({0, 0}, 0, c.level);
        const float full = mavik->grid().block(0).maxLife;
        if (c.ex) {
            // The level and life of a dead block come from the event. The grid's block 0 is still
            // at full life here, so reading it instead would give a gray particle.
            block(0)->lastExplosion = BlockExplodedEvent{0, {0, 0}, 0, c.level, c.life, 100, 0, 1, 0};
        } else if (c.life < 100) {
            // For 85 percent the power is 0.15 of the full life, so one tap takes off exactly what
            // is to be missing.
            mavik->grid().power = (100 - c.life) / 100 * full;  // one tap leaves c.life percent
            ASSERT_EQ(mavik->grid().tapBlock(0), TapKind::Damaged);
            // Drains the tap's events so that none are left over for the next case.
            mavik->grid().takeEvents();
            // Makes sure the intended share was reached, since the level 3 cases lie only one
            // percent apart across the limit.
            ASSERT_NEAR(mavik->grid().block(0).life / full, c.life / 100, 1e-5);
        }
        block(0)->toxinCreate(1, c.ex);
        const std::vector<toxinScript*> thrown = inUseParticles();
        ASSERT_EQ(thrown.size(), 1u);
        const engine::Color expected = c.white ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1};
        EXPECT_EQ(sprite(&thrown[0]->gameObject())->color, expected);
    }
}

// A particle carries a velocity, a timer and a sprite from its last throw, and none of these may
// affect the next one.
TEST_F(ToxinParticles, AReusedParticleForgetsItsLastLife) {
    block(0)->lastExplosion = BlockExplodedEvent{0, {0, 0}, 0, 0, 0, 100, 0, 1, 0};
    block(0)->toxinCreate(1, true);  // would flow out at 0.8 s
    toxinScript* t = inUseParticles().at(0);
    auto* rb = t->gameObject().getComponent<engine::Rigidbody2D>();
    world.frame(kFrame);
    // At 500 units a second the particle covers about 125 units in the quarter second below, well
    // out of the area, so it is pooled before its 0.8 s timer is due.
    rb->setVelocity({500, 500});
    world.runFor(0.25, kFrame);  // far out of the kidney: back in the pool
    expectPooled(t);

    block(0)->toxinCreate(1, false);  // the same particle, now gray
    ASSERT_EQ(inUseParticles().at(0), t);
    // The new impulse must act on a stopped body. With the old velocity still in place, x would
    // read about 499.7 instead of -0.3.
    EXPECT_NEAR(rb->velocity().x, -30 / kMass, 1e-4);
    EXPECT_NEAR(rb->velocity().y, 30 / kMass, 1e-4);
    // About 0.27 s of the first throw's 0.8 s have passed, so its timer would come due roughly
    // half way through this second.
    world.runFor(1.0, kFrame);
    EXPECT_EQ(t->status, 1);  // the first throw's timer has no say over this one
}

// ---- the particle's frame ---------------------------------------------------------------

TEST_F(ToxinParticles, LeavingTheKidneyAreaReturnsToThePool) {
    struct Case {
        float y;
        bool stays;
    };
    // The heights are local and lie on both sides of each limit: -21.5 is out and -21.6 is in at
    // the top, -67 is in and -67.1 is out at the bottom.
    const Case cases[] = {{-21.5f, false}, {-21.6f, true}, {-40, true}, {-67, true}, {-67.1f, false}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        for (toxinScript* t : inUseParticles()) t->sleep();
        toxinScript* t = toxinOf(mavik->callToxin());
        t->gameObject().setLocalPosition({0, c.y, 0});
        world.frame(kFrame);
        if (c.stays) {
            EXPECT_EQ(t->status, 1);
            EXPECT_FLOAT_EQ(mavik->toxinPositionY[static_cast<size_t>(t->number)], c.y);
        } else {
            expectPooled(t);
            // A pooled particle's record must go back to 0, or callToxin could take its old depth
            // for that of a particle in use.
            EXPECT_FLOAT_EQ(mavik->toxinPositionY[static_cast<size_t>(t->number)], 0);
        }
    }
}

TEST_F(ToxinParticles, ParticlesAreDrawnAtWholeUnitsAndKeepTheirFractions) {
    toxinScript* t = toxinOf(mavik->callToxin());
    t->gameObject().setLocalPosition({1.5f, -30.5f, 0.25f});
    engine::Vec3 drawn;
    // The hook looks at the position during the draw phase, where it is rounded. After the frame
    // the exact position is back, so slow movement is not lost to rounding. The hook refers to
    // locals and is removed before they go.
    const int hook = world.addFrameHook(engine::FramePhase::Draw, [&] { drawn = t->gameObject().localPosition(); });
    world.frame(kFrame);
    world.removeFrameHook(hook);
    EXPECT_EQ(drawn, (engine::Vec3{2, -30, 0.25f}));  // halves to even
    EXPECT_EQ(t->gameObject().localPosition(), (engine::Vec3{1.5f, -30.5f, 0.25f}));
}

// ---- the life bar -----------------------------------------------------------------------

TEST_F(ToxinParticles, MarksSitOnTheFiftyUnitBar) {
    enum class Mark { Black, Gray, Line };
    struct Case {
        const char* name;
        Mark mark;
        float v;
        float x;
    };
    // The black and gray marks stand at 50v - 50 and the weakness line at 50v, each rounded to a
    // whole unit with halves going to the even one. For v = 0.25 that is -37.5, so -38, for gray
    // and 12.5, so 12, for the line.
    const Case cases[] = {
        {"gray, no toxin", Mark::Gray, 0, -50},
        {"gray, full", Mark::Gray, 1, 0},
        {"gray, -37.5 to even", Mark::Gray, 0.25f, -38},
        {"black, -12.5 to even", Mark::Black, 0.75f, -12},
        {"black, no floor", Mark::Black, 0, -50},
        {"weakness line at 0.6", Mark::Line, 0.6f, 30},
        {"weakness line, 12.5 to even", Mark::Line, 0.25f, 12},
        {"weakness line, 37.5 to even", Mark::Line, 0.75f, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::GameObject* mark = nullptr;
        float stored = -1;
        switch (c.mark) {
            case Mark::Black:
                mavik->lifeBarBlackSet(c.v);
                mark = mavik->lifeBarBlack.get();
                stored = mavik->lifeBarBlackValue;
                break;
            case Mark::Gray:
                mavik->lifeBarGraySet(c.v);
                mark = mavik->lifeBarGray.get();
                stored = mavik->lifeBarGrayValue;
                break;
            case Mark::Line:
                mavik->lifeBarWeakerLineSet(c.v);
                mark = mavik->lifeBarWeakerLine.get();
                stored = mavik->lifeBarWeakerLineValue;
                break;
        }
        // The stored value is the one passed in; the rounding affects only where the mark stands.
        EXPECT_FLOAT_EQ(stored, c.v);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->localPosition(), (engine::Vec3{c.x, 3, 2}));
    }
}

TEST_F(ToxinParticles, BadValuesAndMissingMarksAreReportedNotFollowed) {
    engine::LogCapture log;
    mavik->lifeBarGraySet(0.5f);
    // NaN and infinity are both tried, and the black mark gets them negated, so negative infinity
    // is covered too.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        mavik->lifeBarGraySet(bad);
        mavik->lifeBarBlackSet(-bad);
    }
    EXPECT_FLOAT_EQ(mavik->lifeBarGrayValue, 0.5f);
    // The mark stays where the last good value put it: 50 x 0.5 - 50 = -25.
    EXPECT_FLOAT_EQ(markX(mavik->lifeBarGray), -25);
    EXPECT_TRUE(std::isfinite(mavik->lifeBarBlackValue));
    EXPECT_TRUE(log.contains("lifeBarGraySet ignores")) << log.text();

    // Far beyond the bar still lands somewhere sane.
    mavik->lifeBarWeakerLineSet(1e30f);
    // The position is limited to 1e6, so a huge but finite value is accepted where an infinite one
    // is ignored.
    EXPECT_FLOAT_EQ(markX(mavik->lifeBarWeakerLine), 1e6f);

    mavik->lifeBarWeakerLine = Obj{};
    log.clear();
    // Without a mark object the value is still stored. Two calls are made so that the search below
    // can show the message came once.
    mavik->lifeBarWeakerLineSet(0.3f);
    mavik->lifeBarWeakerLineSet(0.4f);
    EXPECT_FLOAT_EQ(mavik->lifeBarWeakerLineValue, 0.4f);
    const std::string& text = log.text();
    const auto first = text.find("no lifeBarWeakerLine object");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("no lifeBarWeakerLine object", first + 1), std::string::npos) << text;
}

TEST_F(ToxinParticles, DotsFollowTheGrayMarkLeftButNotWhileTheyStillFade) {
    auto* spr = sprite(dots);
    mavik->lifeBarGraySet(0.5f);  // the first placing: nothing to compare with
    EXPECT_FALSE(dots->activeSelf());
    mavik->lifeBarGraySet(0.6f);  // right: toxin rising
    EXPECT_FALSE(mavik->isLifeBarCleanEffect);
    EXPECT_FALSE(dots->activeSelf());

    mavik->lifeBarGraySet(0.4f);  // left
    EXPECT_TRUE(mavik->isLifeBarCleanEffect);
    EXPECT_TRUE(dots->activeSelf());
    EXPECT_FLOAT_EQ(spr->color.a, 1);
    world.runFor(0.5, kFrame);
    EXPECT_NEAR(spr->color.a, 0.5f, 0.05f);
    // A restarted fade would put the alpha back to 1 and leave the dots visible half a second
    // later. The mark itself still moves at once, to 50 x 0.3 - 50 = -35.
    mavik->lifeBarGraySet(0.3f);  // left again while fading: the same fade goes on
    EXPECT_FLOAT_EQ(markX(mavik->lifeBarGray), -35);
    world.runFor(0.5, kFrame);
    EXPECT_FALSE(mavik->isLifeBarCleanEffect);
    EXPECT_FALSE(dots->activeSelf());
    EXPECT_FLOAT_EQ(spr->color.a, 0);

    // Once the fade has ended, the next move to the left starts a new one at full alpha.
    mavik->lifeBarGraySet(0.2f);
    EXPECT_TRUE(dots->activeSelf());
    EXPECT_FLOAT_EQ(spr->color.a, 1);
}

TEST_F(ToxinParticles, TheShakeStepsLeftAndBackOnTime) {
    auto* spr = sprite(mavik->lifeBarGray.get());
    mavik->lifeBarGraySet(0.5f);  // x -25
    const double start = world.time().time;
    mavik->lifeBarGrayEffect();
    EXPECT_TRUE(mavik->isLifeBarEffect);
    EXPECT_EQ(spr->color, (engine::Color{1, 129 / 255.0f, 139 / 255.0f, 1}));

    // When each position first shows, in game time after the start.
    std::vector<std::pair<float, double>> changes;
    float last = markX(mavik->lifeBarGray);
    // The limit of one second keeps the loop from running forever if the shake does not end.
    while (mavik->isLifeBarEffect && world.time().time - start < 1) {
        world.frame(kFrame);
        if (markX(mavik->lifeBarGray) != last) {
            last = markX(mavik->lifeBarGray);
            changes.emplace_back(last, world.time().time - start);
        }
    }
    // The mark goes three units left at 0.02 s a step, holds for 0.05 s and comes back at the same
    // pace. A frame lasts about 0.0156 s, less than a step, so each position gets a frame of its
    // own.
    const std::pair<float, double> expected[] = {{-26, 0.02}, {-27, 0.04}, {-28, 0.06},
                                                 {-27, 0.11}, {-26, 0.13}, {-25, 0.15}};
    ASSERT_EQ(changes.size(), std::size(expected));
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].first, expected[i].first);
        // A step shows on the first frame at or after its time. The one due at 0.02 s appears on
        // the second frame, at 0.03125 s, which is within one frame of it.
        EXPECT_GE(changes[i].second, expected[i].second - 1e-9);
        EXPECT_LT(changes[i].second, expected[i].second + kFrame);
    }
    EXPECT_FALSE(mavik->isLifeBarEffect);
    EXPECT_EQ(spr->color, (engine::Color{1, 1, 1, 1}));
}

TEST_F(ToxinParticles, ASecondShakeStartsFromTheDisplacedMarkAndEndsThere) {
    mavik->lifeBarGraySet(0.5f);  // x -25
    mavik->lifeBarGrayEffect();
    world.runFrames(3, kFrame);  // 0.047 s: two steps left
    ASSERT_FLOAT_EQ(markX(mavik->lifeBarGray), -27);
    mavik->lifeBarGrayEffect();
    world.runFrames(3, kFrame);
    EXPECT_TRUE(mavik->isLifeBarEffect);  // the cut shake does not clear the new one's flag
    world.runFor(0.2, kFrame);
    EXPECT_FALSE(mavik->isLifeBarEffect);
    // The second shake took -27 as its resting place and returned there, not to -25. The next
    // lifeBarGraySet places the mark from the value again.
    EXPECT_FLOAT_EQ(markX(mavik->lifeBarGray), -27);
    EXPECT_EQ(sprite(mavik->lifeBarGray.get())->color, (engine::Color{1, 1, 1, 1}));
}

TEST_F(ToxinParticles, HidingTheKidneyMidEffectFreesTheMarkForTheCore) {
    mavik->lifeBarGraySet(0.5f);
    mavik->lifeBarGraySet(0.4f);  // dots
    mavik->lifeBarGrayEffect();
    world.runFrames(3, kFrame);
    ASSERT_TRUE(mavik->isLifeBarEffect);
    // Hiding the kidney stops both effects half way. Their flags and the tint must be cleared
    // here, since a flag left set would make later calls believe an effect is still running.
    kidney->setActive(false);
    world.frame(kFrame);
    EXPECT_FALSE(mavik->isLifeBarEffect);
    EXPECT_FALSE(mavik->isLifeBarCleanEffect);
    EXPECT_EQ(sprite(mavik->lifeBarGray.get())->color, (engine::Color{1, 1, 1, 1}));

    kidney->setActive(true);
    mavik->lifeBarGraySet(0.3f);  // the dots can run again
    EXPECT_TRUE(mavik->isLifeBarCleanEffect);
}

}  // namespace
}  // namespace dureza
