#pragma once
// The world: every scene object, the frame loop, time, routines, messages,
// scene loading. See docs/engine.md for the frame order.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

    // ---- objects
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    // Copies original with its children and components; the copy is named NAME(Clone).
    // References inside the copied tree point at the copies.
    GameObject* instantiate(const GameObject* original, GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject* original, Vec3 position, GameObject* parent = nullptr);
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
        for (auto& o : objects_) {
            if (o->destroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
            for (auto& c : o->components_)
                if (!c->destroyed() && (includeInactive || c->enabled()))
                    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        auto all = findObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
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
    template <class F>
    void eachRunning(const char* what, uint8_t skipBit, F&& f) {
        const size_t n = objects_.size();
        for (size_t i = 0; i < n; ++i) {
            GameObject* o = objects_[i].get();
            if (!o->activeInHierarchy_ || o->destroyed()) continue;
            for (size_t k = 0; k < o->components_.size(); ++k) {
                Component* c = o->components_[k].get();
                if (!(c->skip_ & skipBit) && c->started_ && c->live_ && !c->destroyed() && o->activeInHierarchy_)
                    guarded(*c, what, [&] { f(*c); });
            }
        }
    }
    void activateLoaded(const std::vector<GameObject*>& roots);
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
};

}  // namespace engine
