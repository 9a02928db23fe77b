/*
 * Finds message handlers by name through a chain of tables and runs a component's switch between
 * enabled and disabled. A table holds its own handlers and a plain pointer to its base table,
 * which must outlive it. Components reach the world through their game object, and routine calls
 * pass on to that world's scheduler.
 */
#include "engine/component.hpp"

#include "engine/game_object.hpp"
#include "engine/world.hpp"

namespace engine {

MessageTable::MessageTable(std::initializer_list<Entry> entries, const MessageTable* base) : base_(base) {
    for (const auto& e : entries) calls_[e.name] = e.call;
}

const MessageTable::Call* MessageTable::find(std::string_view name) const {
    // The nearest table wins, so a class's own entry hides a base entry of the same name.
    for (const MessageTable* t = this; t; t = t->base_) {
        auto it = t->calls_.find(std::string(name));
        if (it != t->calls_.end()) return &it->second;
    }
    return nullptr;
}

Component::~Component() = default;

World& Component::world() const { return gameObject_->world(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed() && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed()) return;
    World& w = world();
    if (on) {
        if (!live_) {
            // Set before the hook runs, so an onEnable that disables its own component still gets
            // onDisable.
            live_ = true;
            w.componentRunning();
            w.guarded(*this, "onEnable", [this] { onEnable(); });
            if (!started_) w.pendingStart_.push_back(this);
        }
    } else if (live_) {
        live_ = false;
        w.guarded(*this, "onDisable", [this] { onDisable(); });
    }
}

RoutineHandle Component::startRoutine(Routine routine, const char* name) {
    return world().scheduler().start(*this, std::move(routine), name);
}

void Component::stopRoutine(RoutineHandle handle) { world().scheduler().stop(handle); }

void Component::stopAllRoutines() { world().scheduler().stopAllOf(*this); }

}  // namespace engine
