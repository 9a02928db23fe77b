/*
 * Checks the functions and tables behind block levels, the incoming queue, EXP amounts and level
 * prices directly, with no world or controller. Random results are pinned by a ScopedRandom that
 * lasts to the end of its block: LowestRandom and HighestRandom give the two ends of a draw,
 * SeededRandom a repeatable run. Bad input is expected to be logged and replaced by a usable
 * value, so those tests hold a LogCapture during the call and search its text afterwards. The
 * price tests share a fixture with hand-set rows, while the loader tests compare whole tables and
 * feed in broken files.
 */
#include "dureza/levels.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

#include "engine/log.hpp"
#include "engine/random.hpp"

namespace dureza {
namespace {

using engine::ScopedRandom;

// The two largest groups that are not zero are kept and the rest is cut, not rounded: 1234567
// loses its 567, while 1000999 skips its empty thousands and reads 1m999. Japanese groups by ten
// thousands, so 12345 splits into 1 and 2345. Zero gives an empty text.
TEST(DurezaExpShorten, TwoGroupsAtMost) {
    struct Case {
        int64_t value;
        bool japanese;
        const char* text;
    };
    const Case cases[] = {
        {1234567, false, "1m234k"},   {1000000, false, "1m"},         {1000999, false, "1m999"},
        {999, false, "999"},          {0, false, ""},                 {3000000000000, false, "3t"},
        {1234567890, false, "1g234m"}, {12345, true, "1まん2345"},    {123456789, true, "1おく2345まん"},
        {0, true, ""},                {2000000000005, true, "2ちょう5"},
    };
    for (const Case& c : cases) EXPECT_EQ(expShorten(c.value, c.japanese), c.text) << c.value;
}

TEST(DurezaBlockLevel, RangeEndsOfTheDraw) {
    struct Case {
        float days;
        bool exhibition;
        int lowest, highest;  // level with r = 0 and with r = 10000
    };
    // Whole days give the level and the fraction of the day is the chance of one more. A draw of 0
    // wins even at fraction zero, hence 1 on day 0.0. Levels stop at 7, an exhibition day counts
    // as three (1.5 becomes 4.5, so 4 or 5), and a negative day count is read as day 0.
    const Case cases[] = {
        {0.0f, false, 1, 0}, {3.0f, false, 4, 3}, {6.99f, false, 7, 6}, {7.0f, false, 7, 7},
        {40.0f, false, 7, 7}, {1.5f, true, 5, 4}, {2.4f, true, 7, 7},   {-2.0f, false, 1, 0},
    };
    for (const Case& c : cases) {
        LevelContext ctx{c.days, c.exhibition};
        {
            // The inner block ends this source before the highest one is installed, so the two
            // never overlap.
            ScopedRandom r(std::make_unique<engine::LowestRandom>());
            EXPECT_EQ(blockLevelGet(ctx), c.lowest) << c.days;
        }
        ScopedRandom r(std::make_unique<engine::HighestRandom>());
        EXPECT_EQ(blockLevelGet(ctx), c.highest) << c.days;
    }
}

TEST(DurezaBlockLevel, ShareOfHigherLevelGrowsThroughTheDay) {
    ScopedRandom r(std::make_unique<engine::SeededRandom>(7));
    struct Case {
        float days;
        int level;
        double share;  // of level + 1
    };
    for (const Case& c : {Case{0.0f, 0, 0.0}, Case{2.25f, 2, 0.25}, Case{5.9f, 5, 0.9}}) {
        int higher = 0;
        const int draws = 4000;
        for (int i = 0; i < draws; ++i) {
            const int level = blockLevelGet({c.days});
            ASSERT_TRUE(level == c.level || level == c.level + 1) << level;
            higher += level == c.level + 1;
        }
        // For a share of 0.25, 4000 draws scatter by about 0.007, so 0.03 is roughly four times
        // the normal spread. The fixed seed makes the outcome repeatable.
        EXPECT_NEAR(double(higher) / draws, c.share, 0.03) << c.days;
    }
}

TEST(DurezaBlockLevel, OverridesAndBadDebugLevel) {
    // The highest draw keeps 5.5 days at level 5, so a 5 below means the override was dropped and
    // the usual draw used.
    ScopedRandom r(std::make_unique<engine::HighestRandom>());
    EXPECT_EQ(blockLevelGet({5.5f, false, true}), 0);          // after 2030
    EXPECT_EQ(blockLevelGet({5.5f, false, false, true}), 0);   // cold sleep
    EXPECT_EQ(blockLevelGet({5.5f, false, false, false, 2}), 2);
    engine::LogCapture log;
    EXPECT_EQ(blockLevelGet({5.5f, false, false, false, 12}), 5);
    EXPECT_TRUE(log.contains("debugBlockLevel 12"));
    // NaN has no whole part to take a level from, so it has to be caught before the conversion;
    // the answer is 0 with a log entry.
    EXPECT_EQ(blockLevelGet({std::nanf(""), false}), 0);
    EXPECT_TRUE(log.contains("days since the first start"));
}

TEST(DurezaQueue, TakeShiftsAndRefillsTheBack) {
    ScopedRandom r(std::make_unique<engine::SeededRandom>(3));
    int next = 0;
    // A running counter as level source shows which draw an entry came from: the refill uses 0 to
    // 9 and the first take brings in 10.
    auto levels = [&] { return next++; };
    IncomingQueue q;
    q.refill(levels);
    for (int i = 0; i < IncomingQueue::size; ++i) {
        EXPECT_EQ(q.peek(i).level, i);
        EXPECT_GE(q.peek(i).color, 0);
        EXPECT_LE(q.peek(i).color, 3);
    }
    // Held as a copy because take moves the entries to other slots.
    const QueueEntry second = q.peek(1);
    EXPECT_EQ(q.take(levels).level, 0);
    EXPECT_EQ(q.peek(0).color, second.color);
    EXPECT_EQ(q.peek(9).level, 10);
    // The flag makes the entry joining the back an ad block; the 10 drawn by the previous take has
    // moved on to slot 8.
    EXPECT_EQ(q.take(levels, true).level, 1);
    EXPECT_EQ(q.peek(9).color, IncomingQueue::adColor);
    EXPECT_EQ(q.peek(8).level, 10);
    // Counts the takes since it was last asked and then starts again from zero. The refill is not
    // counted.
    EXPECT_EQ(q.takePending(), 2);
    EXPECT_EQ(q.takePending(), 0);

    engine::LogCapture log;
    // Slot 10 is one past the end and reads as slot 0. Colour 7 is refused, so slot 3 keeps the
    // entry it had.
    EXPECT_EQ(q.peek(10).level, q.peek(0).level);
    q.set(3, {7, 1});
    EXPECT_NE(q.peek(3).color, 7);
    EXPECT_TRUE(log.contains("queue slot"));
}

TEST(DurezaQueue, ColoursCoverAllFour) {
    ScopedRandom r(std::make_unique<engine::SeededRandom>(11));
    IncomingQueue q;
    bool seen[4] = {};
    // No ad block is requested here, so the colours stay within 0 to 3 and can index seen.
    for (int i = 0; i < 200; ++i) seen[q.take([] { return 0; }).color] = true;
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST(DurezaExpPayout, BetweenNinetyAndHundredTenPercentInThreeToFivePieces) {
    {
        ScopedRandom r(std::make_unique<engine::LowestRandom>());
        const ExpPayout p = expPayout(100);
        EXPECT_EQ(p.total, 90);
        EXPECT_EQ(p.pieces, 3);
        EXPECT_EQ(p.piece, 30);
    }
    ScopedRandom r(std::make_unique<engine::HighestRandom>());
    const ExpPayout p = expPayout(100);
    EXPECT_EQ(p.total, 110);
    EXPECT_EQ(p.pieces, 5);
    EXPECT_EQ(p.piece, 22);
}

// A purchase at level L takes its price from row L + 1, so rows 1 to 4 set the prices for levels 0
// to 3. A negative place counts hundreds: -25 costs 2500.
class DurezaShop : public ::testing::Test {
protected:
    void SetUp() override {
        tables = defaultLevelTables();
        tables.pressure[1].place = 7;
        tables.pressure[2].place = -25;
        // Gives 3000000000, more than a signed 32-bit integer holds.
        tables.pressure[3].place = -30000000;
        tables.pressure[4].place = 5;
    }
    LevelTables tables;
};

TEST_F(DurezaShop, PricesRoundHalvesToEvenAndCountNegativesInHundreds) {
    struct Case {
        int level;
        float magnification;
        bool exhibition;
        int64_t price;
    };
    // 7 x 1.5 is 10.5 and becomes 10; 5 x 0.5 is 2.5 and becomes 2. The exhibition price is a
    // third of the rounded price without its remainder: 10 gives 3, 2500 gives 833. Level 45 reads
    // the last row, 46.
    const Case cases[] = {
        {0, 1.5f, false, 10},       {0, 1.5f, true, 3},          {0, 1.0f, false, 7},
        {1, 1.0f, false, 2500},     {1, 1.0f, true, 833},        {2, 1.0f, false, 3000000000},
        {2, 1.0f, true, 1000000000}, {3, 0.5f, false, 2},       
        {45, 1.0f, false, 690000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blockPlaceGet(tables, c.level, c.magnification, c.exhibition), c.price) << c.level;
}

TEST_F(DurezaShop, SixtyFourBitComparisons) {
    EXPECT_FALSE(expBuyEnabledCheck(tables, 2, 2999999999, 1.0f, false));
    EXPECT_TRUE(expBuyEnabledCheck(tables, 2, 3000000000, 1.0f, false));
    EXPECT_TRUE(expBuyEnabledCheck(tables, 45, 690000, 1.0f, false));
    // Level 46 is the top and has no next row, so no amount of EXP can buy.
    EXPECT_FALSE(expBuyEnabledCheck(tables, 46, std::numeric_limits<int64_t>::max() - 1, 1.0f, false));
}

TEST_F(DurezaShop, FirstBuyHintOnlyBeforeAnyPurchase) {
    EXPECT_TRUE(firstBuyHint(tables, 0, 7, 1.0f, false));
    EXPECT_FALSE(firstBuyHint(tables, 0, 6, 1.0f, false));
    // 7 x 1.5 rounds to 10 and the exhibition third is 3, so 3 EXP is exactly enough.
    EXPECT_TRUE(firstBuyHint(tables, 0, 3, 1.5f, true));
    EXPECT_FALSE(firstBuyHint(tables, 1, 1000000, 1.0f, false));
}

TEST_F(DurezaShop, BadMagnificationIsLoggedAndReadAsOne) {
    for (float bad : {0.0f, -2.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) {
        // A fresh capture per value, so each bad value has to be logged on its own.
        engine::LogCapture log;
        EXPECT_EQ(blockPlaceGet(tables, 1, bad, false), 2500) << bad;
        EXPECT_TRUE(log.contains("placeMagnification")) << bad;
    }
}

TEST_F(DurezaShop, HugeMagnificationDoesNotOverflow) {
    engine::LogCapture log;
    // The product is about 3e39 against a 64-bit limit of about 9.2e18. A price that wrapped round
    // to something small or negative would make this purchase possible.
    EXPECT_FALSE(expBuyEnabledCheck(tables, 2, std::numeric_limits<int64_t>::max() - 1, 1e30f, false));
    EXPECT_TRUE(log.contains("64 bits"));
}

TEST_F(DurezaShop, SavedLevelOutOfRangeFallsBackToZero) {
    engine::LogCapture log;
    EXPECT_EQ(checkedParameterLevels(46), 46);
    EXPECT_EQ(checkedParameterLevels(0), 0);
    // Both ends of the valid range, 0 and 46, have to pass without a log entry.
    EXPECT_TRUE(log.text().empty());
    EXPECT_EQ(checkedParameterLevels(47), 0);
    EXPECT_EQ(checkedParameterLevels(-3), 0);
    EXPECT_TRUE(log.contains("PARAMETER_LEVELS 47"));
    EXPECT_EQ(tables.power(99), tables.power(0));
    EXPECT_EQ(tables.block(8).life, tables.block(0).life);
}

TEST(DurezaLevelTables, ShippedFileMatchesTheDefaults) {
    LevelTables loaded;
    engine::LogCapture log;
    ASSERT_TRUE(loadLevelTables(std::filesystem::path(FARM_DATA_DIR) / "kidney/levels.json", loaded)) << log.text();
    const LevelTables d = defaultLevelTables();
    // The sizes are asserted first because the loops index both tables by the default's length.
    ASSERT_EQ(loaded.blocks.size(), d.blocks.size());
    ASSERT_EQ(loaded.pressure.size(), d.pressure.size());
    for (size_t i = 0; i < d.blocks.size(); ++i) {
        EXPECT_EQ(loaded.blocks[i].life, d.blocks[i].life) << i;
        EXPECT_EQ(loaded.blocks[i].money, d.blocks[i].money) << i;
    }
    for (size_t i = 0; i < d.pressure.size(); ++i) {
        EXPECT_EQ(loaded.pressure[i].place, d.pressure[i].place) << i;
        EXPECT_EQ(loaded.pressure[i].pressurePower, d.pressure[i].pressurePower) << i;
    }
    // Dearer and stronger with every level.
    for (size_t i = 1; i < d.pressure.size(); ++i) {
        EXPECT_GT(d.pressure[i].pressurePower, d.pressure[i - 1].pressurePower) << i;
        // Row 0 is not a price, since level 0 already buys from row 1, so the climb in place is
        // compared from row 2 on.
        if (i > 1) {
            EXPECT_GT(d.pressure[i].place, d.pressure[i - 1].place) << i;
        }
    }
}

TEST(DurezaLevelTables, BadFilesAreLoggedAndChangeNothing) {
    // Eight valid block rows, which let the loader get past the block section so that the
    // complaint is about pressure_status.
    const std::string blocks8 =
        R"("block_status": {"sheets": [{"name": "b", "list": [)"
        R"({"level": 0, "life": 1, "money": 1}, {"level": 1, "life": 1, "money": 1},)"
        R"({"level": 2, "life": 1, "money": 1}, {"level": 3, "life": 1, "money": 1},)"
        R"({"level": 4, "life": 1, "money": 1}, {"level": 5, "life": 1, "money": 1},)"
        R"({"level": 6, "life": 1, "money": 1}, {"level": 7, "life": 1, "money": 1}]}]})";
    struct Case {
        std::string text;
        const char* names;  // the entry the log must point at
    };
    const Case cases[] = {
        {"{not json", "not valid JSON"},
        {"{" + blocks8 + "}", "\"pressure_status\" is missing"},
        {R"({"block_status": {"sheets": []}})", "block_status: \"sheets\""},
        {R"({"block_status": {"sheets": [{"list": [{"level": 0, "life": 0, "money": 1}]}]}})",
         "block_status row 0: \"life\""},
        {R"({"block_status": {"sheets": [{"list": [{"level": 0, "life": 1, "money": -5}]}]}})",
         "block_status row 0: \"money\""},
        {R"({"block_status": {"sheets": [{"list": [{"level": 1, "life": 1, "money": 1}]}]}})",
         "block_status row 0: \"level\" is 1"},
        {R"({"block_status": {"sheets": [{"list": [{"level": 0, "life": 1, "money": 1}]}]}})",
         "block_status has 1 rows"},
        {"{" + blocks8 + R"(, "pressure_status": {"sheets": [{"list": [{"level": 0, "place": 0.5, "pressure_power": 1}]}]}})",
         "pressure_status row 0: \"place\""},
        {"{" + blocks8 + R"(, "pressure_status": {"sheets": [{"list": [{"level": 0, "place": 0, "pressure_power": 1}]}]}})",
         "pressure_status has 1 rows"},
    };
    // The process id keeps test runs at the same time from writing to one another's file.
    const auto file = std::filesystem::temp_directory_path() / ("dureza_levels_test-" + std::to_string(::getpid()) + ".json");
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load.
        std::ofstream(file) << c.text;
        LevelTables tables = defaultLevelTables();
        engine::LogCapture log;
        EXPECT_FALSE(loadLevelTables(file, tables)) << c.names;
        EXPECT_TRUE(log.contains(file.string())) << log.text();
        EXPECT_TRUE(log.contains(c.names)) << log.text();
        // A failed load must leave the caller's tables whole, down to the last price.
        EXPECT_EQ(tables.blocks.size(), 8u);
        EXPECT_EQ(tables.pressure.size(), 47u);
        EXPECT_EQ(tables.pressure[46].place, 690000);
    }
    std::filesystem::remove(file);
    LevelTables tables = defaultLevelTables();
    engine::LogCapture log;
    EXPECT_FALSE(loadLevelTables(file, tables));
    EXPECT_TRUE(log.contains("cannot be read"));
}

}  // namespace
}  // namespace dureza
