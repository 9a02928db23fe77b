/*
 * Holds two to four optional items and compares, hashes and prints them as one value. Hashing goes
 * through DefaultHash for each item and then folds the results with combine, while equality
 * compares the items themselves. Equal tuples therefore hash alike as long as each item type's
 * hash agrees with its ==.
 */
#pragma once
// Fixed groups of two, three or four nullable items with item-wise equality, a combined
// hash and a text form. An absent item is std::nullopt.
#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace com::ombrik::corvanes {

// 32-bit FNV-1a of the UTF-8 bytes: the same in every build and run.
constexpr int32_t fnv1a32(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        // The cast keeps bytes above 0x7f in the range 128 to 255; with a signed char they would
        // be sign-extended and change the upper bits of the hash.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

// The default hash of an item type; specialise it for types of one's own.
template <class T, class = void>
struct DefaultHash {
    // Any type without a specialisation must have a GetHashCode member, or this fails to compile.
    int32_t operator()(const T& v) const { return static_cast<int32_t>(v.GetHashCode()); }
};
template <>
struct DefaultHash<std::string> {
    int32_t operator()(const std::string& v) const { return fnv1a32(v); }
};
template <class T>
struct DefaultHash<T, std::enable_if_t<std::is_integral_v<T>>> {
    // Wider integers keep only their low 32 bits, so 1 and 2^32 + 1 hash alike, which is allowed
    // since Equals still tells them apart.
    int32_t operator()(const T& v) const { return static_cast<int32_t>(v); }
};

template <class... T>
class SerializableTuple {
    static_assert(sizeof...(T) >= 2 && sizeof...(T) <= 4, "two, three or four items");

public:
    using Items = std::tuple<std::optional<T>...>;
    SerializableTuple() = default;
    explicit SerializableTuple(std::optional<T>... items) : items_(std::move(items)...) {}
    virtual ~SerializableTuple() = default;

    // Numbered from one: Item<1>() is the first item.
    template <size_t I>
    const auto& Item() const { return std::get<I - 1>(items_); }
    const Items& items() const { return items_; }

    // Item by item, stopping at the first difference.
    bool Equals(const SerializableTuple& other) const { return equalFrom<0>(other); }

    // Three items fold left to right and four fold as two pairs, so the order of items matters.
    // Hashes 1, 2, 3 give combine(1, 2) = 35, then combine(35, 3) = 1152.
    virtual int32_t GetHashCode() const {
        const auto h = hashes(std::index_sequence_for<T...>{});
        if constexpr (sizeof...(T) == 2) return combine(h[0], h[1]);
        else if constexpr (sizeof...(T) == 3) return combine(combine(h[0], h[1]), h[2]);
        else return combine(combine(h[0], h[1]), combine(h[2], h[3]));
    }

    virtual std::string ToString() const {
        std::ostringstream out;
        out << '(';
        text(out, std::index_sequence_for<T...>{});
        out << ')';
        return out.str();
    }

    // Computes x * 33 xor y, so combine(1, 2) is 33 xor 2 = 35. The work is done unsigned so that
    // overflow wraps instead of being undefined.
    static int32_t combine(int32_t x, int32_t y) {
        const uint32_t ux = static_cast<uint32_t>(x);
        return static_cast<int32_t>(((ux << 5) + ux) ^ static_cast<uint32_t>(y));
    }

private:
    template <size_t I>
    bool equalFrom(const SerializableTuple& other) const {
        if constexpr (I == sizeof...(T)) {
            return true;
        } else {
            const auto& a = std::get<I>(items_);
            const auto& b = std::get<I>(other.items_);
            // Two absent items are equal; an absent one never equals a present one, even a zero or
            // an empty string.
            if (a.has_value() != b.has_value()) return false;
            if (a && !(*a == *b)) return false;
            return equalFrom<I + 1>(other);
        }
    }
    template <size_t... I>
    std::array<int32_t, sizeof...(T)> hashes(std::index_sequence<I...>) const {
        return {hashOf(std::get<I>(items_))...};
    }
    template <class U>
    static int32_t hashOf(const std::optional<U>& v) {
        // An absent item hashes to 0, the same as the integer 0.
        return v ? DefaultHash<U>{}(*v) : 0;
    }
    template <size_t... I>
    void text(std::ostringstream& out, std::index_sequence<I...>) const {
        ((out << (I ? ", " : ""), item(out, std::get<I>(items_))), ...);
    }
    template <class U>
    static void item(std::ostringstream& out, const std::optional<U>& v) {
        // An absent item prints nothing but keeps its separator: 5 and an absent item give "(5,
        // )".
        if (v) out << *v;
    }

    Items items_;
};

}  // namespace com::ombrik::corvanes
