/*
 * Keeps entries in parallel arrays, where one slot index names an entry's hash, key, element and
 * next link, and buckets holds the head slot of each chain. Adding goes through insertWith, which
 * takes the next free slot and links it in; reads walk a chain through FindEntry or FindEntries.
 * LookupCollection and Grouping point back at the lookup, which must outlive them. Add, fromJson
 * and a Clear that had entries to drop raise version, and a LookupCollection taken earlier then
 * refuses to read elements.
 */
#pragma once
// A multimap kept like the serializable dictionary in stored flat arrays: every Add is a
// new entry, each chain lists its slots newest first, nothing is removed one by one.
#include "framework/serializable_dictionary.hpp"

namespace com::ombrik::corvanes {

template <class TKey, class TElement>
class SerializableLookup : public SerializableTableBase {
public:
    using Kind = CollectionError::Kind;

    // ---- stored fields
    std::vector<int32_t> buckets;
    int32_t count = 0;
    std::vector<int32_t> entriesHashCode;
    std::vector<int32_t> entriesNext;
    std::vector<TKey> entriesKey;
    std::vector<TElement> entriesValue;
    // ---- not stored
    int32_t version = 0;

    virtual ~SerializableLookup() = default;
    // An override must give equal keys equal hashes, because a chain walk compares the stored hash
    // before it calls KeyEquals.
    virtual int32_t KeyHash(const TKey& k) const { return dictionary_detail::hashOf(k); }
    virtual bool KeyEquals(const TKey& stored, const TKey& k) const { return stored == k; }

    // One key's elements, oldest first: a snapshot of its slots that fails once the lookup changes.
    class LookupCollection {
    public:
        LookupCollection(const SerializableLookup& lookup, const TKey& key)
            : lookup_(&lookup), version_(lookup.version), indexes_(lookup.FindEntries(key)) {
            std::reverse(indexes_.begin(), indexes_.end());
        }
        int32_t Count() const { return static_cast<int32_t>(indexes_.size()); }
        bool IsReadOnly() const { return true; }
        [[noreturn]] void Add(const TElement&) const { refuse(); }
        [[noreturn]] void Clear() const { refuse(); }
        [[noreturn]] bool Remove(const TElement&) const { refuse(); }
        bool Contains(const TElement& item) const {
            for (size_t k = 0; k < indexes_.size(); ++k)
                if (at(k) == item) return true;
            return false;
        }
        // Refuses an absent or short array before writing anything.
        void CopyTo(std::vector<TElement>* array, int32_t arrayIndex) const {
            checkVersion();
            if (!array) throw CollectionError(Kind::MissingArgument, "array", "array");
            // The subtraction is done in 64 bits so that the unsigned size can't wrap. With 5
            // places and 2 elements, index 3 leaves 2 and passes, while index 4 leaves 1 and
            // throws.
            if (arrayIndex < 0 || static_cast<int64_t>(array->size()) - arrayIndex < Count())
                throw CollectionError(Kind::InvalidArgument, "Arg_ArrayPlusOffTooSmall");
            for (size_t k = 0; k < indexes_.size(); ++k) (*array)[arrayIndex + k] = lookup_->entriesValue[indexes_[k]];
        }
        // The enumeration: each step checks the version.
        std::vector<TElement> elements() const {
            std::vector<TElement> out;
            for (size_t k = 0; k < indexes_.size(); ++k) out.push_back(at(k));
            return out;
        }
        // The reference points into the lookup's own array, so don't hold it across a change to
        // the lookup. k must be below Count().
        const TElement& at(size_t k) const {
            checkVersion();
            return lookup_->entriesValue[indexes_[k]];
        }

    private:
        [[noreturn]] static void refuse() { throw CollectionError(Kind::NotSupported, ""); }
        void checkVersion() const {
            if (version_ != lookup_->version)
                throw CollectionError(Kind::InvalidOperation, "InvalidOperation_EnumFailedVersion");
        }
        const SerializableLookup* lookup_;
        int32_t version_;
        std::vector<int32_t> indexes_;
    };

    class Grouping {
    public:
        Grouping(const SerializableLookup& lookup, TKey key) : lookup_(&lookup), key_(std::move(key)) {}
        const TKey& Key() const { return key_; }
        // Looks the key up afresh on each call, so elements added since the grouping was made are
        // included.
        LookupCollection elements() const { return (*lookup_)[key_]; }

    private:
        const SerializableLookup* lookup_;
        TKey key_;
    };

    int32_t Count() const { return count; }
    int32_t Capacity() const { return static_cast<int32_t>(buckets.size()); }
    void Add(const TKey& key, TElement element) { insertWith(*this, key, std::move(element)); }
    // A key with no entries gives an empty collection, not an error.
    LookupCollection operator[](const TKey& key) const {
        refuseAbsent(key);
        return LookupCollection(*this, key);
    }
    bool Contains(const TKey& key) const { return FindEntry(key) >= 0; }
    // Yields the newest element when a key has several, since FindEntry stops at the first match
    // on the chain. On a miss, element is overwritten with a default value.
    bool TryGetValue(const TKey& key, TElement& element) const {
        const int32_t i = FindEntry(key);
        element = i >= 0 ? entriesValue[i] : TElement{};
        return i >= 0;
    }

    void Clear() {
        if (count <= 0) return;
        // The arrays keep their size, so Capacity() is unchanged. With every bucket at -1 no chain
        // is reachable, so the 0 left in entriesNext isn't followed as a link to slot 0.
        std::fill(buckets.begin(), buckets.end(), -1);
        for (int32_t i = 0; i < count; ++i) {
            entriesHashCode[i] = 0;
            entriesKey[i] = TKey{};
            entriesNext[i] = 0;
            entriesValue[i] = TElement{};
        }
        count = 0;
        ++version;
    }

    // One grouping per distinct key, in the order of each key's first slot; read from the
    // arrays as they are now, by index.
    std::vector<Grouping> GetEnumerator() const {
        std::vector<Grouping> out;
        for (int32_t i = 0; i < count; ++i) {
            bool seen = false;
            // Each slot is compared with the groupings found so far, so the cost grows with
            // entries times distinct keys. Slots holding a, b, a give the groupings a, b.
            for (const Grouping& g : out)
                if (hash(g.Key()) == entriesHashCode[i] && KeyEquals(g.Key(), entriesKey[i])) seen = true;
            if (!seen) out.emplace_back(*this, entriesKey[i]);
        }
        return out;
    }

    void TrimExcess() {
        SerializableLookup fresh(count, true);
        // Refilling key by key puts a key's elements in neighbouring slots, oldest first: a1, b1,
        // a2 becomes a1, a2, b1. fresh is a plain SerializableLookup, so *this is passed along to
        // hash with any KeyHash override of the real class.
        for (const Grouping& g : GetEnumerator())
            for (const TElement& e : g.elements().elements()) fresh.insertWith(*this, g.Key(), e);
        buckets = std::move(fresh.buckets);
        count = fresh.count;
        entriesHashCode = std::move(fresh.entriesHashCode);
        entriesKey = std::move(fresh.entriesKey);
        entriesNext = std::move(fresh.entriesNext);
        entriesValue = std::move(fresh.entriesValue);
    }

    nlohmann::json toJson() const {
        nlohmann::json keys = nlohmann::json::array(), values = nlohmann::json::array();
        // The whole arrays are written, spare slots past count included, so their lengths still
        // match on reading.
        for (const auto& k : entriesKey) keys.push_back(dictionary_detail::itemJson(k));
        for (const auto& v : entriesValue) values.push_back(dictionary_detail::itemJson(v));
        return {{"buckets", buckets},         {"count", count},       {"entriesHashCode", entriesHashCode},
                {"entriesNext", entriesNext}, {"entriesKey", keys}, {"entriesValue", values}};
    }
    // Throws engine::FieldError naming the field for anything that is not a whole, sound table.
    void fromJson(const nlohmann::json& j);

protected:
    SerializableLookup() { Initialize(0, false); }
    explicit SerializableLookup(int32_t initialCapacity) { Initialize(initialCapacity, false); }

    int32_t FindEntry(const TKey& key) const {
        refuseAbsent(key);
        if (buckets.empty()) return -1;
        const int32_t h = hash(key);
        for (int32_t i = buckets[static_cast<size_t>(h) % buckets.size()]; i >= 0; i = entriesNext[i])
            if (entriesHashCode[i] == h && KeyEquals(entriesKey[i], key)) return i;
        return -1;
    }
    // The key's slots, newest first.
    std::vector<int32_t> FindEntries(const TKey& key) const {
        refuseAbsent(key);
        std::vector<int32_t> out;
        if (buckets.empty()) return out;
        const int32_t h = hash(key);
        for (int32_t i = buckets[static_cast<size_t>(h) % buckets.size()]; i >= 0; i = entriesNext[i])
            if (entriesHashCode[i] == h && KeyEquals(entriesKey[i], key)) out.push_back(i);
        return out;
    }

private:
    SerializableLookup(int32_t staticCapacity, bool forceSize) { Initialize(staticCapacity, forceSize); }
    static void refuseAbsent(const TKey& key) {
        if (dictionary_detail::absent(key)) throw CollectionError(Kind::MissingArgument, "key", "key");
    }
    // Clearing the sign bit keeps the cast to size_t before the modulo from producing a huge
    // value: -1 becomes 2147483647.
    int32_t hash(const TKey& key) const { return KeyHash(key) & 0x7FFFFFFF; }

    void Initialize(int32_t capacity, bool forceSize) {
        dictionary_detail::initTable(forceSize ? capacity : dictionary_detail::GetPrime(capacity), -1, buckets,
                                     entriesHashCode, entriesNext, entriesKey, entriesValue);
    }

    void insertWith(const SerializableLookup& comparer, const TKey& key, TElement element) {
        refuseAbsent(key);
        if (buckets.empty()) Initialize(0, false);
        const int32_t h = comparer.hash(key);
        if (count == static_cast<int32_t>(entriesHashCode.size()))
            dictionary_detail::growTable(dictionary_detail::ExpandPrime(count), count, buckets, entriesHashCode,
                                         entriesNext, entriesKey, entriesValue, -1);
        const int32_t slot = count++;
        // Computed after the growth step, which may change the number of buckets. With 7 buckets,
        // hashes 3 and 10 share bucket 3; added as slots 0 and 1 they leave buckets[3] = 1,
        // entriesNext[1] = 0 and entriesNext[0] = -1.
        const size_t b = static_cast<size_t>(h) % buckets.size();
        entriesHashCode[slot] = h;
        entriesKey[slot] = key;
        entriesValue[slot] = std::move(element);
        entriesNext[slot] = buckets[b];
        buckets[b] = slot;
        ++version;
    }
};

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::fromJson(const nlohmann::json& j) {
    using namespace dictionary_detail;
    RawTable<TKey, TElement> t = readTable<TKey, TElement>(j, {});
    // As entries are never removed singly, each slot below count must be live: count 3 with 2 live
    // slots is refused. The check comes before any field is replaced, so a rejected document
    // leaves the lookup as it was.
    if (t.live != t.count) tableError("entriesHashCode", "a handed-out slot on no chain");
    buckets = std::move(t.buckets), count = t.count, entriesHashCode = std::move(t.hashes), entriesNext = std::move(t.next);
    entriesKey = std::move(t.keys), entriesValue = std::move(t.values);
    ++version;
}

// The example closed type: string keys, 32-bit integer elements.
class TestLookup : public SerializableLookup<std::optional<std::string>, int32_t> {
public:
    // Public here because the base's default constructor is protected.
    TestLookup() = default;
};

}  // namespace com::ombrik::corvanes
