// The serializable lookup: elements per key oldest first, snapshots, groupings, TrimExcess.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "framework/serializable_lookup.hpp"

namespace {

using namespace com::ombrik::corvanes;
using Kind = CollectionError::Kind;
using Key = std::optional<std::string>;

// Dereferences each group's key without a check, so it suits only lookups whose groups all have a
// key. The result keeps the enumerator's order, which lets a test compare the order of the groups
// too.
std::vector<std::string> groupKeys(const TestLookup& l) {
    std::vector<std::string> out;
    for (const auto& g : l.GetEnumerator()) out.push_back(*g.Key());
    return out;
}

TEST(Lookup, ElementsComeOldestFirstAndTheNewestAnswersTryGetValue) {
    TestLookup l;
    // A new lookup has room for three elements before anything is added.
    EXPECT_EQ(l.Capacity(), 3);
    l.Add(std::string("a"), 1);
    l.Add(std::string("b"), 2);
    l.Add(std::string("a"), 3);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l[std::string("a")].elements(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(l[std::string("a")].Count(), 2);
    int32_t v = 0;
    EXPECT_TRUE(l.TryGetValue(std::string("a"), v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(l.Contains(std::string("b")));
    // "a" stays ahead of "b" although its newest element was added after b's: a group keeps the
    // place of its key's first element.
    EXPECT_EQ(groupKeys(l), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(l.GetEnumerator()[0].elements().elements(), (std::vector<int32_t>{1, 3}));
    // The three slots are full, so this fourth element makes the tables grow from 3 to 7.
    l.Add(std::string("c"), 4);
    EXPECT_EQ(l.Capacity(), 7);
    std::vector<int32_t> out(5);
    l.Add(std::string("a"), 5);
    // Writing starts at index 2, so 1, 3 and 5 land at 2, 3 and 4. Five places are just enough,
    // and the two before stay 0.
    l[std::string("a")].CopyTo(&out, 2);
    EXPECT_EQ(out, (std::vector<int32_t>{0, 0, 1, 3, 5}));
    std::vector<int32_t> shortArray(2);
    try {
        l[std::string("a")].CopyTo(&shortArray, 0);
        ADD_FAILURE();
    } catch (const CollectionError& e) {
        EXPECT_EQ(e.kind, Kind::InvalidArgument);
    }
    EXPECT_EQ(shortArray, (std::vector<int32_t>{0, 0}));  // refused before writing
}

TEST(Lookup, ACollectionIsASnapshotThatFailsOnceTheLookupChanges) {
    TestLookup l;
    l.Add(std::string("a"), 1);
    const auto before = l[std::string("a")];
    // Taken for a key that has no elements. It is kept over the same change as the other
    // collection to show that an empty one goes on answering.
    const auto none = l[std::string("z")];
    l.Add(std::string("a"), 2);
    // The count was fixed when the collection was taken and can still be read. Only walking the
    // elements compares versions and throws.
    EXPECT_EQ(before.Count(), 1);
    try {
        before.elements();
        ADD_FAILURE();
    } catch (const CollectionError& e) {
        EXPECT_EQ(std::string(e.what()), "InvalidOperation_EnumFailedVersion");
    }
    EXPECT_TRUE(none.elements().empty());  // empty: never fails
    EXPECT_FALSE(none.Contains(1));
    EXPECT_EQ(l[std::string("a")].elements(), (std::vector<int32_t>{1, 2}));
    try {
        before.Add(3);
    } catch (const CollectionError& e) {
        EXPECT_EQ(e.kind, Kind::NotSupported);
    }
    try {
        // A null key is refused by the lookup itself, and the exception carries the argument's
        // name.
        l[std::nullopt];
        ADD_FAILURE();
    } catch (const CollectionError& e) {
        EXPECT_EQ(std::string(e.what()), "key");
    }
}

TEST(Lookup, TrimExcessRegroupsAndClearStartsAgainAtSlotZero) {
    TestLookup l;
    l.Add(std::string("a"), 1);
    l.Add(std::string("b"), 2);
    l.Add(std::string("a"), 3);
    const int32_t version = l.version;
    l.TrimExcess();
    // Regrouping moves entries but does not count as a change, so the version must stay as it was.
    EXPECT_EQ(l.version, version);
    EXPECT_EQ(l.Capacity(), 3);
    // The slots held a, b, a in order of adding. Trimming puts each key's elements side by side,
    // oldest first, and the values move along: 1, 2, 3 becomes 1, 3, 2.
    EXPECT_EQ(l.entriesKey, (std::vector<Key>{"a", "a", "b"}));
    EXPECT_EQ(l.entriesValue, (std::vector<int32_t>{1, 3, 2}));
    int32_t v = 0;
    l.TryGetValue(std::string("a"), v);
    EXPECT_EQ(v, 3);
    l.Add(std::string("d"), 4);
    EXPECT_EQ(l.Capacity(), 7);
    l.Clear();
    EXPECT_TRUE(l.GetEnumerator().empty());
    l.Add(std::string("x"), 9);
    EXPECT_EQ(l.entriesKey[0], Key("x"));
    TestLookup empty;
    empty.TrimExcess();
    // Trimming an empty lookup gives up even the first three slots. Reads must cope with tables of
    // size zero, and the next Add brings the capacity back to 3.
    EXPECT_EQ(empty.Capacity(), 0);
    EXPECT_FALSE(empty.Contains(std::string("a")));
    EXPECT_EQ(empty[std::string("a")].Count(), 0);
    empty.Add(std::string("a"), 1);
    EXPECT_EQ(empty.Capacity(), 3);
}

struct LookupHolder : engine::Component {
    TestLookup lookup;
    static void fields(engine::Fields& f) { f.add("lookup", &LookupHolder::lookup); }
};

TEST(Lookup, RestoredTablesAreCheckedFieldByField) {
    // The scene below names its component type by this string, so the registration has to come
    // before the first load.
    engine::ComponentRegistry::instance().add<LookupHolder>("lookupHolder");
    TestLookup l;
    l.Add(std::string("a"), 1);
    l.Add(std::string("b"), 2);
    l.Add(std::string("a"), 3);
    // Wraps one lookup table in the smallest scene that holds it, one object with one component,
    // and returns whether the loader accepted it.
    auto load = [](engine::World& w, const nlohmann::json& table) {
        const nlohmann::json scene = {
            {"objects", {{{"name", "h"}, {"components", {{{"type", "lookupHolder"}, {"fields", {{"lookup", table}}}}}}}}}};
        return w.loadSceneFromJson(scene, "test.json");
    };
    engine::World w;
    ASSERT_TRUE(load(w, l.toJson()));
    EXPECT_EQ(w.findObjectOfType<LookupHolder>()->lookup[std::string("a")].elements(), (std::vector<int32_t>{1, 3}));
    nlohmann::json cycle = l.toJson();
    // Slot 2 is a's newest element and already points to slot 0. Pointing slot 0 back to 2 closes
    // a ring that a walk would never leave, so the load has to fail.
    cycle["entriesNext"][0] = 2;  // a's chain: 2 -> 0 -> 2 ...
    engine::World w2;
    engine::LogCapture log;
    EXPECT_FALSE(load(w2, cycle));
    EXPECT_TRUE(log.contains("lookup")) << log.text();
    EXPECT_TRUE(log.contains("'entriesNext'")) << log.text();
}

}  // namespace
