#pragma once
// Components: behaviour attached to a scene object. The world calls the
// lifecycle hooks in a fixed order (see docs/engine.md).
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/object.hpp"
#include "engine/routine.hpp"

namespace engine {

class GameObject;
class World;
class Component;

// A class's answers to messages sent by method name, declared once.
class MessageTable {
public:
    using Call = std::function<void(Component&, const std::string* argument)>;
    struct Entry {
        std::string name;
        Call call;
        template <class C>
        Entry(std::string n, void (C::*method)()) : name(std::move(n)) {
            call = [method](Component& c, const std::string*) { (static_cast<C&>(c).*method)(); };
        }
        template <class C>
        Entry(std::string n, void (C::*method)(std::string)) : name(std::move(n)) {
            call = [method](Component& c, const std::string* arg) {
                (static_cast<C&>(c).*method)(arg ? *arg : std::string());
            };
        }
        template <class C>
        Entry(std::string n, void (C::*method)(const std::string&)) : name(std::move(n)) {
            call = [method](Component& c, const std::string* arg) {
                (static_cast<C&>(c).*method)(arg ? *arg : std::string());
            };
        }
    };

    MessageTable(std::initializer_list<Entry> entries, const MessageTable* base = nullptr);
    const Call* find(std::string_view name) const;

private:
    std::unordered_map<std::string, Call> calls_;
    const MessageTable* base_;
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    World& world() const;
    const std::string& typeName() const { return typeName_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in its hierarchy.
    bool isActiveAndEnabled() const;

    // Routines started on this component belong to it.
    RoutineHandle startRoutine(Routine routine, const char* name = nullptr);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Messages this class answers; override with a static table.
    virtual const MessageTable* messages() const { return nullptr; }

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // The empty defaults note that they are not overridden, so the frame loop
    // stops calling them. An override must not call these base versions.
    virtual void update() { skip_ |= kSkipUpdate; }
    virtual void lateUpdate() { skip_ |= kSkipLateUpdate; }
    virtual void afterDraw() { skip_ |= kSkipAfterDraw; }
    virtual void onApplicationPause(bool) {}
    virtual void onApplicationFocus(bool) {}
    virtual void onApplicationQuit() {}
    virtual void onDestroy() {}
    // Once a scene file's objects are all built and linked, before any of them wakes: a
    // non-empty answer refuses the whole scene for that reason and the old scene stays.
    // `loaded` is every object of the scene being read.
    virtual std::string checkLoaded(const std::vector<GameObject*>& /*loaded*/) const { return {}; }

    static constexpr uint8_t kSkipUpdate = 1, kSkipLateUpdate = 2, kSkipAfterDraw = 4;

private:
    friend class GameObject;
    friend class World;
    friend class ComponentRegistry;
    friend class SceneLoader;
    GameObject* gameObject_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // onEnable delivered, onDisable not yet
    bool destroyCalled_ = false;
    uint8_t skip_ = 0;
};

}  // namespace engine
