/*
 * Stores key and value pairs in parallel arrays indexed by slot and finds them through chains of
 * slot numbers that start in the buckets. Lookups, inserts and removals go through the masked hash
 * and the same kind of chain walk; removed slots go to a free list threaded through the same links
 * and are reused before the arrays grow. Inserts, overwrites and removals raise the version that
 * enumerators compare. toJson writes the arrays as they stand, and fromJson rebuilds them aside,
 * checks chains, free list and counts, and only then replaces the live table.
 */
#pragma once
// A separate-chaining hash dictionary whose whole table lives in plain stored fields
// (flat arrays and counters), so scene data stores it and restores it as it is: prime
// capacities from a fixed table, a last-in-first-out free list of removed slots and a
// version that makes enumerators fail once the table changes under them. Keys (and
// values) of the nullable form are std::optional; an absent key is refused.
#include <algorithm>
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

// Must stay in ascending order, since GetPrime takes the first entry that is large enough.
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

// GetPrime(0) gives 3 and GetPrime(8) gives 11. A request above the last entry is returned
// unchanged, and a negative one, such as an overflowed size, throws.
inline int32_t GetPrime(int32_t min) {
    if (min < 0) throw CollectionError(CollectionError::Kind::InvalidArgument, "Arg_HTCapacityOverflow");
    for (int32_t p : primes)
        if (p >= min) return p;
    return min;
}

inline int32_t ExpandPrime(int32_t oldSize) {
    // Doubling in unsigned arithmetic avoids signed overflow: 1424142949 doubles to 2848285898,
    // which exceeds the limit and is held at MaxPrimeArrayLength. From the limit itself the
    // doubled value turns negative in the cast, so GetPrime throws. Small sizes go 3, 7, 17, 37.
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

// Only an optional can be absent; for other key types the test is constant false.
template <class T>
bool absent(const T& v) {
    if constexpr (Nullable<T>::value) return !v.has_value();
    else return false;
}

template <class T>
nlohmann::json itemJson(const T& v) {
    if constexpr (Nullable<T>::value) return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    else return nlohmann::json(v);
}

template <class T>
int32_t hashOf(const T& v) {
    if constexpr (Nullable<T>::value) return v ? DefaultHash<typename Nullable<T>::Inner>{}(*v) : 0;
    else return DefaultHash<T>{}(v);
}

// Fresh arrays of capacity cells: empty buckets, next links at emptyNext, empty entries.
template <class K, class V>
void initTable(int32_t capacity, int32_t emptyNext, std::vector<int32_t>& buckets, std::vector<int32_t>& hashes,
               std::vector<int32_t>& next, std::vector<K>& keys, std::vector<V>& values) {
    const size_t n = static_cast<size_t>(capacity);
    // Slot 0 is a valid index, so -1 marks an empty bucket and ends a chain.
    buckets.assign(n, -1);
    hashes.assign(n, 0);
    keys.assign(n, K{});
    next.assign(n, emptyNext);
    values.assign(n, V{});
}

// Replaces the five arrays by ones of newSize cells: slots 0 to count-1 copied, live ones
// relinked into the new buckets in ascending slot order (freed ones keep their links).
template <class K, class V>
void growTable(int32_t newSize, int32_t count, std::vector<int32_t>& buckets, std::vector<int32_t>& hashes,
               std::vector<int32_t>& next, std::vector<K>& keys, std::vector<V>& values, int32_t emptyNext = 0) {
    const size_t n = static_cast<size_t>(newSize);
    std::vector<int32_t> nb(n, -1), nh(n, 0), nn(n, emptyNext);
    std::vector<K> nk(n);
    std::vector<V> nv(n);
    // Links are copied for freed slots too, so the free list survives the move; the second loop
    // then overwrites those of live slots.
    for (int32_t i = 0; i < count; ++i) {
        nh[i] = hashes[i];
        nn[i] = next[i];
        nk[i] = std::move(keys[i]);
        nv[i] = std::move(values[i]);
    }
    for (int32_t i = 0; i < count; ++i) {
        if (nh[i] < 0) continue;
        // A new length changes the bucket: hash 20 sits in bucket 6 of 7 cells but in bucket 3 of
        // 17. Each slot goes to the front of its chain, so higher slots come first.
        const size_t b = static_cast<size_t>(nh[i]) % n;
        nn[i] = nb[b];
        nb[b] = i;
    }
    buckets = std::move(nb), hashes = std::move(nh), next = std::move(nn);
    keys = std::move(nk), values = std::move(nv);
}

}  // namespace dictionary_detail

// The serializable tables (dictionary and lookup) store and restore through toJson/fromJson.
struct SerializableTableBase {};

// With 7 cells, hashes 4 and 11 share bucket 4: the first takes slot 0, the second slot 1, leaving
// buckets[4] = 1, entriesNext[1] = 0 and entriesNext[0] = -1. The constructors are not public, so
// a closed table type derives from this one.
template <class TKey, class TValue>
class SerializableDictionary : public SerializableTableBase {
public:
    using Kind = CollectionError::Kind;
    using Pair = std::pair<TKey, TValue>;

    // ---- stored fields
    std::vector<int32_t> buckets;
    // Slots handed out so far, freed ones included; slots from here up are unused.
    int32_t count = 0;
    // Zero or more for a live slot, -1 for a freed one. Unused cells start at 0 and would pass for
    // live, so scans must stop at count.
    std::vector<int32_t> entriesHashCode;
    // The next slot on the bucket's chain while live, the next free slot once removed; -1 ends
    // either.
    std::vector<int32_t> entriesNext;
    std::vector<TKey> entriesKey;
    std::vector<TValue> entriesValue;
    int32_t freeCount = 0;
    // The slot freed last, reused first; -1 when none is free.
    int32_t freeList = -1;

    // ---- not stored
    int32_t version = 0;

    virtual ~SerializableDictionary() = default;

    // The key equality; every hash and comparison asks it anew.
    virtual int32_t KeyHash(const TKey& k) const { return dictionary_detail::hashOf(k); }
    // An override must stay in step with KeyHash: keys that are equal here must hash alike, or
    // lookups search the wrong chain.
    virtual bool KeyEquals(const TKey& stored, const TKey& k) const { return stored == k; }

    int32_t Count() const { return count - freeCount; }
    int32_t Capacity() const { return static_cast<int32_t>(buckets.size()); }

    // The reference points into entriesValue, so growth, trimming or assignment of the table can
    // leave it dangling.
    const TValue& Get(const TKey& key) const {
        const int32_t i = FindEntry(key);
        if (i < 0) throw CollectionError(Kind::KeyNotFound, "the key is not present");
        return entriesValue[i];
    }
    void Set(const TKey& key, TValue value) { Insert(key, std::move(value), false); }
    void Add(const TKey& key, TValue value) { Insert(key, std::move(value), true); }
    bool ContainsKey(const TKey& key) const { return FindEntry(key) >= 0; }
    bool ContainsValue(const TValue& value) const {
        // Scans the slots one by one. The hash test matters: freed slots hold a default value that
        // would otherwise match, say, a search for 0.
        for (int32_t i = 0; i < count; ++i)
            if (entriesHashCode[i] >= 0 && entriesValue[i] == value) return true;
        return false;
    }
    bool TryGetValue(const TKey& key, TValue& value) const {
        const int32_t i = FindEntry(key);
        // A miss overwrites the caller's value with the default rather than leaving it; an absent
        // key still throws.
        value = i >= 0 ? entriesValue[i] : TValue{};
        return i >= 0;
    }

    bool Remove(const TKey& key) {
        refuseAbsent(key);
        if (buckets.empty()) return false;
        const int32_t h = hash(key);
        const size_t b = static_cast<size_t>(h) % buckets.size();
        int32_t last = -1;
        // last trails one slot behind so that the links can close over the removed one; -1 means
        // it heads its bucket.
        for (int32_t i = buckets[b]; i >= 0; last = i, i = entriesNext[i]) {
            if (entriesHashCode[i] != h || !KeyEquals(entriesKey[i], key)) continue;
            if (last < 0) buckets[b] = entriesNext[i];
            else entriesNext[last] = entriesNext[i];
            // Marks the slot freed and puts it on top of the free list. Removing slots 0 and then
            // 2 leaves freeList = 2 and entriesNext[2] = 0, so the next insert gets slot 2.
            entriesHashCode[i] = -1;
            entriesNext[i] = freeList;
            // Resetting releases what the key and value held instead of keeping it until the slot
            // is reused.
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
        // A table that has handed out no slots is left alone, version included; otherwise the
        // capacity is kept and numbering restarts at slot 0.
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
        // Exactly as many cells as live pairs, not a prime: 5 slots with 2 freed give 3 cells.
        // With none live the arrays have no cells, which is why lookup, insert and removal test
        // buckets.empty() before taking the modulo.
        SerializableDictionary fresh(Count(), true);
        // fresh is of the base type and would use the default key equality, so the owner's is
        // passed in. Live pairs close up in slot order.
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
        // Checked before the first write, so a refused copy leaves the array untouched. Pairs
        // follow slot order, which can differ from insertion order once freed slots are reused.
        copyChecks(array, index);
        for (int32_t i = 0; i < count; ++i)
            if (entriesHashCode[i] >= 0) (*array)[index++] = {entriesKey[i], entriesValue[i]};
    }

    // ---- enumeration: a value type holding the version of its creation
    class Enumerator {
    public:
        // Keeps a pointer, so the dictionary must outlive the enumerator.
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
            // count + 1 marks the end, apart from count, which is the position after reading a
            // pair in the last slot; further calls skip the loop.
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
            // Overwriting a value through Set also raises the version and so ends a running
            // enumeration.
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
        // Freed and unused cells are written as well, so slot numbers, links and enumeration order
        // come back unchanged.
        return {{"buckets", buckets},         {"count", count},          {"entriesHashCode", entriesHashCode},
                {"entriesNext", entriesNext}, {"entriesKey", keysJson()}, {"entriesValue", valuesJson()},
                {"freeCount", freeCount},     {"freeList", freeList}};
    }
    // Throws engine::FieldError naming the field for anything that is not a whole, sound table.
    void fromJson(const nlohmann::json& j);

protected:
    SerializableDictionary() { Initialize(0, false); }
    explicit SerializableDictionary(int32_t initialCapacity) { Initialize(initialCapacity, false); }
    // keys_ and values_ are left out: a copied view would point at the source table. Declaring the
    // copy also suppresses the implicit move, so moves copy.
    SerializableDictionary(const SerializableDictionary& o)
        : buckets(o.buckets), count(o.count), entriesHashCode(o.entriesHashCode), entriesNext(o.entriesNext),
          entriesKey(o.entriesKey), entriesValue(o.entriesValue), freeCount(o.freeCount), freeList(o.freeList),
          version(o.version) {}
    SerializableDictionary& operator=(const SerializableDictionary& o) {
        if (this == &o) return *this;
        buckets = o.buckets, count = o.count, entriesHashCode = o.entriesHashCode, entriesNext = o.entriesNext;
        entriesKey = o.entriesKey, entriesValue = o.entriesValue, freeCount = o.freeCount, freeList = o.freeList;
        // Raised rather than copied, so enumerators started on the old contents fail.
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
    // Clearing the sign bit keeps live hashes apart from the -1 mark and the modulo in range: a
    // KeyHash of -5 becomes 2147483643.
    int32_t hash(const TKey& key) const { return KeyHash(key) & 0x7FFFFFFF; }

    void Initialize(int32_t capacity, bool forceSize) {
        // forceSize takes the capacity as given; otherwise it is rounded up to a table prime, 0
        // becoming 3.
        dictionary_detail::initTable(forceSize ? capacity : dictionary_detail::GetPrime(capacity), 0, buckets,
                                     entriesHashCode, entriesNext, entriesKey, entriesValue);
        freeList = -1;
    }

    void Resize() {
        // Reached only with no free slots and count equal to the capacity, so count serves as the
        // old size.
        dictionary_detail::growTable(dictionary_detail::ExpandPrime(count), count, buckets, entriesHashCode,
                                     entriesNext, entriesKey, entriesValue);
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
        // Freed slots are used up before the arrays grow; entriesNext of the popped slot leads to
        // the next free one.
        if (freeCount > 0) {
            slot = freeList;
            freeList = entriesNext[slot];
            --freeCount;
        } else {
            if (count == static_cast<int32_t>(entriesHashCode.size())) {
                Resize();
                // The bucket must be worked out again for the new length: hash 8 is in bucket 2 of
                // 3 cells but bucket 1 of 7.
                b = static_cast<size_t>(h) % buckets.size();
            }
            slot = count++;
        }
        entriesHashCode[slot] = h;
        // The old head has to be saved in the link before the bucket is pointed at this slot, or
        // the rest of the chain is lost.
        entriesNext[slot] = buckets[b];
        entriesKey[slot] = key;
        entriesValue[slot] = std::move(value);
        buckets[b] = slot;
        ++version;
    }

    template <class V>
    void copyChecks(const std::vector<V>* array, int32_t index) const {
        if (!array) throw CollectionError(Kind::MissingArgument, "array", "array");
        // An index equal to the size passes here and suits only an empty table. With 5 cells,
        // index 3 and 3 pairs, the next check refuses, as 2 cells are left.
        if (index < 0 || static_cast<size_t>(index) > array->size())
            throw CollectionError(Kind::OutOfRange, "ArgumentOutOfRange_Index", "index");
        if (static_cast<int64_t>(array->size()) - index < Count())
            throw CollectionError(Kind::InvalidArgument, "Arg_ArrayPlusOffTooSmall");
    }

    nlohmann::json keysJson() const {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& k : entriesKey) out.push_back(dictionary_detail::itemJson(k));
        return out;
    }
    nlohmann::json valuesJson() const {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& v : entriesValue) out.push_back(dictionary_detail::itemJson(v));
        return out;
    }

    std::optional<View<true>> keys_;
    std::optional<View<false>> values_;
};

namespace dictionary_detail {

template <class T>
T itemFrom(const nlohmann::json& j, const char* field) {
    // Library type errors become FieldError, so callers see one kind of failure that names the
    // field.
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
        // Range is tested at 64 bits before narrowing; fractions and numbers written as 1.0 are
        // refused.
        if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
            throw engine::FieldError(std::string("'") + field + "': expected a list of whole numbers");
        out.push_back(v.get<int32_t>());
    }
    return out;
}

[[noreturn]] inline void tableError(const char* field, const std::string& why) {
    throw engine::FieldError(std::string("'") + field + "': " + why);
}

// A restored table's arrays with the checks a dictionary and a lookup share: one length,
// the count within it, indexes -1 or a handed-out slot, every chain on its own bucket
// without cycles. `seen` marks the slots on chains, `live` counts them.
template <class K, class V>
struct RawTable {
    std::vector<int32_t> buckets, hashes, next;
    std::vector<K> keys;
    std::vector<V> values;
    int32_t count = 0;
    int32_t live = 0;
    std::vector<char> seen;
    // Bounded by count rather than capacity, so links into unused cells are refused.
    bool slot(int32_t i) const { return i == -1 || (i >= 0 && i < count); }
};

template <class K, class V>
RawTable<K, V> readTable(const nlohmann::json& j, std::initializer_list<const char*> extra) {
    if (!j.is_object()) throw engine::FieldError("expected an object of the table's fields");
    for (const char* f : {"buckets", "count", "entriesHashCode", "entriesNext", "entriesKey", "entriesValue"})
        if (!j.contains(f)) tableError(f, "missing");
    for (const char* f : extra)
        if (!j.contains(f)) tableError(f, "missing");
    RawTable<K, V> t;
    t.buckets = intsFrom(j.at("buckets"), "buckets");
    t.hashes = intsFrom(j.at("entriesHashCode"), "entriesHashCode");
    t.next = intsFrom(j.at("entriesNext"), "entriesNext");
    if (!j.at("entriesKey").is_array()) tableError("entriesKey", "expected a list");
    if (!j.at("entriesValue").is_array()) tableError("entriesValue", "expected a list");
    for (const auto& v : j.at("entriesKey")) t.keys.push_back(itemFrom<K>(v, "entriesKey"));
    for (const auto& v : j.at("entriesValue")) t.values.push_back(itemFrom<V>(v, "entriesValue"));
    // The bucket list sets the capacity that the other arrays must match; all may be empty, as
    // after trimming an empty table.
    const size_t cap = t.buckets.size();
    for (auto [name, size] : {std::pair{"entriesHashCode", t.hashes.size()}, std::pair{"entriesNext", t.next.size()},
                              std::pair{"entriesKey", t.keys.size()}, std::pair{"entriesValue", t.values.size()}})
        if (size != cap) tableError(name, "length differs from 'buckets'");
    const auto& c = j.at("count");
    if (!c.is_number_integer() || c.get<int64_t>() < 0 || c.get<int64_t>() > static_cast<int64_t>(cap))
        tableError("count", "outside the table");
    t.count = c.get<int32_t>();
    for (int32_t v : t.buckets)
        if (!t.slot(v)) tableError("buckets", "an index that is neither -1 nor a handed-out slot");
    for (int32_t i = 0; i < t.count; ++i)
        if (!t.slot(t.next[i])) tableError("entriesNext", "an index that is neither -1 nor a handed-out slot");
    t.seen.assign(static_cast<size_t>(t.count), 0);
    for (size_t bi = 0; bi < cap; ++bi)
        for (int32_t i = t.buckets[bi]; i >= 0; i = t.next[i]) {
            // The mark stops a looped chain at its first repeated slot and also catches two chains
            // that join.
            if (t.seen[i]) tableError("entriesNext", "a chain runs into itself or another chain");
            t.seen[i] = 1;
            if (t.hashes[i] < 0 || static_cast<size_t>(t.hashes[i]) % cap != bi)
                tableError("entriesHashCode", "a slot on the wrong chain");
            ++t.live;
        }
    return t;
}

}  // namespace dictionary_detail

// Works on the separate table t, so a failed check throws with the present contents unchanged.
// Stored hashes are kept, not recomputed from the keys, so KeyHash has to give the same result in
// every run that reads saved data.
template <class TKey, class TValue>
void SerializableDictionary<TKey, TValue>::fromJson(const nlohmann::json& j) {
    using namespace dictionary_detail;
    RawTable<TKey, TValue> t = readTable<TKey, TValue>(j, {"freeCount", "freeList"});
    auto number = [&](const char* f) {
        const auto& v = j.at(f);
        if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
            tableError(f, "expected a whole number");
        return v.get<int32_t>();
    };
    const int32_t fc = number("freeCount"), fl = number("freeList");
    if (fc < 0 || fc > t.count) tableError("freeCount", "outside the handed-out slots");
    if (!t.slot(fl)) tableError("freeList", "an index that is neither -1 nor a handed-out slot");
    int32_t freed = 0;
    // Shares the marks left by the chain walk: a slot already on a chain cannot also be free.
    for (int32_t i = fl; i >= 0; i = t.next[i]) {
        if (t.seen[i]) tableError("freeList", "the free list runs into itself or a chain");
        t.seen[i] = 1;
        if (t.hashes[i] != -1) tableError("entriesHashCode", "a freed slot not marked -1");
        ++freed;
    }
    if (freed != fc) tableError("freeCount", "differs from the length of the free list");
    // Each slot below count must be live or freed: count 5 with 3 on chains and 2 on the free list
    // passes, with only 1 freed it would not.
    if (t.live + freed != t.count) tableError("entriesHashCode", "a handed-out slot on no list");
    buckets = std::move(t.buckets), count = t.count, entriesHashCode = std::move(t.hashes), entriesNext = std::move(t.next);
    entriesKey = std::move(t.keys), entriesValue = std::move(t.values), freeCount = fc, freeList = fl;
    // Enumerators started before the restore now fail their version check.
    ++version;
}

// The example closed type: string keys, 32-bit integer values.
class TestDictionary : public SerializableDictionary<std::optional<std::string>, int32_t> {
public:
    TestDictionary() = default;
};

}  // namespace com::ombrik::corvanes

namespace engine {
// A table held in a component's field loads and dumps its stored fields.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_base_of_v<com::ombrik::corvanes::SerializableTableBase, T>>> {
    // A rejected table surfaces as the FieldError from fromJson, which is not caught here.
    static void load(T& v, const json& j, LoadContext&) { v.fromJson(j); }
    static json dump(const T& v, DumpContext&) { return v.toJson(); }
};
}  // namespace engine
