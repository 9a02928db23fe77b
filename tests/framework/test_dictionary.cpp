// The serializable dictionary: capacities and growth, slot reuse and order, versions,
// TrimExcess, views and copies, and the checks on a restored table.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "framework/serializable_dictionary.hpp"

namespace {

using namespace com::ombrik::corvanes;
using Kind = CollectionError::Kind;
using Key = std::optional<std::string>;

struct Sized : SerializableDictionary<Key, int32_t> {
    explicit Sized(int32_t capacity) : SerializableDictionary(capacity) {}
};

// Lists the keys in enumeration order, which follows the slots and not the time of adding, so it
// shows which slot an Add took. Each key is dereferenced and must therefore be present.
std::vector<std::string> order(const TestDictionary& d) {
    std::vector<std::string> out;
    auto e = d.GetEnumerator();
    while (e.MoveNext()) out.push_back(*e.Current().first);
    return out;
}

// Passes only if f throws a CollectionError with this kind and exactly this message. An exception
// of another type is not caught here and reaches GoogleTest.
template <class F>
void expectError(F&& f, Kind kind, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const CollectionError& e) {
        EXPECT_EQ(e.kind, kind);
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST(Dictionary, CapacitiesAreTablePrimes) {
    EXPECT_EQ(TestDictionary().Capacity(), 3);
    // A request is rounded up to the next prime in the table: 4 gives 7 and 8 gives 11, while
    // 7199369 is itself an entry and stays as it is.
    for (auto [asked, got] : {std::pair{0, 3}, {4, 7}, {8, 11}, {7199369, 7199369}}) EXPECT_EQ(Sized(asked).Capacity(), got);
    expectError([] { Sized(-1); }, Kind::InvalidArgument, "Arg_HTCapacityOverflow");
    // Doubling this size would pass the limit, so growth is capped at the limit itself.
    EXPECT_EQ(dictionary_detail::ExpandPrime(dictionary_detail::MaxPrimeArrayLength - 1),
              dictionary_detail::MaxPrimeArrayLength);
}

TEST(Dictionary, GrowsToTheNextPrimeAtLeastTwiceAndReusesTheLastFreedSlotFirst) {
    TestDictionary d;
    std::vector<int> caps;
    for (int i = 0; i < 40; ++i) {
        d.Add("k" + std::to_string(i), i);
        // Notes a capacity only when it changes. Each growth looks for a prime of at least twice
        // the old size: 3 asks for 6 and gets 7, 7 asks for 14 and gets 17, 17 asks for 34 and
        // gets 37, 37 asks for 74 and gets 89.
        if (caps.empty() || caps.back() != d.Capacity()) caps.push_back(d.Capacity());
    }
    EXPECT_EQ(caps, (std::vector<int>{3, 7, 17, 37, 89}));
    TestDictionary e;
    for (const char* k : {"a", "b", "c", "d"}) e.Add(std::string(k), 1);
    EXPECT_EQ(e.Capacity(), 7);
    EXPECT_TRUE(e.Remove(std::string("b")));
    e.Add(std::string("e"), 2);
    // The new key took slot 1, which b had freed, so it is listed between a and c although it was
    // added last.
    EXPECT_EQ(order(e), (std::vector<std::string>{"a", "e", "c", "d"}));
    EXPECT_EQ(e.Count(), 4);
    e.Remove(std::string("a"));
    e.Remove(std::string("c"));
    e.Add(std::string("x"), 3);
    e.Add(std::string("y"), 4);
    // Slot 0 was freed before slot 2, and the last one freed is handed out first: x goes to slot 2
    // and y to slot 0.
    EXPECT_EQ(order(e), (std::vector<std::string>{"y", "e", "x", "d"}));
}

TEST(Dictionary, EnumeratorsFailOnlyAfterARealChange) {
    TestDictionary d;
    d.Add(std::string("a"), 1);
    d.Add(std::string("b"), 2);
    auto e = d.GetEnumerator();
    expectError([&] { e.UntypedCurrent(); }, Kind::InvalidOperation, "InvalidOperation_EnumOpCantHappen");
    ASSERT_TRUE(e.MoveNext());
    // Neither a refused duplicate nor the removal of an absent key may raise the version, or the
    // enumerator opened above would fail at its next step.
    expectError([&] { d.Add(std::string("a"), 9); }, Kind::InvalidArgument, "Argument_AddingDuplicate");
    EXPECT_FALSE(d.Remove(std::string("zz")));
    TestDictionary empty;
    auto quiet = empty.GetEnumerator();
    // Clearing a dictionary that holds nothing is no change either, so the enumerator opened
    // before it ends normally. Once past the end it has no current entry, just as before the first
    // step.
    empty.Clear();
    EXPECT_FALSE(quiet.MoveNext());
    expectError([&] { quiet.UntypedCurrent(); }, Kind::InvalidOperation, "InvalidOperation_EnumOpCantHappen");
    EXPECT_TRUE(e.MoveNext());  // nothing changed so far
    d.Set(std::string("a"), 5);  // a replaced value keeps its place but is a change
    EXPECT_EQ(order(d), (std::vector<std::string>{"a", "b"}));
    expectError([&] { e.MoveNext(); }, Kind::InvalidOperation, "InvalidOperation_EnumFailedVersion");
    expectError([&] { e.Reset(); }, Kind::InvalidOperation, "InvalidOperation_EnumFailedVersion");
    // A null key is refused as a bad argument, which is a different error from a valid key that is
    // not found.
    expectError([&] { d.Get(std::nullopt); }, Kind::MissingArgument, "key");
    expectError([&] { d.Get(std::string("q")); }, Kind::KeyNotFound, "the key is not present");
}

TEST(Dictionary, ClearKeepsTheCapacityAndTrimExcessPacksTheEntries) {
    TestDictionary d;
    // Eight entries push the capacity from 7 to 17. Three removals leave five, and since 5 is a
    // prime the trim below leaves no spare slot.
    for (int i = 0; i < 8; ++i) d.Add("k" + std::to_string(i), i);
    d.Remove(std::string("k1"));
    d.Remove(std::string("k4"));
    d.Remove(std::string("k6"));
    const int32_t version = d.version;
    d.TrimExcess();
    // The trim moves entries to new slots without raising the version, so the version cannot be
    // used to detect it.
    EXPECT_EQ(d.version, version);
    EXPECT_EQ(d.Capacity(), 5);
    EXPECT_EQ(order(d), (std::vector<std::string>{"k0", "k2", "k3", "k5", "k7"}));
    d.Add(std::string("n"), 1);
    // The trimmed table was full, so one more entry doubles 5 to 10 and takes the next prime, 11.
    EXPECT_EQ(d.Capacity(), 11);
    d.Clear();
    EXPECT_EQ(d.Capacity(), 11);
    d.Add(std::string("z"), 1);
    // Filling starts again at slot 0 after Clear, even though the table kept its size.
    EXPECT_EQ(d.entriesKey[0], Key("z"));
    TestDictionary t;
    // Trimming an empty dictionary brings the capacity down to zero. Lookups and removals must
    // still answer in that state, and the first Add builds a table of 3 again.
    t.TrimExcess();
    EXPECT_EQ(t.Capacity(), 0);
    int32_t v = 7;
    EXPECT_FALSE(t.ContainsKey(std::string("a")));
    EXPECT_FALSE(t.TryGetValue(std::string("a"), v));
    // A miss overwrites the output value too: the 7 set above becomes 0.
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(t.Remove(std::string("a")));
    expectError([&] { t.Get(std::string("a")); }, Kind::KeyNotFound, "the key is not present");
    t.Add(std::string("a"), 1);
    EXPECT_EQ(t.Capacity(), 3);
}

TEST(Dictionary, ViewsAndCopiesReadTheLiveTable) {
    TestDictionary d;
    d.Add(std::string("a"), 1);
    d.Add(std::string("b"), 2);
    const auto& keys = d.Keys();
    // The view is one object handed out on each call, and it reads through to the dictionary, so
    // the key added next shows up in it without asking again.
    EXPECT_EQ(&keys, &d.Keys());
    d.Add(std::string("c"), 3);
    EXPECT_EQ(keys.Count(), 3);
    EXPECT_EQ(keys.all(), (std::vector<Key>{"a", "b", "c"}));
    EXPECT_EQ(d.Values().all(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(d.Values().Contains(3));
    expectError([&] { keys.Add(std::string("x")); }, Kind::NotSupported, "NotSupported_KeyCollectionSet");
    expectError([&] { d.Values().Clear(); }, Kind::NotSupported, "NotSupported_ValueCollectionSet");
    // Three pairs written from index 1 need four places. The shorter array below is refused before
    // the first write, so a failed copy leaves it untouched.
    std::vector<std::pair<Key, int32_t>> room(4);
    d.CopyTo(&room, 1);
    EXPECT_EQ(room[1].first, Key("a"));
    std::vector<std::pair<Key, int32_t>> small(3);
    expectError([&] { d.CopyTo(&small, 1); }, Kind::InvalidArgument, "Arg_ArrayPlusOffTooSmall");
    EXPECT_FALSE(small[1].first);  // nothing written
    expectError([&] { d.CopyTo(&small, 4); }, Kind::OutOfRange, "ArgumentOutOfRange_Index");
    expectError([&] { d.CopyTo(nullptr, 0); }, Kind::MissingArgument, "array");
    EXPECT_TRUE(d.ContainsPair({std::string("b"), 2}));
    // Pair operations compare the value as well as the key, so b stays in place while the value
    // given is 3.
    EXPECT_FALSE(d.RemovePair({std::string("b"), 3}));
    EXPECT_TRUE(d.RemovePair({std::string("b"), 2}));
}

TEST(Dictionary, ReferenceValuesMayBeAbsent) {
    struct Refs : SerializableDictionary<Key, std::optional<std::string>> {};
    Refs r;
    // An absent value may be stored, though an absent key may not. Searching for it matches an
    // entry holding no value.
    r.Set(std::string("a"), std::nullopt);
    EXPECT_TRUE(r.ContainsValue(std::nullopt));
    EXPECT_FALSE(r.ContainsValue(std::string("x")));
}

// ---- stored and restored through scene data ---------------------------------------------

struct DictHolder : engine::Component {
    TestDictionary dict;
    // The name given here is the key in the scene data, and also the field name that the load
    // errors must mention.
    static void fields(engine::Fields& f) { f.add("dict", &DictHolder::dict); }
};

struct Restore : ::testing::Test {
    // The scene refers to the component by this string, so the type has to be registered before a
    // scene is loaded.
    Restore() { engine::ComponentRegistry::instance().add<DictHolder>("dictHolder"); }
    bool load(const nlohmann::json& dict) {
        const nlohmann::json scene = {
            {"objects", {{{"name", "holder"}, {"components", {{{"type", "dictHolder"}, {"fields", {{"dict", dict}}}}}}}}}};
        return world.loadSceneFromJson(scene, "test.json");
    }
    engine::World world;
};

TEST_F(Restore, ASavedTableComesBackAsItWas) {
    TestDictionary d;
    for (const char* k : {"a", "b", "c", "d"}) d.Add(std::string(k), 7);
    // Leaves a hole in slot 1. The saved form has to carry the free slot as well as the live
    // entries, or the later Add would not land between a and c.
    d.Remove(std::string("b"));
    ASSERT_TRUE(load(d.toJson()));
    auto* h = world.findObjectOfType<DictHolder>();
    EXPECT_EQ(h->dict.toJson(), d.toJson());
    EXPECT_EQ(order(h->dict), (std::vector<std::string>{"a", "c", "d"}));
    h->dict.Add(std::string("e"), 1);  // into b's freed slot
    EXPECT_EQ(order(h->dict), (std::vector<std::string>{"a", "e", "c", "d"}));
}

TEST_F(Restore, BadTablesAreSceneDataErrorsNamingTheField) {
    TestDictionary d;
    for (const char* k : {"a", "b", "c"}) d.Add(std::string(k), 1);
    // Frees slot 0 of a full table, so the good data holds a free slot as well as two live
    // entries, and the cases can damage either part.
    d.Remove(std::string("a"));
    const nlohmann::json good = d.toJson();
    const std::pair<std::function<void(nlohmann::json&)>, const char*> cases[] = {
        {[](nlohmann::json& j) { j["entriesNext"].push_back(0); }, "'entriesNext': length"},
        {[](nlohmann::json& j) { j["count"] = 9; }, "'count'"},
        {[](nlohmann::json& j) { j["buckets"][0] = 5; }, "'buckets'"},
        {[](nlohmann::json& j) { j["freeCount"] = 0; }, "'freeCount'"},
        {[](nlohmann::json& j) { j["entriesNext"][0] = 0; }, "'freeList'"},
        {[](nlohmann::json& j) { j["entriesKey"][1] = 5; }, "'entriesKey'"},
        {[](nlohmann::json& j) { j.erase("freeList"); }, "'freeList': missing"},
    };
    for (const auto& [damage, expected] : cases) {
        SCOPED_TRACE(expected);
        // Each case damages its own copy, so one error is tested at a time. The log must name both
        // the dictionary field and the part of the table that is wrong.
        nlohmann::json bad = good;
        damage(bad);
        engine::LogCapture log;
        EXPECT_FALSE(load(bad));
        EXPECT_TRUE(log.contains("dict")) << log.text();
        EXPECT_TRUE(log.contains(expected)) << log.text();
    }
}

}  // namespace
