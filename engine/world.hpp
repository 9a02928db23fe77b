#pragma once
// The world: every scene object, the frame loop, time, routines, messages,
// scene loading. See docs/engine.md for the frame order.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/fields.hpp"
#include "engine/game_object.hpp"
#include "engine/scheduler.hpp"

namespace engine {

class Clock;
class SaveStore;
class TweenManager;
class SpriteLibrary;
class AnimationLibrary;
class RenderSystem;
class UiSystem;
class Screen;
class AudioSystem;
class Input;
class Physics2D;
class DeviceInfo;
class Notifications;
class RemoteConfigService;
class Vibrator;

enum class FramePhase : uint8_t {
    Idle,
    PlatformEvents,
    Update,
    Routines,
    Tweens,
    Animation,
    LateUpdate,
    BeforeDraw,
    Draw,
    AfterDraw,
    EndOfFrame,
};

struct Time {
    double deltaTime = 0;          // scaled, this frame
    double unscaledDeltaTime = 0;  // this frame
    double timeScale = 1;          // applies from the next frame
    double time = 0;               // scaled game time since the world began
    double unscaledTime = 0;
    uint64_t frameCount = 0;
};

// Platform services the game reaches through the world. Not owned.
struct Services {
    Clock* deviceClock = nullptr;
    Clock* trustedClock = nullptr;
    // The real seconds of this run, monotonic (a window: the machine's clock; unset: the frames'
    // unscaled time, as in headless runs and tests).
    std::function<double()> realSeconds;
    SaveStore* saveStore = nullptr;
    SpriteLibrary* sprites = nullptr;
    AnimationLibrary* animations = nullptr;
    RenderSystem* renderer = nullptr;
    UiSystem* ui = nullptr;
    Screen* screen = nullptr;
    AudioSystem* audio = nullptr;
    Input* input = nullptr;
    Physics2D* physics = nullptr;
    DeviceInfo* device = nullptr;
    Notifications* notifications = nullptr;
    RemoteConfigService* remoteConfig = nullptr;
    Vibrator* vibrator = nullptr;
};

// The objects of a tree as data (what instantiate copies).
json dumpTree(const GameObject& root);

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    FramePhase phase() const { return phase_; }
    Scheduler& scheduler() { return scheduler_; }
    TweenManager& tweens() { return *tweens_; }
    Services& services() { return services_; }
    // State a library above the engine keeps per world: made on first use, gone with the
    // world, after its objects.
    template <class T>
    T& extension() {
        auto& slot = extensions_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }
    template <class T>
    T* findExtension() const {
        auto it = extensions_.find(std::type_index(typeid(T)));
        return it == extensions_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // ---- objects
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Copies original with its children and components; the copy is named NAME(Clone).
    // References inside the copied tree point at the copies.
    GameObject* instantiate(const GameObject* original, GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject* original, Vec3 position, GameObject* parent = nullptr);
    // Makes the one object tree of data/PATH.json ({"objects": [root]}, ids local to the file)
    // under parent with its local placement; null (logged) when it is missing or bad.
    GameObject* instantiateResource(const std::string& path, GameObject* parent = nullptr);
    // Deferred to the end of the frame; refs read as gone at once.
    void destroy(GameObject* object);
    void destroy(Component* component);

    // ---- finding (active objects only unless said otherwise)
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    GameObject* find(std::string_view nameOrPath) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const TypedComponent& e : typeList<T>()) {
            const GameObject* o = e.component->gameObject_;
            if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (!e.component->destroyed() && (includeInactive || e.component->enabled()))
                out.push_back(static_cast<T*>(e.typed));
        }
        return out;
    }
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        auto all = findObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // Moves on whenever an object or a component is made or freed: lists kept by type
    // (the world's own, the systems') hold until it does.
    uint64_t structureVersion() const { return structureVersion_; }
    GameObject* findTemplate(std::string_view name) const;

    // ---- messages by method name; false when no component answered
    bool sendMessage(GameObject* target, std::string_view method);
    bool sendMessage(GameObject* target, std::string_view method, const std::string& argument);

    // ---- frames
    void frame(double dt);                       // one whole frame
    void runFrames(int count, double dt);        // fixed step
    void runFor(double gameSeconds, double dt);  // fixed step until that much game time has passed
    using Hook = std::function<void()>;
    int addFrameHook(FramePhase phase, Hook hook);
    void removeFrameHook(int id);

    // ---- scenes: data/scenes/NAME.json
    void setDataDirectory(std::filesystem::path dir) { dataDir_ = std::move(dir); }
    const std::filesystem::path& dataDirectory() const { return dataDir_; }
    void loadScene(std::string name);        // at the end of this frame
    bool loadSceneNow(const std::string& name);  // false (and logged) on bad data; the old scene stays
    // A scene is either {"templates", "objects"} or {"parts": [files under partsDir]}: each part holds
    // templates and objects, read in the listed order into one scene, and a part's root object may hang
    // under an object of an earlier part by its id ("parent"). Parts default to the data's scenes folder.
    bool loadSceneFromJson(const json& data, const std::string& sourceName);
    bool loadSceneFromJson(const json& data, const std::string& sourceName, const std::filesystem::path& partsDir);
    const std::string& sceneName() const { return sceneName_; }

    // ---- application events
    void setApplicationPaused(bool paused);  // background: pause(true), focus(false); back: focus(true), pause(false)
    void quit();
    // Destroys every object now, with their callbacks (before the services they use go away).
    void destroyAll();
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }

    // Runs f on a component callback, logging (not propagating) anything it throws.
    template <class F>
    void guarded(Component& c, const char* what, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportCallbackError(c, what, e.what());
        } catch (...) {
            reportCallbackError(c, what, "unknown exception");
        }
    }
    void reportCallbackError(Component& c, const char* what, const char* message);

private:
    friend class GameObject;
    friend class Component;
    friend class SceneLoader;
    GameObject* newObject(std::string name, GameObject* parent, bool isTemplate);
    void runHooks(FramePhase phase);
    // Calls f on every started, enabled component of an active object, in creation order.
    // Objects made during the pass wait for the next one.
    // Each pass walks the components that are running (started, enabled, on an active
    // object) when it begins, from a list in creation order of all that may answer it,
    // rebuilt when the objects change or some turned out not to answer. Should one
    // start running again during the pass, the rest of the pass walks the whole list.
    template <class F>
    void eachRunning(const char* what, uint8_t skipBit, F&& f) {
        PassList& list = passes_[skipBit >> 1];
        if (list.version != structureVersion_ || list.stale) {
            list.all.clear();
            for (auto& o : objects_)
                for (auto& c : o->components_)
                    if (!(c->skip_ & skipBit)) list.all.push_back(c.get());
            list.version = structureVersion_;
            list.stale = false;
            list.runningAt = 0;
        }
        if (list.runningAt != runningVersion_) {
            list.running.clear();
            for (size_t i = 0; i < list.all.size(); ++i) {
                const Component* c = list.all[i];
                if (c->started_ && c->live_) list.running.push_back(i);
            }
            list.runningAt = runningVersion_;
        }
        const uint64_t freed = freedVersion_, running = runningVersion_;
        auto one = [&](Component* c) {
            GameObject* o = c->gameObject_;
            if (!o->activeInHierarchy_ || o->destroyed()) return;
            if (!(c->skip_ & skipBit) && c->started_ && c->live_ && !c->destroyed()) {
                guarded(*c, what, [&] { f(*c); });
                if (c->skip_ & skipBit) list.stale = true;
            }
        };
        size_t rest = list.all.size();
        for (size_t r = 0; r < list.running.size(); ++r) {
            if (freed != freedVersion_) return;  // a scene load freed objects under us
            one(list.all[list.running[r]]);
            if (running != runningVersion_) {
                rest = list.running[r] + 1;
                break;
            }
        }
        for (size_t i = rest; i < list.all.size() && freed == freedVersion_; ++i) one(list.all[i]);
    }
    struct PassList {
        uint64_t version = 0, runningAt = 0;
        bool stale = false;
        std::vector<Component*> all;
        std::vector<size_t> running;  // indices into all
    };
    PassList passes_[3];  // update, late update, after draw (by skip bit)

    struct TypedComponent {
        Component* component;
        void* typed;  // the same component as a T*
    };
    struct TypeList {
        uint64_t version = 0;
        std::vector<TypedComponent> items;
    };
    mutable std::vector<std::unique_ptr<TypeList>> typeLists_;  // by type slot
    static size_t nextTypeSlot();
    template <class T>
    static size_t typeSlot() {
        static const size_t slot = nextTypeSlot();
        return slot;
    }
    // Every component of the scene's objects that is a T, in creation order, found
    // again only when the objects changed. Callers filter by activity.
    template <class T>
    const std::vector<TypedComponent>& typeList() const {
        const size_t slot = typeSlot<T>();
        if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
        if (!typeLists_[slot]) typeLists_[slot] = std::make_unique<TypeList>();
        TypeList& list = *typeLists_[slot];
        if (list.version != structureVersion_) {
            list.items.clear();
            for (auto& o : objects_)
                for (auto& c : o->components_)
                    if (auto* t = dynamic_cast<T*>(c.get())) list.items.push_back({c.get(), t});
            list.version = structureVersion_;
        }
        return list.items;
    }
    void structureChanged() { ++structureVersion_; }
    void componentRunning() { ++runningVersion_; }  // one was enabled or started
    void objectsFreed() {
        ++structureVersion_;
        ++freedVersion_;
    }
    void activateLoaded(const std::vector<GameObject*>& roots);
    // Builds and activates one object tree (a copy or a resource); null, logged, on bad data.
    GameObject* buildTree(const json& list, GameObject* parent, const std::string& source);
    void deliverEnable(GameObject& o);
    void deliverDisable(GameObject& o);
    void wake(GameObject& o);
    void endOfFrame();
    void processDestroys();
    bool dispatch(GameObject* target, std::string_view method, const std::string* argument);
    void traceContext();

    Time time_;
    FramePhase phase_ = FramePhase::Idle;
    Scheduler scheduler_;
    std::unique_ptr<TweenManager> tweens_;
    Services services_;
    std::vector<std::unique_ptr<GameObject>> objects_;    // creation order
    std::vector<std::unique_ptr<GameObject>> templates_;  // never active, never found
    std::vector<Ref<Component>> pendingStart_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    struct HookEntry {
        int id;
        FramePhase phase;
        Hook hook;
    };
    std::vector<HookEntry> hooks_;
    int nextHookId_ = 1;
    std::filesystem::path dataDir_ = "data";
    std::string sceneName_;
    std::optional<std::string> sceneRequest_;
    bool loading_ = false;
    bool quitRequested_ = false;
    uint64_t structureVersion_ = 1;
    uint64_t freedVersion_ = 0;
    uint64_t runningVersion_ = 1;
    // Last: gone first after the destructor has removed the objects, while the rest still stands.
    std::unordered_map<std::type_index, std::shared_ptr<void>> extensions_;
};

}  // namespace engine
