#pragma once
// The components a system draws, kept by the components themselves: they join
// when enabled on an active object and leave when disabled or gone, so a frame
// never searches the world for them. Unordered (leaving moves the last one in).
#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class Roster;

// A component's place in one roster; it leaves with the component.
template <class T>
class RosterPlace {
public:
    RosterPlace() = default;
    RosterPlace(const RosterPlace&) = delete;
    RosterPlace& operator=(const RosterPlace&) = delete;
    ~RosterPlace() { leave(); }
    void leave() {
        if (roster_) roster_->removeAt(index_);
    }
    bool listed() const { return roster_ != nullptr; }

private:
    friend class Roster<T>;
    Roster<T>* roster_ = nullptr;
    uint32_t index_ = 0;
};

template <class T>
class Roster {
public:
    Roster() = default;
    Roster(const Roster&) = delete;
    Roster& operator=(const Roster&) = delete;
    ~Roster() {
        for (RosterPlace<T>* p : places_) p->roster_ = nullptr;
    }

    // Joining twice is once; joining another roster leaves the first.
    void add(T& item, RosterPlace<T>& place) {
        if (place.roster_ == this) return;
        place.leave();
        place.roster_ = this;
        place.index_ = static_cast<uint32_t>(items_.size());
        items_.push_back(&item);
        places_.push_back(&place);
        ++version_;
    }

    const std::vector<T*>& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    // Moves on whenever a member joins or leaves.
    uint64_t version() const { return version_; }

private:
    friend class RosterPlace<T>;
    void removeAt(uint32_t i) {
        places_[i]->roster_ = nullptr;
        if (i + 1 != items_.size()) {
            items_[i] = items_.back();
            places_[i] = places_.back();
            places_[i]->index_ = i;
        }
        items_.pop_back();
        places_.pop_back();
        ++version_;
    }

    std::vector<T*> items_;
    std::vector<RosterPlace<T>*> places_;
    uint64_t version_ = 0;
};

}  // namespace engine
