// The kidney controller on a small world: taps through the blocks, the toxin each
// explosion cleans (never under the floor), the EXP save, who may block the taps
// and two fingers at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "core/main_script.hpp"
#include "core/remote_config.hpp"
#include "core/vibration.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"
#include "tests/support/test_world.hpp"

namespace fs = std::filesystem;
using engine::DateTime;

namespace dureza {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kBlockPower = 10;
const DateTime kStart = DateTime::make(2021, 3, 10, 9, 0, 0);

class KidneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        const testing_support::TestCore core = testing_support::addTestCore(world);
        rc = core.rc;
        rc->maxDeadTime = 72;
        rc->minDeadTime = 24;
        m = core.main;  // only the toxin fields are under test
        vib = core.vib;
        m->maxLife = 100;
        m->blockPower = kBlockPower;
        m->startDate = kStart;
        m->now = kStart;
        m->toxinValue = 50;

        engine::GameObject* kidney = world.createObject("kidney");
        kidney->tag = "Mavik";
        mavik = kidney->addComponent<mavikScript>();
        for (int c = 0; c < 4; ++c) {
            mavik->blockSprites.push_back("block_" + std::to_string(c));
            mavik->pushBlockSprites.push_back("pushed_" + std::to_string(c));
        }
        for (int i = 0; i < gridCells; ++i) {
            engine::GameObject* o = world.createObject("block" + std::to_string(i), kidney);
            o->addComponent<engine::SpriteRenderer>();
            o->addComponent<engine::BoxCollider2D>();
            o->addComponent<bloodBlockScript>();
        }
        world.frame(kFrame);  // set-up
        // Colours 2 and 3 alternate, so only what a test paints 0 or 1 stands alone.
        for (int r = 0; r < gridRows; ++r)
            for (int c = 0; c < gridColumns; ++c) paint({r, c}, 2 + (r + c) % 2);
        mavik->grid().power = 35;
    }
    void press(int id, int finger = 0) { mavik->blocks.at(static_cast<size_t>(id))->onPointerDown({}, finger); }
    const GridBlock& block(int id) { return mavik->grid().block(id); }
    bloodBlockScript& blockScript(int id) { return *mavik->blocks.at(static_cast<size_t>(id)).get(); }
    // A scene layout at level 0, drawn as the set-up would.
    void paint(Cell cell, int color) {
        mavik->grid().setBlock(cell, color, 0);
        blockScript(cell.row * gridColumns + cell.column).showLook();
    }
    bool settled() {
        for (int id = 0; id < gridCells; ++id) {
            const GridBlock& b = block(id);
            if (!b.isRun || b.isFall || b.isExplotion || b.isDead) return false;
        }
        return true;
    }
    // Every cell holds one block, and every block knows its cell.
    void expectEveryBlockOnce() {
        std::array<int, gridCells> seen{};
        for (int r = 0; r < gridRows; ++r)
            for (int c = 0; c < gridColumns; ++c) {
                const int z = mavik->grid().status({r, c}).z;
                ASSERT_TRUE(z >= 0 && z < gridCells) << r << "," << c;
                ++seen[static_cast<size_t>(z)];
                EXPECT_EQ(block(z).row, r);
                EXPECT_EQ(block(z).column, c);
            }
        for (int id = 0; id < gridCells; ++id) EXPECT_EQ(seen[static_cast<size_t>(id)], 1) << "block " << id;
    }

    engine::ScopedRandom random{std::make_unique<engine::LowestRandom>()};
    engine::LogCapture log;
    // Every level has life 100, so a power of 35 needs three taps.
    testing_support::TestWorld bench{"farm-kidney", [](const fs::path& d) {
        testing_support::writeLevelTables(d, [](int) { return 100.0f; });
    }};
    fs::path& dir = bench.dir;
    engine::World& world = bench.world;
    std::unique_ptr<engine::SaveStore>& store = bench.store;
    core::remoteConfigScript* rc = nullptr;
    core::mainScript* m = nullptr;
    core::vibrationScript* vib = nullptr;
    mavikScript* mavik = nullptr;
};

TEST_F(KidneyTest, SetUpNumbersAndPlacesTheBlocks) {
    ASSERT_EQ(mavik->blocks.size(), static_cast<size_t>(gridCells));
    world.frame(kFrame);
    for (int id = 0; id < gridCells; ++id) {
        EXPECT_EQ(mavik->blocks[static_cast<size_t>(id)]->id, id);
        const engine::Vec3 p = mavik->blocks[static_cast<size_t>(id)]->gameObject().localPosition();
        EXPECT_FLOAT_EQ(p.x, cellX(id % gridColumns));
        EXPECT_FLOAT_EQ(p.y, cellY(id / gridColumns));
    }
    auto* spr = mavik->blocks[0]->gameObject().getComponent<engine::SpriteRenderer>();
    EXPECT_EQ(spr->spriteName, mavik->blockSprites[2]);
}

struct CleanCase {
    const char* name;
    int groupSize;      // same-coloured blocks from the bottom-right corner leftwards
    float toxin;
    int daysSinceStart;
    bool over2030;
    float expected;
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

class KidneyClean : public KidneyTest, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(KidneyClean, ThreeTapsKillTheGroupAndItsExplosionCleansDownToTheFloor) {
    const CleanCase& c = GetParam();
    m->now = kStart + engine::TimeSpan::fromDays(c.daysSinceStart);
    m->over2030 = c.over2030;
    m->toxinValue = c.toxin;
    for (int i = 0; i < c.groupSize; ++i) paint({3, gridColumns - 1 - i}, 0);
    const int tapped = gridCells - 1;

    press(tapped);
    EXPECT_FLOAT_EQ(block(tapped).life, 65);
    EXPECT_EQ(vib->vibCheck, 0);  // a light touch
    press(tapped);
    EXPECT_FLOAT_EQ(block(tapped).life, 30);
    press(tapped);
    for (int i = 0; i < c.groupSize; ++i) {
        EXPECT_TRUE(block(tapped - i).isDead);
        EXPECT_FALSE(block(tapped - i).isExplotion);
    }
    EXPECT_FLOAT_EQ(m->toxinValue, c.toxin);  // nothing explodes before the next frame

    world.frame(kFrame);
    for (int i = 0; i < c.groupSize; ++i) EXPECT_TRUE(block(tapped - i).isExplotion);
    EXPECT_NEAR(m->toxinValue, c.expected, 1e-3);
    EXPECT_NEAR(mavik->lifeBarGrayValue, c.expected / 100, 1e-5);
}

// The floor after the seventh day: 100 / 72 x (72 - 24).
constexpr float kTopFloor = 100.0f / 72 * 48;

INSTANTIATE_TEST_SUITE_P(Cases, KidneyClean,
                         ::testing::Values(CleanCase{"OneBlockFreeFall", 1, 50, 0, false, 40},
                                           CleanCase{"TwoBlocksTwice", 2, 50, 0, false, 30},
                                           CleanCase{"StopsAtTheFloor", 2, kTopFloor + 5, 8, false, kTopFloor},
                                           CleanCase{"NoFloorAfter2030", 2, 15, 8, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KidneyTest, ExpIsLoadedAtSetUpAndSavedOnceASecond) {
    store->setLong("EXP", 500);
    engine::World second;  // a fresh controller reads the saved value at set-up
    second.services().saveStore = store.get();
    second.setDataDirectory(dir);
    mavikScript* fresh = second.createObject("kidney")->addComponent<mavikScript>();
    second.frame(kFrame);
    EXPECT_EQ(fresh->exp, 500);
    second.destroyAll();
    store->deleteKey("EXP");

    // The explosions' payouts only add to exp; the saving is what counts here.
    mavik->exp = 1234;
    world.runFor(0.5, kFrame);
    EXPECT_EQ(store->getLong("EXP", -1), -1);
    world.runFor(0.55, kFrame);
    EXPECT_EQ(store->getLong("EXP", -1), 1234);
    mavik->exp = 1300;
    world.runFor(0.5, kFrame);
    EXPECT_EQ(store->getLong("EXP", -1), 1234);
    world.runFor(0.55, kFrame);
    EXPECT_EQ(store->getLong("EXP", -1), 1300);
}

TEST_F(KidneyTest, EachOwnerLiftsOnlyItsOwnBlock) {
    mavik->grid().power = 1;
    const int id = gridCells - 1;
    float life = 100;
    auto tapCounts = [&] {
        press(id);
        const bool counted = block(id).life < life;
        life = block(id).life;
        return counted;
    };

    m->mavik = mavik;
    mavik->isBlock = true;  // the core's death writes the plain flag
    EXPECT_FALSE(tapCounts());
    mavik->setBlock(mavikScript::Reason::Newspaper, true);
    mavik->setBlock(mavikScript::Reason::Newspaper, false);  // the newspaper closes during the death
    EXPECT_TRUE(mavik->isBlock);
    EXPECT_FALSE(tapCounts());

    mavik->isBlock = false;  // the death's own release
    EXPECT_TRUE(tapCounts());

    mavik->setBlock(mavikScript::Reason::Farewell, true);
    mavik->setBlock(mavikScript::Reason::Newspaper, true);
    mavik->setBlock(mavikScript::Reason::Newspaper, false);
    EXPECT_TRUE(mavik->isBlocked());
    EXPECT_FALSE(tapCounts());
    mavik->setBlock(mavikScript::Reason::Farewell, false);
    EXPECT_FALSE(mavik->isBlock);
    EXPECT_TRUE(tapCounts());

    mavik->isAlert = true;
    EXPECT_FALSE(tapCounts());
}

TEST_F(KidneyTest, TwoTouchesInOneFrameExplodeInConsecutiveFrames) {
    mavik->grid().power = 100;
    paint({3, 5}, 0);  // id 23, first in the search order
    paint({0, 0}, 1);  // id 0
    press(0, 0);
    press(gridCells - 1, 1);

    world.frame(kFrame);
    EXPECT_TRUE(block(gridCells - 1).isExplotion);
    EXPECT_TRUE(block(0).isDead);
    EXPECT_FALSE(block(0).isExplotion);
    EXPECT_FLOAT_EQ(m->toxinValue, 50 - kBlockPower);

    world.frame(kFrame);
    EXPECT_TRUE(block(0).isExplotion);
    EXPECT_FLOAT_EQ(m->toxinValue, 50 - 2 * kBlockPower);
}

// The second finger's group stands above the first one's: its dead block in that
// column slides down with the refill, intact, and bursts only once it has landed.
TEST_F(KidneyTest, AGroupKilledAboveAnExplodingOneWaitsIntactAndNothingIsLost) {
    mavik->grid().power = 100;
    paint({3, 5}, 0);                    // id 23
    paint({2, 5}, 1);  // id 17
    paint({2, 4}, 1);  // id 16
    press(16, 0);
    press(23, 1);
    const int killed[] = {23, 17, 16};
    std::array<int, gridCells> bursts{};
    std::array<bool, gridCells> wasExploding{};
    auto countBursts = [&] {
        for (int id = 0; id < gridCells; ++id) {
            if (block(id).isExplotion && !wasExploding[static_cast<size_t>(id)]) ++bursts[static_cast<size_t>(id)];
            wasExploding[static_cast<size_t>(id)] = block(id).isExplotion;
        }
    };

    world.frame(kFrame);
    countBursts();
    EXPECT_TRUE(block(23).isExplotion);
    // 17 was carried down into the emptied cell with its dead mark and its own look.
    EXPECT_EQ(block(17).row, 3);
    EXPECT_TRUE(block(17).isDead);
    EXPECT_FALSE(block(17).isExplotion);
    EXPECT_EQ(block(17).num, 1);
    EXPECT_EQ(blockScript(17).spr->spriteName, mavik->blockSprites[1]);
    EXPECT_FLOAT_EQ(m->toxinValue, 50 - kBlockPower);

    world.frame(kFrame);  // its partner no longer touches it and goes alone, in the next frame
    countBursts();
    EXPECT_TRUE(block(16).isExplotion);
    EXPECT_FALSE(block(17).isExplotion);

    for (int f = 0; f < 600 && !settled(); ++f) {
        world.frame(kFrame);
        countBursts();
    }
    ASSERT_TRUE(settled());
    for (int id = 0; id < gridCells; ++id) {
        const bool wasKilled = std::find(std::begin(killed), std::end(killed), id) != std::end(killed);
        EXPECT_EQ(bursts[static_cast<size_t>(id)], wasKilled ? 1 : 0) << "block " << id;
    }
    EXPECT_FLOAT_EQ(m->toxinValue, 50 - 3 * kBlockPower);
    EXPECT_FALSE(log.contains("no exploded block")) << log.text();
    expectEveryBlockOnce();
}

}  // namespace
}  // namespace dureza
