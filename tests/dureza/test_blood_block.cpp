// How a blood block looks: its overlay by the life left, the level's shade, the
// pressed look, the explosion, the joints after a refill, the fade-in and the
// whole-unit drawing of a fall.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/components.hpp"
#include "engine/world.hpp"
#include "tests/support/test_world.hpp"

namespace fs = std::filesystem;

namespace dureza {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Numbers run from 0, so names("block_", 4) gives block_0 to block_3 and the number in an expected
// sprite name is its index in the list.
std::vector<std::string> names(const std::string& prefix, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
    return out;
}

// Hands out the queued integers first, then the bottom of each range.
class ScriptedRandom : public engine::RandomSource {
public:
    // Keeps a plain pointer to the test's queue, which must outlive this source. Since the queue
    // is shared, the test can look afterwards whether its values were taken.
    explicit ScriptedRandom(std::deque<int>* ints) : ints_(ints) {}
    // The upper bound is ignored and a queued value is returned unclamped, so a test must queue
    // values that fit the range being asked for.
    int rangeInt(int min, int) override {
        if (ints_->empty()) return min;
        const int v = ints_->front();
        ints_->pop_front();
        return v;
    }
    float rangeFloat(float min, float) override { return min; }

private:
    std::deque<int>* ints_;
};

// Builds a full grid under one controller. Tests change the model through paint and press, let
// frames pass, then compare a block's renderers with its model.
class BloodBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* kidney = world.createObject("kidney");
        kidney->tag = "Mavik";
        mavik = kidney->addComponent<mavikScript>();
        mavik->blockSprites = names("block_", 4);
        mavik->pushBlockSprites = names("pushed_", 4);
        mavik->jointSprites = names("joint_", 4);
        mavik->pushJointSprites = names("pushedJoint_", 4);
        // Four variants for each stage: 36 cracks make nine stages and 28 stains make seven.
        mavik->hibiSurfaceSprites = names("crack_", 36);
        mavik->toxinSurfaceSprites = names("stain_", 28);
        for (int i = 0; i < gridCells; ++i) {
            engine::GameObject* o = world.createObject("block" + std::to_string(i), kidney);
            o->addComponent<engine::SpriteRenderer>();
            o->addComponent<engine::BoxCollider2D>();
            // Starts disabled, so an enabled animator later shows that an explosion has begun.
            o->addComponent<engine::SpriteAnimator>()->setEnabled(false);
            world.createObject("surface", o)->addComponent<engine::SpriteRenderer>();
            for (int d = 0; d < 4; ++d) world.createObject("joint" + std::to_string(d), o)->addComponent<engine::SpriteRenderer>();
            // Added last because the script looks for its surface, joints and animator as it is
            // added. Put on earlier, it would report them as missing.
            o->addComponent<bloodBlockScript>();
        }
        world.frame(kFrame);  // set-up
        // Colours 2 and 3 alternate, so only what a test paints 0 or 1 groups.
        for (int r = 0; r < gridRows; ++r)
            for (int c = 0; c < gridColumns; ++c) paint({r, c}, 2 + (r + c) % 2);
        world.frame(kFrame);
    }

    static int id(int row, int column) { return row * gridColumns + column; }
    // Finds a block by the cell it started in. After a refill the blocks have moved, so the block
    // now in a cell must be looked up through grid().status(cell).z instead.
    bloodBlockScript& at(int row, int column) { return blockScript(id(row, column)); }
    bloodBlockScript& blockScript(int i) { return *mavik->blocks.at(static_cast<size_t>(i)).get(); }
    // Returns a reference into the grid, so a test can hold it across frames and read the current
    // state.
    const GridBlock& model(int i) { return mavik->grid().block(i); }
    // Writes the model first, then has the block in that cell redraw from it. Joints are read
    // after a further world.frame. The default level 0 gives a life of 3.
    void paint(Cell cell, int color, int level = 0) {
        mavik->grid().setBlock(cell, color, level);
        at(cell.row, cell.column).showLook();
    }
    void press(int row, int column) { at(row, column).onPointerDown({}, 0); }
    // Directions run clockwise: 0 above, 1 right, 2 below, 3 left. Two neighbours meet at joint 1
    // of the left block and joint 3 of the right one.
    static engine::SpriteRenderer& joint(bloodBlockScript& b, int d) { return *b.joints[static_cast<size_t>(d)].get(); }
    // A joint is hidden by scale 0 and shown by scale 1. Its alpha is separate and belongs to the
    // fade.
    static float scaleOf(engine::SpriteRenderer& r) { return r.gameObject().localScale().x; }
    bool settled() {
        for (int i = 0; i < gridCells; ++i) {
            const GridBlock& b = model(i);
            if (!b.isRun || b.isFall || b.isExplotion || b.isDead) return false;
        }
        return true;
    }
    // Gives up after 600 frames, ten seconds of game time, so a block that never lands fails the
    // assertion instead of hanging the run.
    void settle() {
        for (int f = 0; f < 600 && !settled(); ++f) world.frame(kFrame);
        ASSERT_TRUE(settled());
    }

    // Members are built in order of declaration, so the random source and the log capture exist
    // before the world is made and are destroyed after it.
    engine::ScopedRandom random{std::make_unique<engine::LowestRandom>()};
    engine::LogCapture log;
    // Level 0 has life 3, every other level 64 (so life / 64 x (level + 10) can land on halves).
    testing_support::TestWorld bench{"farm-blood", [](const fs::path& d) {
        testing_support::writeLevelTables(d, [](int level) { return level ? 64.0f : 3.0f; });
    }};
    engine::World& world = bench.world;
    std::unique_ptr<engine::Platform>& platform = bench.platform;
    mavikScript* mavik = nullptr;
};

TEST_F(BloodBlockTest, OverlayFollowsTheLifeLeft) {
    struct Case {
        int level;
        float life;  // what is left after one tap; the full life means no tap
        const char* overlay;
    };
    // a = life / maxLife x (level + 10), halves to even; variants: crack 1, stain 2.
    const Case cases[] = {
        {0, 3, ""},           // a 10: clean
        {0, 1, "crack_21"},   // a 3.33 -> 3: stage 5
        {7, 64, "stain_2"},   // a 17: the heaviest stain
        {1, 64, "stain_26"},  // a 11: the lightest stain
        {6, 46, "stain_22"},  // a 11.5 -> 12
        {6, 42, ""},          // a 10.5 -> 10
        {6, 38, ""},          // a 9.5 -> 10
        {6, 34, "crack_1"},   // a 8.5 -> 8: the first crack
        {6, 26, "crack_9"},   // a 6.5 -> 6
        {6, -16, "crack_33"}, // dead: a below 0 reads as 0, the last crack
    };
    // Cells that touch no other case's cell.
    const Cell cells[] = {{0, 0}, {0, 2}, {0, 4}, {1, 1}, {1, 3}, {1, 5}, {2, 0}, {2, 2}, {2, 4}, {3, 1}};
    // Case i uses cell i, so both arrays must keep the same length.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Cell cell = cells[i];
        paint(cell, 0, c.level);
        bloodBlockScript& b = at(cell.row, cell.column);
        // Fixes the variants that are otherwise drawn at random, so the expected names hold.
        b.hibiNumber = 1;
        b.toxinNumber = 2;
        // A marker that no redraw would write. Without it, the cases expecting an empty name could
        // pass though nothing was redrawn.
        b.surface->setSprite("before");
        const float full = model(b.id).maxLife;
        if (c.life == full) {
            b.surfaceUpdate();
        } else {
            // One tap takes power off the life, so this lands exactly on the wanted value: 64 - 46
            // = 18. For life -16 it is 80, more than the block has.
            mavik->grid().power = full - c.life;
            press(cell.row, cell.column);  // a surviving block redraws through its damage effect
            // A killed block gets no damage effect, so its overlay is requested directly. Life -16
            // gives a = -4, read as 0: stage 8, and 4 x 8 + 1 = 33.
            if (c.life <= 0) b.surfaceUpdate();
        }
        EXPECT_FLOAT_EQ(model(b.id).life, c.life) << i;
        EXPECT_EQ(b.surface->spriteName, c.overlay) << "level " << c.level << " life " << c.life;
    }
}

TEST_F(BloodBlockTest, OverlayTurnsByItsQuarterAndStillCoversTheBlock) {
    struct Case {
        int quarter;
        float rotation;
        engine::Vec2 offset;
    };
    // A square reaching 9 units right and up from its pivot swings off the block when turned.
    // After -90 degrees it spans 0 to 9 across but -9 to 0 in height, and the offset (0, 9) brings
    // it back.
    const Case cases[] = {{0, 0, {0, 0}}, {1, -90, {0, 9}}, {2, -180, {9, 9}}, {3, -270, {9, 0}}};
    bloodBlockScript& b = at(1, 1);
    for (const Case& c : cases) {
        // The values differ enough between passes to expose a swapped order: quarter 2 queues 1,
        // 0, 2 and quarter 3 queues 0, 1, 3.
        std::deque<int> draws{3 - c.quarter, c.quarter % 2, c.quarter};  // crack, stain, quarter
        // Replaces the fixture's random source for this pass. It is declared after draws, so it is
        // gone before the queue it points to.
        engine::ScopedRandom scripted{std::make_unique<ScriptedRandom>(&draws)};
        b.surfaceRiset();
        EXPECT_EQ(b.hibiNumber, 3 - c.quarter);
        EXPECT_EQ(b.toxinNumber, c.quarter % 2);
        const engine::GameObject& overlay = b.surface->gameObject();
        EXPECT_FLOAT_EQ(overlay.localRotation(), c.rotation) << c.quarter;
        EXPECT_FLOAT_EQ(overlay.localPosition().x, c.offset.x) << c.quarter;
        EXPECT_FLOAT_EQ(overlay.localPosition().y, c.offset.y) << c.quarter;
        EXPECT_TRUE(draws.empty());
    }
}

TEST_F(BloodBlockTest, LevelShadesTheOverlayAndTheColourPicksTheSprite) {
    struct Step {
        int num, level;
        const char* sprite;
        float shade;
    };
    // One block, in this order: a level-0 block keeps the shade before it.
    const Step steps[] = {
        {0, 7, "block_0", 0.5f}, {1, 0, "block_1", 0.5f}, {2, 4, "block_2", 0.75f},
        {4, 3, "block_2", 1},  // the ad block draws its own picture and a white overlay
        {3, 1, "block_3", 1},
    };
    bloodBlockScript& b = at(2, 2);
    // Differs from each expected shade, so a colour change that also wrote alpha would show.
    b.surface->color.a = 0.25f;
    for (const Step& s : steps) {
        b.colorChange(s.num, s.level);
        EXPECT_EQ(model(b.id).num, s.num);
        EXPECT_EQ(b.spr->spriteName, s.sprite) << s.num << "/" << s.level;
        EXPECT_FLOAT_EQ(b.surface->color.r, s.shade) << s.num << "/" << s.level;
        EXPECT_FLOAT_EQ(b.surface->color.b, s.shade);
        EXPECT_FLOAT_EQ(b.surface->color.a, 0.25f);  // the fade's alpha is left alone
    }
}

TEST_F(BloodBlockTest, EachSurvivedTapShowsThePressedLookForATenthOfASecond) {
    paint({2, 2}, 0);  // two blocks of life 3, joined
    paint({2, 3}, 0);
    // Lets the two painted blocks join before their joints are read.
    world.frame(kFrame);
    bloodBlockScript& left = at(2, 2);
    bloodBlockScript& right = at(2, 3);
    ASSERT_EQ(scaleOf(joint(left, 1)), 1);
    ASSERT_EQ(joint(left, 1).spriteName, "joint_0");
    mavik->grid().power = 1;

    // With life 3 and power 1, taps one and two leave 2 and 1. Both blocks react though just the
    // left is pressed, because a tap hits the whole group.
    for (int tap = 1; tap <= 2; ++tap) {
        press(2, 2);
        for (bloodBlockScript* b : {&left, &right}) EXPECT_EQ(b->spr->spriteName, "pushed_0") << tap;
        EXPECT_EQ(joint(left, 1).spriteName, "pushedJoint_0");
        EXPECT_EQ(joint(right, 3).spriteName, "pushedJoint_0");
        // The two waits straddle the tenth of a second: still pressed after 0.07 s, back to normal
        // after 0.12 s.
        world.runFor(0.07, kFrame);
        EXPECT_EQ(left.spr->spriteName, "pushed_0") << tap;
        world.runFor(0.05, kFrame);
        for (bloodBlockScript* b : {&left, &right}) EXPECT_EQ(b->spr->spriteName, "block_0") << tap;
        EXPECT_EQ(joint(left, 1).spriteName, "joint_0");
        EXPECT_FALSE(left.pressed);
    }

    press(2, 2);  // the third tap kills both: no pressed look
    EXPECT_TRUE(model(left.id).isDead && model(right.id).isDead);
    EXPECT_EQ(left.spr->spriteName, "block_0");
    // The tap marks the blocks dead at once, but the explosion starts in the next frame.
    world.frame(kFrame);
    EXPECT_TRUE(model(left.id).isExplotion);
    EXPECT_TRUE(left.anim->enabled());
}

TEST_F(BloodBlockTest, APressedLookEndingDuringTheExplosionLeavesTheAnimationsPicture) {
    paint({2, 2}, 0);
    bloodBlockScript& b = at(2, 2);
    // Two taps kill: 3, 1.5, 0. With no frame between them, the first tap's pressed look is still
    // pending when the explosion begins.
    mavik->grid().power = 1.5f;
    press(2, 2);
    press(2, 2);  // within the tenth of a second: dead
    world.frame(kFrame);
    ASSERT_TRUE(model(b.id).isExplotion);
    // If the ending pressed look restored the block sprite, it would overwrite this name.
    b.spr->setSprite("explosion frame");  // what the animation shows
    // Longer than the pressed look but shorter than the explosion, which the next assertion
    // confirms.
    world.runFor(0.15, kFrame);
    ASSERT_TRUE(model(b.id).isExplotion);
    EXPECT_EQ(b.spr->spriteName, "explosion frame");
    EXPECT_FALSE(b.pressed);
}

// A group over two columns: the block that burst at (3, 3) comes back in column 4.
TEST_F(BloodBlockTest, ExplosionDrawsInPlaceThenTheRefillJoinsTheNewNeighbours) {
    // One chain of five neighbours, so a single tap with power 3 bursts them together. Three leave
    // column 3 and two leave column 4.
    for (Cell c : {Cell{3, 4}, Cell{3, 3}, Cell{2, 3}, Cell{1, 3}, Cell{1, 4}}) paint(c, 0);
    // One queued colour 1 block of level 0 for each of the five that burst.
    for (int slot = 0; slot < 5; ++slot) mavik->queue().set(slot, {1, 0});
    world.frame(kFrame);
    ASSERT_EQ(scaleOf(joint(at(3, 2), 1)), 0);  // (3, 3) was colour 0
    mavik->grid().power = 3;
    press(3, 4);
    world.frame(kFrame);

    bloodBlockScript& b = at(3, 3);
    // The model takes its new cell and colour as the explosion starts, while the drawing stays at
    // the old place. The old colour is kept in lastExplosion.
    const GridBlock& m = model(b.id);
    ASSERT_TRUE(m.isExplotion);
    EXPECT_EQ(m.column, 4);
    EXPECT_EQ(m.row, 0);
    EXPECT_EQ(m.num, 1);
    EXPECT_EQ(b.lastExplosion.oldNum, 0);
    EXPECT_FLOAT_EQ(b.gameObject().localPosition().x, cellX(3));  // still where it burst
    EXPECT_FLOAT_EQ(b.gameObject().localPosition().y, cellY(3));
    EXPECT_TRUE(b.anim->enabled());
    EXPECT_EQ(b.surface->spriteName, "");
    // The joints turn transparent while the block's own renderer stays opaque to show the
    // animation.
    for (int d = 0; d < 4; ++d) EXPECT_EQ(joint(b, d).color.a, 0) << d;
    EXPECT_EQ(b.spr->color.a, 1);

    for (int f = 0; f < 30 && m.isExplotion; ++f) world.frame(kFrame);
    // The explosion's end: above its new cell, about to fall.
    ASSERT_FALSE(m.isExplotion);
    EXPECT_FALSE(b.anim->enabled());
    EXPECT_FLOAT_EQ(b.gameObject().localPosition().x, cellX(4));
    EXPECT_FLOAT_EQ(b.gameObject().localPosition().y, blockEnterY);
    EXPECT_EQ(b.spr->sortingOrder, 5);  // row 0 + 5, set as its fall starts
    EXPECT_EQ(b.spr->spriteName, "block_1");
    // Begins its fall transparent and fades in on the way down.
    EXPECT_EQ(b.spr->color.a, 0);
    settle();

    struct Expect {
        Cell cell;
        // Each entry is the colour shared with that neighbour, or -1 where they differ. Cell (3,
        // 3) now holds colour 3, matching just (3, 2) on its left, so it reads -1, -1, -1, 3.
        std::array<int, 4> joints;  // above, right, below, left
    };
    // Column 3 now reads 1 1 1 3 from the top, column 4 reads 1 1 2 2.
    const Expect expected[] = {
        {{0, 4}, {-1, -1, 1, 1}}, {{2, 4}, {-1, -1, 2, -1}}, {{3, 4}, {2, 2, -1, -1}},
        {{3, 3}, {-1, -1, -1, 3}}, {{3, 2}, {-1, 3, -1, -1}}, {{1, 3}, {1, 1, 1, -1}},
    };
    for (const Expect& e : expected) {
        // The blocks have moved, so the grid is asked which one now stands in the cell.
        const int z = mavik->grid().status(e.cell).z;
        bloodBlockScript& s = blockScript(z);
        EXPECT_EQ(s.jointStatuses, e.joints) << e.cell.row << "," << e.cell.column;
        for (int d = 0; d < 4; ++d) {
            const int shown = e.joints[static_cast<size_t>(d)];
            EXPECT_EQ(scaleOf(joint(s, d)), shown == -1 ? 0 : 1) << e.cell.row << "," << e.cell.column << " " << d;
            if (shown != -1) {
                EXPECT_EQ(joint(s, d).spriteName, "joint_" + std::to_string(shown));
            }
            // Hidden joints are opaque again too, since they are hidden by scale.
            EXPECT_EQ(joint(s, d).color.a, 1);
        }
    }
    // The block that burst at (3, 3) is the one now at the top of column 4.
    EXPECT_EQ(blockScript(mavik->grid().status({0, 4}).z).id, b.id);
    EXPECT_EQ(blockScript(mavik->grid().status({3, 4}).z).spr->sortingOrder, 8);  // moved down to row 3
}

TEST_F(BloodBlockTest, ABlockTurningIntoTheAdBlockRestartsItsClock) {
    paint({2, 2}, 0);
    mavik->queue().set(0, {IncomingQueue::adColor, 0});
    bloodBlockScript& b = at(2, 2);
    // A stale value that would remain if the explosion did not restart the clock.
    b.adTime = 7;
    mavik->grid().power = 3;
    press(2, 2);
    world.frame(kFrame);
    EXPECT_EQ(model(b.id).num, IncomingQueue::adColor);
    // Restarted by the explosion, then counted on by this frame's countdown.
    EXPECT_NEAR(b.adTime, kFrame, 1e-6);
}

// At 8 frames a second the fall passes these heights exactly.
TEST_F(BloodBlockTest, NewBlockFadesInAndIsDrawnAtWholeUnitsWhileFalling) {
    // An eighth of a second is exact in binary, so the heights can be written as exact numbers.
    constexpr double dt = 0.125;
    paint({0, 2}, 0);
    mavik->grid().power = 3;
    bloodBlockScript& b = at(0, 2);
    press(0, 2);
    // One counter limits both waits, so an explosion that never starts or never ends fails an
    // assertion instead of looping forever.
    int frames = 0;
    while (!model(b.id).isExplotion && frames++ < 5) world.frame(dt);
    ASSERT_TRUE(model(b.id).isExplotion);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(joint(b, d).color.a, 0);
    while (model(b.id).isExplotion && frames++ < 10) world.frame(dt);
    ASSERT_FALSE(model(b.id).isExplotion);

    struct Height {
        float modelY, drawnY, alpha;
    };
    // Heights are drawn rounded, halves to even: -24.5 becomes -24 and -28.5625 becomes -29. The
    // alphas fit a line from 0 at -27 to 1 at -31: 1.5625 / 4 = 0.390625. The block stops at -31,
    // its resting height in row 0.
    const Height heights[] = {
        {-22, -22, 0}, {-24.5f, -24, 0}, {-28.5625f, -29, 0.390625f}, {-31, -31, 1},
    };
    for (size_t i = 0; i < std::size(heights); ++i) {
        // The first entry is the state at the explosion's end, before any falling, so no frame is
        // run for it.
        if (i > 0) world.frame(dt);
        const Height& h = heights[i];
        EXPECT_FLOAT_EQ(model(b.id).y, h.modelY) << i;
        EXPECT_FLOAT_EQ(b.gameObject().localPosition().y, h.drawnY) << i;
        EXPECT_FLOAT_EQ(b.gameObject().localPosition().x, cellX(2)) << i;
        EXPECT_FLOAT_EQ(b.spr->color.a, h.alpha) << i;
        EXPECT_FLOAT_EQ(b.surface->color.a, h.alpha) << i;
        for (int d = 0; d < 4; ++d) EXPECT_FLOAT_EQ(joint(b, d).color.a, h.alpha) << i << " joint " << d;
    }
    EXPECT_TRUE(model(b.id).isRun);
}

TEST_F(BloodBlockTest, MissingPartsAndShortSpriteListsAreReportedOnceAndDrawNothing) {
    log.clear();
    engine::GameObject* bare = world.createObject("bare");
    bare->addComponent<engine::SpriteRenderer>();
    bloodBlockScript* loose = bare->addComponent<bloodBlockScript>();
    EXPECT_TRUE(log.contains("'bare': no \"surface\", \"joint0\", \"joint1\", \"joint2\", \"joint3\", its animation player"))
        << log.text();
    // These calls have no expectations of their own: they must simply return though the surface,
    // joints and animator are absent.
    loose->colorChange(1, 3);  // found the controller by its tag; block 0 of the grid
    loose->surfaceRiset();
    loose->surfaceUpdate();
    loose->damageEffect();
    loose->frame();
    world.runFor(0.2, kFrame);

    // Leaves indexes 0 and 1, so colour 2 has no sprite and the block ends up with an empty name.
    mavik->blockSprites.resize(2);
    mavik->hibiSurfaceSprites.clear();
    bloodBlockScript& b = at(2, 2);
    log.clear();
    // The second pass repeats the same failures, which is what shows that each is reported once.
    for (int i = 0; i < 2; ++i) {
        b.colorChange(2, 0);
        mavik->grid().power = 2;  // life 1 of 3 left: a crack
        press(2, 2);
        world.runFor(0.2, kFrame);
        // Restores colour and life, so the next tap again leaves 1 of 3 rather than killing the
        // block.
        paint({2, 2}, 2);
    }
    EXPECT_EQ(b.spr->spriteName, "");
    EXPECT_EQ(b.surface->spriteName, "");
    const std::string text = log.text();
    // Counts occurrences instead of testing for presence, because a repeated report must fail the
    // test.
    auto count = [&](const std::string& needle) {
        int n = 0;
        for (size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("blockSprites has 2 entries"), 1) << text;
    EXPECT_EQ(count("hibiSurfaceSprites has 0 entries"), 1) << text;
}

}  // namespace
}  // namespace dureza
