/*
 * Drives the block grid without a scene: tests place coloured blocks, tap or slide on them,
 * advance the grid by fixed frames and read the events it collects. A press only takes life off
 * and marks blocks dead. The next step explodes one dead group, gives its blocks new colours and
 * levels from the source, drops the blocks above and lets the exploded ones re-enter from the top.
 * Blocks keep their number while they change cells, so the tests follow numbers through the cells'
 * status. Row 0 is the top row.
 */
#include "dureza/grid_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/random.hpp"

namespace dureza {
namespace {

constexpr float frame = 1.0f / 60.0f;

// Colours 2 and 3 alternate, so nothing groups unless a test puts it there.
const std::array<std::string, 4> checkerboard = {"232323", "323232", "232323", "323232"};

class GridModelTest : public ::testing::Test {
protected:
    std::vector<QueueEntry> queue;  // handed out front first; colour 0 level 0 once empty
    size_t taken = 0;
    // Each refill takes the next queue entry; queue and taken are declared before the grid, so
    // they exist when it is built. Level n has life 100 x (n + 1) and money 10 x (n + 1), so level
    // 2 means life 300 and money 30.
    GridModel grid{BlockSource{
        [this] { return taken < queue.size() ? queue[taken++] : QueueEntry{0, 0}; },
        [](int level) { return BlockRow{level, 100.0f * static_cast<float>(level + 1), 10 * (level + 1)}; }}};
    engine::ScopedRandom random{std::make_unique<engine::LowestRandom>()};

    void layout(const std::array<std::string, 4>& rows, int level = 0) {
        // Each digit is a colour and the whole grid gets one level. Laying out again restores full
        // life, which lets the loops in some tests reuse the grid.
        for (int r = 0; r < gridRows; ++r)
            for (int c = 0; c < gridColumns; ++c) grid.setBlock({r, c}, rows[static_cast<size_t>(r)][static_cast<size_t>(c)] - '0', level);
    }
    // Number of the block that layout() leaves in a cell: (2, 2) is 2 x 6 + 2 = 14. It stays that
    // block's number after a refill moves it, when the cell itself holds another.
    static int id(int row, int column) { return row * gridColumns + column; }

    bool settled() const {
        for (int i = 0; i < gridCells; ++i) {
            const GridBlock& b = grid.block(i);
            if (!b.isRun || b.isFall || b.isExplotion || b.isDead) return false;
        }
        return true;
    }
    void settle() {
        // 600 steps are 10 s of game time; the limit turns a grid that never rests into a failed
        // assertion. That assertion ends only this helper, not the test that called it.
        for (int i = 0; i < 600 && !settled(); ++i) grid.step(frame);
        ASSERT_TRUE(settled());
    }
    // The grid never loses or doubles a block, whatever is exploding or falling.
    void expectEveryBlockOnce() const {
        std::array<int, gridCells> seen{};
        for (int r = 0; r < gridRows; ++r)
            for (int c = 0; c < gridColumns; ++c) {
                // Range first, since z is then used as an index. The row and column stored in the
                // block must point back at the cell that names it, so the link is checked both
                // ways.
                const int z = grid.status({r, c}).z;
                ASSERT_TRUE(z >= 0 && z < gridCells) << r << "," << c;
                ++seen[static_cast<size_t>(z)];
                EXPECT_EQ(grid.block(z).row, r);
                EXPECT_EQ(grid.block(z).column, c);
            }
        for (int i = 0; i < gridCells; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << "block " << i;
    }
};

TEST_F(GridModelTest, TapsWearALonelyBlockDownAndItExplodesInTheNextStep) {
    layout(checkerboard);
    grid.setBlock({2, 2}, 0, 0);  // life 100, no same-coloured neighbour
    // A unit is a tenth of full life, here 10. The first tap gives 3 units and keeps 5; the second
    // has 5 + 35 = 40, thus 4 units with nothing kept.
    grid.power = 35;
    struct Tap {
        float life;
        int grayParticles;  // 3.5 units, then 4 units: both capped at 3; the killing tap throws none
    };
    const Tap taps[] = {{65, 3}, {30, 3}, {-5, 0}};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(grid.tap({2, 2}), TapKind::Damaged);
        const GridEvents ev = grid.takeEvents();
        EXPECT_FLOAT_EQ(grid.block(id(2, 2)).life, taps[i].life) << i;
        int thrown = 0;
        for (const GrayToxinEvent& g : ev.grayToxin) thrown += g.count;
        EXPECT_EQ(thrown, taps[i].grayParticles) << i;
        EXPECT_EQ(ev.hurt.size(), i < 2 ? 1u : 0u);
        EXPECT_TRUE(ev.groups.empty());
    }
    EXPECT_FLOAT_EQ(grid.block(id(2, 2)).strageDamage, 0);  // 5 kept, then 40 - 4 units
    // Dead, but drawn and registered until the next step.
    EXPECT_EQ(grid.status({2, 2}).x, -1);
    EXPECT_EQ(grid.drawing({2, 2}), 0);

    // The block gets its new colour and level as it explodes, before it falls back in, so money
    // and particles have to be reckoned from the old level 0.
    queue = {{1, 2}};
    grid.step(frame);
    const GridEvents ev = grid.takeEvents();
    ASSERT_EQ(ev.groups.size(), 1u);
    EXPECT_EQ(ev.groups[0].ids, std::vector<int>{id(2, 2)});
    EXPECT_EQ(ev.groups[0].cells, (std::vector<Cell>{{2, 2}}));
    ASSERT_EQ(ev.blocks.size(), 1u);
    EXPECT_EQ(ev.blocks[0].toxinParticles, 3);  // 2 x level 0 + 3
    EXPECT_EQ(ev.blocks[0].money, 10);          // paid at the old level
    const GridBlock& b = grid.block(id(2, 2));
    EXPECT_TRUE(b.isExplotion);
    EXPECT_EQ(b.num, 1);
    EXPECT_EQ(b.level, 2);
    EXPECT_TRUE(grid.blockStrage().empty());
    // The two blocks above slide down one cell; the exploded one takes the top.
    EXPECT_EQ(grid.status({2, 2}).z, id(1, 2));
    EXPECT_EQ(grid.status({1, 2}).z, id(0, 2));
    EXPECT_EQ(grid.status({0, 2}), (CellStatus{0, 1, id(2, 2)}));
    settle();
    EXPECT_FLOAT_EQ(grid.block(id(2, 2)).life, 300);  // full life of its new level
}

TEST_F(GridModelTest, GrayParticlesCountWholeTenthsOfTheFullLifeAtMostThreeATap) {
    struct Case {
        int level;  // full life 100 x (level + 1)
        float power;
        std::vector<int> thrown;  // per tap; the last tap of each case kills
    };
    // Third case: full life 200, so a unit is 20. The taps of 35 run 35 (1, keeps 15), 50 (2,
    // keeps 10), 45 (2, keeps 5), 40 (2, keeps 0), 35 (1, keeps 15); the sixth brings the damage
    // to 210 and kills, throwing none.
    const Case cases[] = {
        {0, 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
        {0, 95, {3, 0}},        // nine tenths at once: three, the rest dropped
        {1, 35, {1, 2, 2, 2, 1, 0}},  // units of 20: the remainder carries over
    };
    for (const Case& c : cases) {
        layout(checkerboard);
        grid.setBlock({2, 2}, 0, c.level);
        grid.power = c.power;
        std::vector<int> thrown;
        for (size_t i = 0; i < c.thrown.size(); ++i) {
            grid.tap({2, 2});
            int n = 0;
            for (const GrayToxinEvent& g : grid.takeEvents().grayToxin) n += g.count;
            thrown.push_back(n);
        }
        EXPECT_EQ(thrown, c.thrown) << "level " << c.level << " power " << c.power;
        EXPECT_TRUE(grid.block(id(2, 2)).isDead);
    }
}

// An L of colour 1 with two more 1s touching it only at corners.
const std::array<std::string, 4> lShape = {"212323", "123232", "132123", "111232"};

TEST_F(GridModelTest, TapDamagesTheFourConnectedGroupInSearchOrder) {
    layout(lShape);
    grid.power = 10;
    struct Case {
        Cell tapped;
        std::vector<int> group;
    };
    const Case cases[] = {
        {{1, 0}, {id(1, 0), id(2, 0), id(3, 0), id(3, 1), id(3, 2)}},
        {{3, 2}, {id(3, 2), id(3, 1), id(3, 0), id(2, 0), id(1, 0)}},
        {{0, 1}, {id(0, 1)}},
        {{2, 3}, {id(2, 3)}},
    };
    for (const Case& c : cases) {
        layout(lShape);
        ASSERT_EQ(grid.tap(c.tapped), TapKind::Damaged);
        const GridBlock& tapped = grid.block(grid.status(c.tapped).z);
        // The order depends on where the press lands: from the top of the L the search runs down
        // and then right, from the other end left and then up. The tapped block keeps the list.
        EXPECT_EQ(tapped.damageList, c.group) << c.tapped.row << "," << c.tapped.column;
        for (int i = 0; i < gridCells; ++i) {
            const bool member = std::find(c.group.begin(), c.group.end(), i) != c.group.end();
            // Each member loses the full power of 10; it is not shared out among the group.
            EXPECT_FLOAT_EQ(grid.block(i).life, member ? 90 : 100) << "block " << i;
        }
    }
}

TEST_F(GridModelTest, ColumnRefillMovesTheBlockAboveDownAndStacksTheExplodedOnesInGroupOrder) {
    std::array<std::string, 4> rows = checkerboard;
    for (int r = 1; r <= 3; ++r) rows[static_cast<size_t>(r)][4] = '0';
    layout(rows);
    grid.power = 1000;
    queue = {{1, 0}, {1, 0}, {1, 0}};
    ASSERT_EQ(grid.tap({1, 4}), TapKind::Damaged);
    grid.step(frame);
    const GridEvents ev = grid.takeEvents();
    ASSERT_EQ(ev.groups.size(), 1u);
    // The search meets the bottom dead cell first.
    EXPECT_EQ(ev.groups[0].ids, (std::vector<int>{id(3, 4), id(2, 4), id(1, 4)}));

    // The exploded blocks fill the vacated rows from the bottom in group order: 22 in row 2, 16 in
    // row 1, 10 in row 0. Block 4, intact above them, drops from row 0 to row 3.
    const int expected[4] = {id(1, 4), id(2, 4), id(3, 4), id(0, 4)};  // z for rows 0..3
    for (int r = 0; r < gridRows; ++r) EXPECT_EQ(grid.status({r, 4}).z, expected[r]) << "row " << r;
    const GridBlock& moved = grid.block(id(0, 4));
    EXPECT_TRUE(moved.isAlready);
    EXPECT_EQ(moved.alreadyRow, 0);
    // The cell it left remembers its colour, 2, while it falls and goes back to -1 after landing.
    // No cell of the column draws a resting block meanwhile.
    EXPECT_EQ(grid.alreadyFalling({0, 4}).x, 2);
    for (int r = 0; r < gridRows; ++r) EXPECT_EQ(grid.drawing({r, 4}), -1);

    // Each entering block waits for the one below it, so they land bottom first.
    std::array<int, 4> landedAt{-1, -1, -1, -1};
    for (int f = 0; f < 600 && !settled(); ++f) {
        grid.step(frame);
        for (int r = 0; r < gridRows; ++r)
            if (landedAt[static_cast<size_t>(r)] < 0 && grid.block(expected[r]).isRun) landedAt[static_cast<size_t>(r)] = f;
    }
    ASSERT_TRUE(settled());
    EXPECT_LT(landedAt[3], landedAt[2]);
    EXPECT_LT(landedAt[2], landedAt[1]);
    EXPECT_LT(landedAt[1], landedAt[0]);
    for (int r = 0; r < gridRows; ++r) {
        EXPECT_FLOAT_EQ(grid.block(expected[r]).y, cellY(r));
        EXPECT_EQ(grid.drawing({r, 4}), r == 3 ? 2 : 1);
    }
    EXPECT_EQ(grid.alreadyFalling({0, 4}).x, -1);
    expectEveryBlockOnce();
}

TEST_F(GridModelTest, GroupOverSeveralColumnsRefillsColumnsInTheOrderOfTheirLowestMembers) {
    layout(lShape);
    grid.power = 1000;
    grid.tap({1, 0});
    grid.step(frame);
    // Group order 20, 19, 18, 12, 6: column 2 takes 20, column 1 takes 19, column 0 the rest.
    struct Case {
        Cell cell;
        int z;
    };
    // Column 0 lost three blocks: 18 goes to row 2, 12 to row 1, 6 to row 0, and the intact block
    // 0 drops to row 3. Columns 1 and 2 lost only their bottom block, so the rest moves down one
    // row.
    const Case cases[] = {
        {{0, 2}, id(3, 2)}, {{1, 2}, id(0, 2)}, {{2, 2}, id(1, 2)}, {{3, 2}, id(2, 2)},
        {{0, 1}, id(3, 1)}, {{1, 1}, id(0, 1)}, {{2, 1}, id(1, 1)}, {{3, 1}, id(2, 1)},
        {{0, 0}, id(1, 0)}, {{1, 0}, id(2, 0)}, {{2, 0}, id(3, 0)}, {{3, 0}, id(0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.status(c.cell).z, c.z) << c.cell.row << "," << c.cell.column;
    EXPECT_TRUE(grid.blockStrage().empty());
    settle();
    expectEveryBlockOnce();
}

TEST_F(GridModelTest, TwoGroupsKilledInOneFrameExplodeInConsecutiveFrames) {
    layout(checkerboard);
    grid.setBlock({3, 1}, 0, 0);
    grid.setBlock({3, 4}, 1, 0);
    grid.power = 1000;
    grid.tap({3, 1});
    grid.tap({3, 4});
    // One step explodes one group. Block 22 goes first although (3, 1) was tapped first, and block
    // 19 stays dead in place until the following step.
    grid.step(frame);
    GridEvents ev = grid.takeEvents();
    ASSERT_EQ(ev.groups.size(), 1u);
    EXPECT_EQ(ev.groups[0].ids, std::vector<int>{id(3, 4)});  // rightmost first
    EXPECT_TRUE(grid.block(id(3, 1)).isDead);
    grid.step(frame);
    ev = grid.takeEvents();
    ASSERT_EQ(ev.groups.size(), 1u);
    EXPECT_EQ(ev.groups[0].ids, std::vector<int>{id(3, 1)});
    settle();
    expectEveryBlockOnce();
}

TEST_F(GridModelTest, DeadBlockAboveAnExplodingGroupFallsIntactAndExplodesAfterLanding) {
    layout(checkerboard);
    grid.setBlock({3, 2}, 0, 0);
    grid.setBlock({1, 2}, 1, 0);
    grid.power = 1000;
    engine::LogCapture log;
    // Block 20 lies lower, so it explodes first while block 8 is still waiting above it.
    grid.tap({3, 2});
    grid.tap({1, 2});
    grid.step(frame);
    ASSERT_EQ(grid.takeEvents().groups.size(), 1u);
    // The waiting dead block moved down one cell with its dead mark; only the exploded block re-enters.
    EXPECT_EQ(grid.status({2, 2}), (CellStatus{-1, 1, id(1, 2)}));
    EXPECT_EQ(grid.status({0, 2}).z, id(3, 2));
    EXPECT_TRUE(grid.blockStrage().empty());
    expectEveryBlockOnce();

    int explosions = 0;
    bool fellFirst = false;
    for (int f = 0; f < 600 && !settled(); ++f) {
        // Read before the step: the burst comes in a step that began with the block still falling,
        // so landing and bursting happen in the same step.
        const bool falling = grid.block(id(1, 2)).isFall;
        grid.step(frame);
        const GridEvents ev = grid.takeEvents();
        if (ev.groups.empty()) continue;
        ++explosions;
        fellFirst = falling;
        EXPECT_EQ(ev.groups[0].ids, std::vector<int>{id(1, 2)});
        EXPECT_EQ(ev.groups[0].cells, (std::vector<Cell>{{2, 2}}));
        EXPECT_FLOAT_EQ(grid.block(id(1, 2)).y, cellY(2));  // landed before it burst
    }
    ASSERT_TRUE(settled());
    EXPECT_EQ(explosions, 1);
    EXPECT_TRUE(fellFirst);
    EXPECT_FALSE(log.contains("no exploded block")) << log.text();
    expectEveryBlockOnce();
}

TEST_F(GridModelTest, JointsFollowSameColouredNeighboursAfterARefill) {
    std::array<std::string, 4> rows = checkerboard;
    for (int r = 1; r <= 3; ++r) rows[static_cast<size_t>(r)][4] = '0';
    layout(rows);
    grid.power = 1000;
    queue = {{1, 0}, {1, 0}, {1, 0}};
    grid.tap({3, 4});
    grid.step(frame);
    // Sliding down, it shows no joint; at rest in row 3 it joins the 2s beside it.
    EXPECT_EQ(grid.block(id(0, 4)).jointStatuses, (std::array<int, 4>{-1, -1, -1, -1}));
    settle();
    // The four entries are up, right, down, left, each holding the shared colour or -1. Block 4
    // now lies in row 3 with a 2 on its right and on its left.
    EXPECT_EQ(grid.block(id(0, 4)).jointStatuses, (std::array<int, 4>{-1, 2, -1, 2}));
    EXPECT_EQ(grid.block(id(2, 4)).jointStatuses, (std::array<int, 4>{1, -1, 1, -1}));  // row 1, between two new 1s
    for (int i = 0; i < gridCells; ++i) {
        const GridBlock& b = grid.block(i);
        const Cell around[4] = {{b.row - 1, b.column}, {b.row, b.column + 1}, {b.row + 1, b.column}, {b.row, b.column - 1}};
        for (int d = 0; d < 4; ++d) {
            const bool same = inGrid(around[d]) && grid.drawing(around[d]) == b.num;
            EXPECT_EQ(b.jointStatuses[static_cast<size_t>(d)], same ? b.num : -1) << "block " << i << " dir " << d;
        }
    }
}

TEST_F(GridModelTest, BlocksFallingSideBySideInOneMoveKeepTheirJoint) {
    // Killing the bottom pair drops the two 1s above it side by side. With over2030 off they stay
    // joined on the way down; with it on the joint goes to -1 until both rest.
    for (bool over2030 : {false, true}) {
        std::array<std::string, 4> rows = checkerboard;
        rows[2][1] = rows[2][2] = '1';
        rows[3][1] = rows[3][2] = '0';
        layout(rows);
        grid.over2030 = over2030;
        grid.power = 1000;
        grid.tap({3, 1});
        grid.step(frame);
        const GridBlock& left = grid.block(id(2, 1));
        ASSERT_TRUE(left.isAlready);
        EXPECT_EQ(left.jointStatuses[1], over2030 ? -1 : 1);
        EXPECT_EQ(grid.block(id(2, 2)).jointStatuses[3], over2030 ? -1 : 1);
        settle();
        EXPECT_EQ(grid.block(id(2, 1)).jointStatuses[1], 1);  // joined again once both rest
    }
}

TEST_F(GridModelTest, PressesByKindAndState) {
    layout(checkerboard);
    grid.setBlock({0, 0}, 4, 0);             // ad block
    grid.setBlock({0, 1}, 5 + id(0, 1), 0);  // unique number
    EXPECT_EQ(grid.tap({0, 0}), TapKind::AdPress);
    EXPECT_EQ(grid.tap({0, 1}), TapKind::SleepPress);
    EXPECT_EQ(grid.slide({1, 1}), TapKind::Ignored);  // sliding damages only in the festival
    EXPECT_FLOAT_EQ(grid.block(id(1, 1)).life, 100);

    grid.isBoost = true;
    EXPECT_EQ(grid.slide({0, 0}), TapKind::Damaged);  // the ad block itself takes nothing
    EXPECT_FLOAT_EQ(grid.block(id(0, 0)).life, 100);
    grid.setBlock({3, 0}, 1, 1);
    grid.setBlock({3, 1}, 1, 1);
    // One slide, with power left as the grid has it, kills both level 1 blocks, each with life
    // 200.
    EXPECT_EQ(grid.slide({3, 1}), TapKind::Damaged);
    GridEvents ev = grid.takeEvents();
    EXPECT_TRUE(ev.grayToxin.empty());
    EXPECT_TRUE(grid.block(id(3, 0)).isDead && grid.block(id(3, 1)).isDead);

    grid.step(frame);
    ev = grid.takeEvents();
    ASSERT_EQ(ev.blocks.size(), 2u);
    // Outside the festival a level 1 block would give 2 x 1 + 3 = 5.
    EXPECT_EQ(ev.blocks[0].toxinParticles, 2);  // festival: level + 1
    // Exploding and still-falling blocks ignore presses.
    EXPECT_EQ(grid.tapBlock(id(3, 1)), TapKind::Ignored);
    EXPECT_EQ(grid.tapBlock(id(2, 1)), TapKind::Ignored);
    EXPECT_EQ(grid.tap({0, 1}), TapKind::Ignored);  // vacated, its new block on the way
}

TEST_F(GridModelTest, ExplosionDrawsItsAnimationFromTheWholeRange) {
    // Takes over from the fixture's lowest draws until the end of this test, which shows the top
    // of the animation range.
    engine::ScopedRandom highest{std::make_unique<engine::HighestRandom>()};
    layout(checkerboard);
    grid.setBlock({0, 0}, 0, 2);
    grid.isBoost = true;
    grid.tap({0, 0});
    grid.step(frame);
    const GridEvents ev = grid.takeEvents();
    ASSERT_EQ(ev.blocks.size(), 1u);
    EXPECT_EQ(ev.blocks[0].animation, 2);
    // The queue is empty, so the block is already level 0 by now; oldLevel keeps the 2 that the
    // pay of 10 x (2 + 1) comes from.
    EXPECT_EQ(ev.blocks[0].oldLevel, 2);
    EXPECT_EQ(ev.blocks[0].money, 30);
}

TEST_F(GridModelTest, OutsideLookupsAndBadEntriesAreLoggedAndHarmless) {
    layout(checkerboard);
    engine::LogCapture log;
    for (Cell bad : {Cell{-1, 0}, Cell{4, 0}, Cell{0, 6}, Cell{0, -1}}) {
        log.clear();
        EXPECT_EQ(grid.tap(bad), TapKind::Ignored);
        EXPECT_EQ(grid.slide(bad), TapKind::Ignored);
        EXPECT_EQ(grid.status(bad), CellStatus{});
        EXPECT_EQ(grid.drawing(bad), -1);
        EXPECT_TRUE(log.contains("outside the grid")) << log.text();
    }
    for (int bad : {-1, gridCells}) {
        log.clear();
        EXPECT_EQ(grid.tapBlock(bad), TapKind::Ignored);
        EXPECT_TRUE(log.contains("unknown block")) << log.text();
    }

    log.clear();
    // Bad entries are replaced, not refused: colour -3 and level 12 both become 0, so the cell
    // still gets a block. Row 0 has nothing above it, so the same block 0 comes back into its own
    // cell.
    queue = {{-3, 12}};
    grid.power = 1000;
    grid.tap({0, 0});
    grid.step(frame);
    EXPECT_TRUE(log.contains("bad colour -3")) << log.text();
    EXPECT_TRUE(log.contains("bad level 12")) << log.text();
    EXPECT_EQ(grid.block(id(0, 0)).num, 0);
    EXPECT_EQ(grid.block(id(0, 0)).level, 0);
    settle();
    expectEveryBlockOnce();
}

TEST_F(GridModelTest, StartGivesEveryCellABlock) {
    // The callback gives the level, 3, hence life 100 x 4. A fresh start leaves each block in the
    // cell of its own number.
    grid.start([] { return 3; });
    for (int r = 0; r < gridRows; ++r)
        for (int c = 0; c < gridColumns; ++c) {
            const GridBlock& b = grid.block(id(r, c));
            EXPECT_EQ(grid.status({r, c}), (CellStatus{0, 0, id(r, c)}));  // the lowest draw is colour 0
            EXPECT_EQ(b.level, 3);
            EXPECT_FLOAT_EQ(b.maxLife, 400);
        }
}

}  // namespace
}  // namespace dureza
