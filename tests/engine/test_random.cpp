/*
 * Checks the random sources behind the common RandomSource interface, and the global source that
 * random() returns. Integer ranges leave out their upper bound while float ranges may reach it,
 * and an empty range gives its minimum. Seeded sources must repeat their draws exactly, and the
 * lowest and highest sources pin the two ends of a range. The global source is shared by the whole
 * process, so the tests that swap it, through ScopedRandom or setRandom, put the old one back
 * before they end.
 */
#include "engine/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <vector>

namespace engine {
namespace {

// Mixes integer and float draws from one stream, so a change in how much either uses up shifts all
// that follows. Integers up to 1000 are exact as floats.
std::vector<float> draws(RandomSource& r, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(static_cast<float>(r.rangeInt(-1000, 1000)));
        out.push_back(r.rangeFloat(-1.0f, 1.0f));
    }
    return out;
}

TEST(RandomTest, SameSeedSameDraws) {
    SeededRandom a(1234), b(1234), c(1235);
    std::vector<float> fromA = draws(a, 500);
    EXPECT_EQ(fromA, draws(b, 500));
    EXPECT_NE(fromA, draws(c, 500));
}

TEST(RandomTest, SeededDrawsArePinned) {
    // Saved replays rely on these never changing. mt19937_64 is fixed by the
    // standard and the mapping onto a range is ours, so they hold everywhere.
    SeededRandom r(42);
    // The ten draws share one generator, so their order matters: an extra draw in between would
    // change the rest.
    for (int expected : {6, 24, 50, 62, 81, 28, 36, 44}) EXPECT_EQ(r.rangeInt(0, 100), expected);
    EXPECT_FLOAT_EQ(r.rangeFloat(0, 1), 0.27387407f);
    EXPECT_FLOAT_EQ(r.rangeFloat(-5, 5), -1.0972915f);
}

TEST(RandomTest, IntRangeExcludesTheUpperBound) {
    SeededRandom r(7);
    int lo = INT_MAX, hi = INT_MIN;
    for (int i = 0; i < 10000; ++i) {
        int v = r.rangeInt(-3, 5);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 4);
}

TEST(RandomTest, IntRangeIsUniform) {
    SeededRandom r(99);
    std::array<int, 6> counts{};
    // A draw below 0 or above 5 makes at() throw instead of writing outside the array.
    for (int i = 0; i < 60000; ++i) ++counts.at(static_cast<size_t>(r.rangeInt(0, 6)));
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);  // about five standard deviations
}

TEST(RandomTest, WholeIntRangeDoesNotOverflow) {
    SeededRandom r(3);
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 1000; ++i) {
        // The range is 2^32 - 1 wide, more than an int holds, so the width has to be worked out in
        // a larger type.
        int v = r.rangeInt(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(RandomTest, FloatRangeStaysInsideAndSpreads) {
    SeededRandom r(5);
    double sum = 0;
    // Set crosswise so that the first draw replaces both.
    float lo = 10, hi = -10;
    for (int i = 0; i < 20000; ++i) {
        float v = r.rangeFloat(2.0f, 3.0f);
        ASSERT_GE(v, 2.0f);
        ASSERT_LE(v, 3.0f);
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_NEAR(sum / 20000, 2.5, 0.01);
    EXPECT_LT(lo, 2.01f);
    EXPECT_GT(hi, 2.99f);
}

TEST(RandomTest, FixedPolicies) {
    struct Case {
        const char* name;
        std::unique_ptr<RandomSource> source;
        int expectedInt;      // for rangeInt(3, 9)
        float expectedFloat;  // for rangeFloat(-1.5, 2.5)
    };
    Case cases[] = {
        {"lowest", std::make_unique<LowestRandom>(), 3, -1.5f},
        {"highest", std::make_unique<HighestRandom>(), 8, 2.5f},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.source->rangeInt(3, 9), c.expectedInt);
        EXPECT_EQ(c.source->rangeFloat(-1.5f, 2.5f), c.expectedFloat);
    }
}

TEST(RandomTest, EmptyRangesGiveMin) {
    std::unique_ptr<RandomSource> sources[] = {std::make_unique<SeededRandom>(1), std::make_unique<LowestRandom>(),
                                               std::make_unique<HighestRandom>()};
    for (auto& s : sources) {
        EXPECT_EQ(s->rangeInt(4, 4), 4);
        // A plain "max - 1" would give 1 here from the highest source, below the minimum.
        EXPECT_EQ(s->rangeInt(4, 2), 4);
        EXPECT_EQ(s->rangeFloat(4.0f, 4.0f), 4.0f);
        EXPECT_EQ(s->rangeFloat(4.0f, 2.0f), 4.0f);
    }
}

TEST(RandomTest, ScopedRandomReplacesAndRestoresTheGlobalSource) {
    RandomSource* before = &random();
    {
        ScopedRandom scoped(std::make_unique<HighestRandom>());
        EXPECT_EQ(random().rangeInt(0, 10), 9);
        {
            ScopedRandom inner(std::make_unique<LowestRandom>());
            EXPECT_EQ(random().rangeInt(0, 10), 0);
        }
        EXPECT_EQ(random().rangeInt(0, 10), 9);
    }
    // The same object must return, not an equal one.
    EXPECT_EQ(&random(), before);
}

TEST(RandomTest, SetRandomHandsBackThePrevious) {
    auto mine = std::make_unique<LowestRandom>();
    RandomSource* raw = mine.get();
    std::unique_ptr<RandomSource> original = setRandom(std::move(mine));
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(&random(), raw);

    // Null installs a fresh seeded source rather than leaving nothing.
    std::unique_ptr<RandomSource> back = setRandom(nullptr);
    EXPECT_EQ(back.get(), raw);
    int v = random().rangeInt(0, 1000);
    EXPECT_TRUE(v >= 0 && v < 1000);

    // Later tests in this process need the original source. The interim one is destroyed here.
    setRandom(std::move(original));
}

}  // namespace
}  // namespace engine
