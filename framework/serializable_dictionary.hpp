#pragma once
// A separate-chaining hash dictionary whose whole table lives in plain stored fields
// (flat arrays and counters), so scene data stores it and restores it as it is: prime
// capacities from a fixed table, a last-in-first-out free list of removed slots and a
// version that makes enumerators fail once the table changes under them. Keys (and
// values) of the nullable form are std::optional; an absent key is refused.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/fields.hpp"
#include "framework/tuples.hpp"

namespace com::ombrik::corvanes {

// The six kinds of misuse, with the Parts' message texts.
struct CollectionError : std::runtime_error {
    enum class Kind { MissingArgument, OutOfRange, InvalidArgument, InvalidOperation, NotSupported, KeyNotFound };
    Kind kind;
    std::string param;
    CollectionError(Kind k, std::string message, std::string p = {})
        : std::runtime_error(std::move(message)), kind(k), param(std::move(p)) {}
};

namespace dictionary_detail {

inline constexpr std::array<int32_t, 104> primes = {
    3, 7, 11, 17, 23, 29, 37, 47, 59, 71, 89, 107, 131, 163, 197, 239, 293, 353, 431, 521, 631, 761, 919, 1103, 1327,
    1597, 1931, 2333, 2801, 3371, 4049, 4861, 5839, 7013, 8419, 10103, 12143, 14591, 17519, 21023, 25229, 30293,
    36353, 43627, 52361, 62851, 75431, 90523, 108631, 130363, 156437, 187751, 225307, 270371, 324449, 389357, 467237,
    560689, 672827, 807403, 968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559,
    5999471, 7199369, 8639249, 10367101, 12440537, 14928671, 17914409, 21497293, 25796759, 30956117, 37147349,
    44576837, 53492207, 64190669, 77028803, 92434613, 110921543, 133105859, 159727031, 191672443, 230006941,
    276008387, 331210079, 397452101, 476942527, 572331049, 686797261, 824156741, 988988137, 1186785773, 1424142949,
    1708971541, 2050765853, 2146435069};
inline constexpr int32_t MaxPrimeArrayLength = 2146435069;

inline int32_t GetPrime(int32_t min) {
    if (min < 0) throw CollectionError(CollectionError::Kind::InvalidArgument, "Arg_HTCapacityOverflow");
    for (int32_t p : primes)
        if (p >= min) return p;
    return min;
}

inline int32_t ExpandPrime(int32_t oldSize) {
    const uint32_t newSize = static_cast<uint32_t>(oldSize) * 2u;
    if (newSize > static_cast<uint32_t>(MaxPrimeArrayLength) && oldSize < MaxPrimeArrayLength) return MaxPrimeArrayLength;
    return GetPrime(static_cast<int32_t>(newSize));
}

template <class T>
struct Nullable : std::false_type {};
template <class T>
struct Nullable<std::optional<T>> : std::true_type {
    using Inner = T;
};

template <class T>
bool absent(const T& v) {
    if constexpr (Nullable<T>::value) return !v.has_value();
    else return false;
}

template <class T>
int32_t hashOf(const T& v) {
    if constexpr (Nullable<T>::value) return v ? DefaultHash<typename Nullable<T>::Inner>{}(*v) : 0;
    else return DefaultHash<T>{}(v);
}

}  // namespace dictionary_detail

struct SerializableDictionaryBase {};

template <class TKey, class TValue>
class SerializableDictionary : public SerializableDictionaryBase {
public:
    using Kind = CollectionError::Kind;
    using Pair = std::pair<TKey, TValue>;

    // ---- stored fields
    std::vector<int32_t> buckets;
    int32_t count = 0;
    std::vector<int32_t> entriesHashCode;
    std::vector<int32_t> entriesNext;
    std::vector<TKey> entriesKey;
    std::vector<TValue> entriesValue;
    int32_t freeCount = 0;
    int32_t freeList = -1;

    // ---- not stored
    int32_t version = 0;

    virtual ~SerializableDictionary() = default;

    // The key equality; every hash and comparison asks it anew.
    virtual int32_t KeyHash(const TKey& k) const { return dictionary_detail::hashOf(k); }
    virtual bool KeyEquals(const TKey& stored, const TKey& k) const { return stored == k; }

    int32_t Count() const { return count - freeCount; }
    int32_t Capacity() const { return static_cast<int32_t>(buckets.size()); }

    const TValue& Get(const TKey& key) const {
        const int32_t i = FindEntry(key);
        if (i < 0) throw CollectionError(Kind::KeyNotFound, "the key is not present");
        return entriesValue[i];
    }
    void Set(const TKey& key, TValue value) { Insert(key, std::move(value), false); }
    void Add(const TKey& key, TValue value) { Insert(key, std::move(value), true); }
    bool ContainsKey(const TKey& key) const { return FindEntry(key) >= 0; }
    bool ContainsValue(const TValue& value) const {
        for (int32_t i = 0; i < count; ++i)
            if (entriesHashCode[i] >= 0 && entriesValue[i] == value) return true;
        return false;
    }
    bool TryGetValue(const TKey& key, TValue& value) const {
        const int32_t i = FindEntry(key);
        value = i >= 0 ? entriesValue[i] : TValue{};
        return i >= 0;
    }

    bool Remove(const TKey& key) {
        refuseAbsent(key);
        if (buckets.empty()) return false;
        const int32_t h = hash(key);
        const size_t b = static_cast<size_t>(h) % buckets.size();
        int32_t last = -1;
        for (int32_t i = buckets[b]; i >= 0; last = i, i = entriesNext[i]) {
            if (entriesHashCode[i] != h || !KeyEquals(entriesKey[i], key)) continue;
            if (last < 0) buckets[b] = entriesNext[i];
            else entriesNext[last] = entriesNext[i];
            entriesHashCode[i] = -1;
            entriesNext[i] = freeList;
            entriesKey[i] = TKey{};
            entriesValue[i] = TValue{};
            freeList = i;
            ++freeCount;
            ++version;
            return true;
        }
        return false;
    }

    void Clear() {
        if (count <= 0) return;
        std::fill(buckets.begin(), buckets.end(), -1);
        for (int32_t i = 0; i < count; ++i) {
            entriesHashCode[i] = 0;
            entriesNext[i] = 0;
            entriesKey[i] = TKey{};
            entriesValue[i] = TValue{};
        }
        count = 0;
        freeList = -1;
        freeCount = 0;
        ++version;
    }

    void TrimExcess() {
        SerializableDictionary fresh(Count(), true);
        for (int32_t i = 0; i < count; ++i)
            if (entriesHashCode[i] >= 0) fresh.insertWith(*this, entriesKey[i], entriesValue[i]);
        buckets = std::move(fresh.buckets);
        count = fresh.count;
        entriesHashCode = std::move(fresh.entriesHashCode);
        entriesKey = std::move(fresh.entriesKey);
        entriesNext = std::move(fresh.entriesNext);
        entriesValue = std::move(fresh.entriesValue);
        freeCount = 0;
        freeList = -1;
    }

    // ---- the pair collection
    void AddPair(const Pair& p) { Add(p.first, p.second); }
    bool ContainsPair(const Pair& p) const {
        const int32_t i = FindEntry(p.first);
        return i >= 0 && entriesValue[i] == p.second;
    }
    bool RemovePair(const Pair& p) { return ContainsPair(p) && Remove(p.first); }
    void CopyTo(std::vector<Pair>* array, int32_t index) const {
        copyChecks(array, index);
        for (int32_t i = 0; i < count; ++i)
            if (entriesHashCode[i] >= 0) (*array)[index++] = {entriesKey[i], entriesValue[i]};
    }

    // ---- enumeration: a value type holding the version of its creation
    class Enumerator {
    public:
        explicit Enumerator(const SerializableDictionary& d) : d_(&d), version_(d.version) {}
        bool MoveNext() {
            checkVersion();
            while (static_cast<uint32_t>(index_) < static_cast<uint32_t>(d_->count)) {
                const int32_t i = index_++;
                if (d_->entriesHashCode[i] >= 0) {
                    current_ = {d_->entriesKey[i], d_->entriesValue[i]};
                    return true;
                }
            }
            index_ = d_->count + 1;
            current_ = {};
            return false;
        }
        const Pair& Current() const { return current_; }
        // The untyped current: only between the first move and the end.
        const Pair& UntypedCurrent() const {
            if (index_ == 0 || index_ == d_->count + 1)
                throw CollectionError(Kind::InvalidOperation, "InvalidOperation_EnumOpCantHappen");
            return current_;
        }
        void Reset() {
            checkVersion();
            index_ = 0;
            current_ = {};
        }

    private:
        void checkVersion() const {
            if (version_ != d_->version) throw CollectionError(Kind::InvalidOperation, "InvalidOperation_EnumFailedVersion");
        }
        const SerializableDictionary* d_;
        int32_t version_;
        int32_t index_ = 0;
        Pair current_{};
    };
    Enumerator GetEnumerator() const { return Enumerator(*this); }

    // ---- the read-only views, reading the dictionary live
    template <bool Keys>
    class View {
    public:
        using Item = std::conditional_t<Keys, TKey, TValue>;
        explicit View(const SerializableDictionary* d) : d_(d) {
            if (!d) throw CollectionError(Kind::MissingArgument, "dictionary", "dictionary");
        }
        int32_t Count() const { return d_->Count(); }
        bool Contains(const Item& item) const {
            if constexpr (Keys) return d_->ContainsKey(item);
            else return d_->ContainsValue(item);
        }
        void CopyTo(std::vector<Item>* array, int32_t index) const {
            d_->copyChecks(array, index);
            for (int32_t i = 0; i < d_->count; ++i)
                if (d_->entriesHashCode[i] >= 0) {
                    if constexpr (Keys) (*array)[index++] = d_->entriesKey[i];
                    else (*array)[index++] = d_->entriesValue[i];
                }
        }
        [[noreturn]] void Add(const Item&) const { refuse(); }
        [[noreturn]] void Remove(const Item&) const { refuse(); }
        [[noreturn]] void Clear() const { refuse(); }
        bool IsReadOnly() const { return true; }
        std::vector<Item> all() const {
            std::vector<Item> out(static_cast<size_t>(Count()));
            CopyTo(&out, 0);
            return out;
        }

    private:
        [[noreturn]] static void refuse() {
            throw CollectionError(Kind::NotSupported,
                                  Keys ? "NotSupported_KeyCollectionSet" : "NotSupported_ValueCollectionSet");
        }
        const SerializableDictionary* d_;
    };
    const View<true>& Keys() {
        if (!keys_) keys_.emplace(this);
        return *keys_;
    }
    const View<false>& Values() {
        if (!values_) values_.emplace(this);
        return *values_;
    }

    // ---- stored form: the eight fields as JSON, checked on restore
    nlohmann::json toJson() const {
        return {{"buckets", buckets},         {"count", count},          {"entriesHashCode", entriesHashCode},
                {"entriesNext", entriesNext}, {"entriesKey", keysJson()}, {"entriesValue", valuesJson()},
                {"freeCount", freeCount},     {"freeList", freeList}};
    }
    // Throws engine::FieldError naming the field for anything that is not a whole, sound table.
    void fromJson(const nlohmann::json& j);

protected:
    SerializableDictionary() { Initialize(0, false); }
    explicit SerializableDictionary(int32_t initialCapacity) { Initialize(initialCapacity, false); }
    SerializableDictionary(const SerializableDictionary& o)
        : buckets(o.buckets), count(o.count), entriesHashCode(o.entriesHashCode), entriesNext(o.entriesNext),
          entriesKey(o.entriesKey), entriesValue(o.entriesValue), freeCount(o.freeCount), freeList(o.freeList),
          version(o.version) {}
    SerializableDictionary& operator=(const SerializableDictionary& o) {
        if (this == &o) return *this;
        buckets = o.buckets, count = o.count, entriesHashCode = o.entriesHashCode, entriesNext = o.entriesNext;
        entriesKey = o.entriesKey, entriesValue = o.entriesValue, freeCount = o.freeCount, freeList = o.freeList;
        ++version;
        return *this;
    }

    int32_t FindEntry(const TKey& key) const {
        refuseAbsent(key);
        if (buckets.empty()) return -1;
        const int32_t h = hash(key);
        for (int32_t i = buckets[static_cast<size_t>(h) % buckets.size()]; i >= 0; i = entriesNext[i])
            if (entriesHashCode[i] == h && KeyEquals(entriesKey[i], key)) return i;
        return -1;
    }

private:
    SerializableDictionary(int32_t staticCapacity, bool forceSize) { Initialize(staticCapacity, forceSize); }

    static void refuseAbsent(const TKey& key) {
        if (dictionary_detail::absent(key)) throw CollectionError(Kind::MissingArgument, "key", "key");
    }
    int32_t hash(const TKey& key) const { return KeyHash(key) & 0x7FFFFFFF; }

    void Initialize(int32_t capacity, bool forceSize) {
        if (!forceSize) capacity = dictionary_detail::GetPrime(capacity);
        const size_t n = static_cast<size_t>(capacity);
        buckets.assign(n, -1);
        entriesHashCode.assign(n, 0);
        entriesKey.assign(n, TKey{});
        entriesNext.assign(n, 0);
        entriesValue.assign(n, TValue{});
        freeList = -1;
    }

    void Resize() {
        const int32_t newSize = dictionary_detail::ExpandPrime(count);
        const size_t n = static_cast<size_t>(newSize);
        std::vector<int32_t> nb(n, -1), nh(n, 0), nn(n, 0);
        std::vector<TKey> nk(n);
        std::vector<TValue> nv(n);
        for (int32_t i = 0; i < count; ++i) {
            nh[i] = entriesHashCode[i];
            nn[i] = entriesNext[i];
            nk[i] = std::move(entriesKey[i]);
            nv[i] = std::move(entriesValue[i]);
        }
        for (int32_t i = 0; i < count; ++i) {
            if (nh[i] < 0) continue;
            const size_t b = static_cast<size_t>(nh[i]) % n;
            nn[i] = nb[b];
            nb[b] = i;
        }
        buckets = std::move(nb), entriesHashCode = std::move(nh), entriesNext = std::move(nn);
        entriesKey = std::move(nk), entriesValue = std::move(nv);
    }

    void Insert(const TKey& key, TValue value, bool add) { insertWith(*this, key, std::move(value), add); }

    // Inserts hashing and comparing with `comparer`'s key equality (TrimExcess builds with the owner's).
    void insertWith(const SerializableDictionary& comparer, const TKey& key, TValue value, bool add = true) {
        refuseAbsent(key);
        if (buckets.empty()) Initialize(0, false);
        const int32_t h = comparer.hash(key);
        size_t b = static_cast<size_t>(h) % buckets.size();
        for (int32_t i = buckets[b]; i >= 0; i = entriesNext[i]) {
            if (entriesHashCode[i] != h || !comparer.KeyEquals(entriesKey[i], key)) continue;
            if (add) throw CollectionError(Kind::InvalidArgument, "Argument_AddingDuplicate");
            entriesValue[i] = std::move(value);
            ++version;
            return;
        }
        int32_t slot;
        if (freeCount > 0) {
            slot = freeList;
            freeList = entriesNext[slot];
            --freeCount;
        } else {
            if (count == static_cast<int32_t>(entriesHashCode.size())) {
                Resize();
                b = static_cast<size_t>(h) % buckets.size();
            }
            slot = count++;
        }
        entriesHashCode[slot] = h;
        entriesNext[slot] = buckets[b];
        entriesKey[slot] = key;
        entriesValue[slot] = std::move(value);
        buckets[b] = slot;
        ++version;
    }

    template <class V>
    void copyChecks(const std::vector<V>* array, int32_t index) const {
        if (!array) throw CollectionError(Kind::MissingArgument, "array", "array");
        if (index < 0 || static_cast<size_t>(index) > array->size())
            throw CollectionError(Kind::OutOfRange, "ArgumentOutOfRange_Index", "index");
        if (static_cast<int64_t>(array->size()) - index < Count())
            throw CollectionError(Kind::InvalidArgument, "Arg_ArrayPlusOffTooSmall");
    }

    template <class T>
    static nlohmann::json itemJson(const T& v) {
        if constexpr (dictionary_detail::Nullable<T>::value) return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
        else return nlohmann::json(v);
    }
    nlohmann::json keysJson() const {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& k : entriesKey) out.push_back(itemJson(k));
        return out;
    }
    nlohmann::json valuesJson() const {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& v : entriesValue) out.push_back(itemJson(v));
        return out;
    }

    std::optional<View<true>> keys_;
    std::optional<View<false>> values_;
};

namespace dictionary_detail {

template <class T>
T itemFrom(const nlohmann::json& j, const char* field) {
    try {
        if constexpr (Nullable<T>::value) {
            if (j.is_null()) return std::nullopt;
            return j.get<typename Nullable<T>::Inner>();
        } else {
            return j.get<T>();
        }
    } catch (const nlohmann::json::exception&) {
        throw engine::FieldError(std::string("'") + field + "': an item of the wrong type");
    }
}

inline std::vector<int32_t> intsFrom(const nlohmann::json& j, const char* field) {
    if (!j.is_array()) throw engine::FieldError(std::string("'") + field + "': expected a list of whole numbers");
    std::vector<int32_t> out;
    for (const auto& v : j) {
        if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
            throw engine::FieldError(std::string("'") + field + "': expected a list of whole numbers");
        out.push_back(v.get<int32_t>());
    }
    return out;
}

}  // namespace dictionary_detail

template <class TKey, class TValue>
void SerializableDictionary<TKey, TValue>::fromJson(const nlohmann::json& j) {
    using namespace dictionary_detail;
    auto fail = [](const char* field, const std::string& why) {
        throw engine::FieldError(std::string("'") + field + "': " + why);
    };
    if (!j.is_object()) throw engine::FieldError("expected an object of the dictionary's fields");
    for (const char* f : {"buckets", "count", "entriesHashCode", "entriesNext", "entriesKey", "entriesValue",
                          "freeCount", "freeList"})
        if (!j.contains(f)) fail(f, "missing");
    auto number = [&](const char* f) {
        const auto& v = j.at(f);
        if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
            fail(f, "expected a whole number");
        return v.get<int32_t>();
    };
    std::vector<int32_t> b = intsFrom(j.at("buckets"), "buckets"), h = intsFrom(j.at("entriesHashCode"), "entriesHashCode"),
                         n = intsFrom(j.at("entriesNext"), "entriesNext");
    if (!j.at("entriesKey").is_array()) fail("entriesKey", "expected a list");
    if (!j.at("entriesValue").is_array()) fail("entriesValue", "expected a list");
    std::vector<TKey> k;
    for (const auto& v : j.at("entriesKey")) k.push_back(itemFrom<TKey>(v, "entriesKey"));
    std::vector<TValue> vals;
    for (const auto& v : j.at("entriesValue")) vals.push_back(itemFrom<TValue>(v, "entriesValue"));
    const int32_t c = number("count"), fc = number("freeCount"), fl = number("freeList");
    const size_t cap = b.size();
    for (auto [name, size] : {std::pair{"entriesHashCode", h.size()}, std::pair{"entriesNext", n.size()},
                              std::pair{"entriesKey", k.size()}, std::pair{"entriesValue", vals.size()}})
        if (size != cap) fail(name, "length differs from 'buckets'");
    if (c < 0 || static_cast<size_t>(c) > cap) fail("count", "outside the table");
    if (fc < 0 || fc > c) fail("freeCount", "outside the handed-out slots");
    auto slot = [&](int32_t i) { return i == -1 || (i >= 0 && i < c); };
    for (int32_t v : b)
        if (!slot(v)) fail("buckets", "an index that is neither -1 nor a handed-out slot");
    for (int32_t i = 0; i < c; ++i)
        if (!slot(n[i])) fail("entriesNext", "an index that is neither -1 nor a handed-out slot");
    if (!slot(fl)) fail("freeList", "an index that is neither -1 nor a handed-out slot");
    // Every live slot on exactly its bucket's chain, every freed slot on the free list: no cycles.
    std::vector<char> seen(static_cast<size_t>(c), 0);
    int32_t live = 0;
    for (size_t bi = 0; bi < cap; ++bi)
        for (int32_t i = b[bi]; i >= 0; i = n[i]) {
            if (seen[i]) fail("entriesNext", "a chain runs into itself or another chain");
            seen[i] = 1;
            if (h[i] < 0 || static_cast<size_t>(h[i]) % cap != bi) fail("entriesHashCode", "a slot on the wrong chain");
            ++live;
        }
    int32_t freed = 0;
    for (int32_t i = fl; i >= 0; i = n[i]) {
        if (seen[i]) fail("freeList", "the free list runs into itself or a chain");
        seen[i] = 1;
        if (h[i] != -1) fail("entriesHashCode", "a freed slot not marked -1");
        ++freed;
    }
    if (freed != fc) fail("freeCount", "differs from the length of the free list");
    if (live + freed != c) fail("entriesHashCode", "a handed-out slot on no list");
    buckets = std::move(b), count = c, entriesHashCode = std::move(h), entriesNext = std::move(n);
    entriesKey = std::move(k), entriesValue = std::move(vals), freeCount = fc, freeList = fl;
    ++version;
}

// The example closed type: string keys, 32-bit integer values.
class TestDictionary : public SerializableDictionary<std::optional<std::string>, int32_t> {
public:
    TestDictionary() = default;
};

}  // namespace com::ombrik::corvanes

namespace engine {
// A dictionary held in a component's field loads and dumps its stored fields.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_base_of_v<com::ombrik::corvanes::SerializableDictionaryBase, T>>> {
    static void load(T& v, const json& j, LoadContext&) { v.fromJson(j); }
    static json dump(const T& v, DumpContext&) { return v.toJson(); }
};
}  // namespace engine
