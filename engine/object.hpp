#pragma once
// Every scene object and component lives in one slot table. A Ref is a
// (slot, generation) pair: once the thing is destroyed the generation moves on
// and every Ref to it reads as empty at once, so "is it still there?" is a
// test, never a dangling pointer. Main thread only.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct Slot {
    Object* ptr = nullptr;
    uint32_t gen = 1;
};
struct SlotTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeList;
};
SlotTable& slotTable();
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return gen_; }
    // Creation order across the process, never reused (slots are).
    uint64_t serial() const { return serial_; }
    // True once destroy was asked for (the memory lives to the end of the frame).
    bool destroyed() const { return destroyed_; }

protected:
    // Makes every Ref to this object read as gone, now.
    void invalidate();

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
    uint64_t serial_ = 0;
    bool destroyed_ = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* p) {  // NOLINT: implicit on purpose, refs are made from pointers everywhere
        if (p && !p->destroyed()) {
            slot_ = p->slot();
            gen_ = p->generation();
        }
    }
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : slot_(other.rawSlot()), gen_(other.rawGen()) {}

    T* get() const {
        if (gen_ == 0) return nullptr;
        auto& table = detail::slotTable();
        if (slot_ >= table.slots.size()) return nullptr;
        const auto& s = table.slots[slot_];
        if (s.gen != gen_ || s.ptr == nullptr) return nullptr;
        if constexpr (std::is_same_v<T, Object>) {
            return s.ptr;
        } else {
            return static_cast<T*>(s.ptr);
        }
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { slot_ = gen_ = 0; }
    bool empty() const { return gen_ == 0; }

    // Refers to the same thing (both may be gone).
    bool operator==(const Ref& o) const { return slot_ == o.slot_ && gen_ == o.gen_; }

    uint32_t rawSlot() const { return slot_; }
    uint32_t rawGen() const { return gen_; }
    static Ref fromRaw(uint32_t slot, uint32_t gen) {
        Ref r;
        r.slot_ = slot;
        r.gen_ = gen;
        return r;
    }

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

// Downcast a ref to a derived type; empty when the target is gone or of another type.
template <class To, class From>
Ref<To> refCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace engine
