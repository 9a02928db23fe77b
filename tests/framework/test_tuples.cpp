// The serializable tuples: item-wise equality, the combined hash, the text form.
#include <gtest/gtest.h>

#include <array>

#include "framework/tuples.hpp"

namespace {

using namespace com::ombrik::corvanes;

// An item whose hash is its number and whose equality is counted.
struct Probe {
    int n = 0;
    static inline int compared = 0;
    // The count rises before the numbers are compared, so unequal pairs count too, and being
    // static it is shared by all probes.
    bool operator==(const Probe& o) const {
        ++compared;
        return n == o.n;
    }
    int32_t GetHashCode() const { return n; }
};
std::ostream& operator<<(std::ostream& out, const Probe& p) { return out << "p" << p.n; }

struct Pair : SerializableTuple<Probe, Probe> {
    using SerializableTuple::SerializableTuple;
};
struct Triple : SerializableTuple<Probe, Probe, Probe> {
    using SerializableTuple::SerializableTuple;
};
struct Quad : SerializableTuple<Probe, Probe, Probe, Probe> {
    using SerializableTuple::SerializableTuple;
};

TEST(Tuples, HashesCombineAsTimes33XorInWrappingArithmetic) {
    // Two items give 1 * 33 ^ 2 = 35; a third folds into that, 35 * 33 ^ 3 = 1152.
    EXPECT_EQ(Pair(Probe{1}, Probe{2}).GetHashCode(), 35);
    EXPECT_EQ(Triple(Probe{1}, Probe{2}, Probe{3}).GetHashCode(), 1152);
    // Four items combine in pairs: (1, 2) gives 35, (3, 4) gives 103, and 35 * 33 ^ 103 = 1252.
    // Folding from left to right would give 38020.
    EXPECT_EQ(Quad(Probe{1}, Probe{2}, Probe{3}, Probe{4}).GetHashCode(), 1252);
    // 100000000 * 33 = 3300000000 passes the int32 maximum and wraps by 2^32.
    EXPECT_EQ(Pair(Probe{100000000}, Probe{0}).GetHashCode(), -994967296);
    // An absent item hashes as 0.
    EXPECT_EQ(Pair(std::nullopt, Probe{2}).GetHashCode(), 2);
}

TEST(Tuples, EqualItemsMakeEqualTuplesAndTheFirstDifferenceEndsTheComparison) {
    const Triple a(Probe{1}, Probe{2}, Probe{3}), b(Probe{1}, Probe{2}, Probe{3});
    EXPECT_NE(&a, &b);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // The comparisons above have already raised the shared counter.
    Probe::compared = 0;
    EXPECT_FALSE(Triple(Probe{9}, Probe{2}, Probe{3}).Equals(a));
    EXPECT_EQ(Probe::compared, 1);
    EXPECT_TRUE(Pair(std::nullopt, Probe{2}).Equals(Pair(std::nullopt, Probe{2})));
    // Absent differs from a present zero, although both tuples hash to 2.
    EXPECT_FALSE(Pair(std::nullopt, Probe{2}).Equals(Pair(Probe{0}, Probe{2})));
}

TEST(Tuples, TheTextFormLeavesAbsentItemsEmpty) {
    EXPECT_EQ(Pair(std::nullopt, Probe{2}).ToString(), "(, p2)");
    EXPECT_EQ(Quad(Probe{1}, Probe{2}, Probe{3}, Probe{4}).ToString(), "(p1, p2, p3, p4)");
    EXPECT_EQ((SerializableTuple<std::string, std::string>("a", "b").ToString()), "(a, b)");
    EXPECT_EQ(fnv1a32(""), static_cast<int32_t>(2166136261u));
    // The cast keeps the 32 bits and compares them as a signed number.
    EXPECT_EQ(fnv1a32("a"), static_cast<int32_t>(0xe40c292cu));
}

}  // namespace
