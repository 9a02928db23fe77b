/*
 * Gives every object a table slot and a generation, which together let a Ref notice that its
 * target is gone.
 */
#include "engine/object.hpp"

namespace engine {
namespace detail {
SlotTable& slotTable() {
    static SlotTable table;
    return table;
}
}  // namespace detail

Object::Object() {
    static uint64_t made = 0;
    serial_ = ++made;
    auto& t = detail::slotTable();
    if (!t.freeList.empty()) {
        slot_ = t.freeList.back();
        t.freeList.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    auto& s = t.slots[slot_];
    s.ptr = this;
    // If a slot's generation went from 1 to 2, its next object gets 2 and old Refs holding 1 stay
    // empty.
    gen_ = s.gen;
}

void Object::invalidate() {
    if (destroyed_) return;
    destroyed_ = true;
    auto& s = detail::slotTable().slots[slot_];
    s.ptr = nullptr;
    ++s.gen;
    if (s.gen == 0) s.gen = 1;  // 0 means "no object"
}

Object::~Object() {
    invalidate();
    // Only now can the slot be reused.
    detail::slotTable().freeList.push_back(slot_);
}

}  // namespace engine
