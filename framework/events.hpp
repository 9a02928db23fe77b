/*
 * Lets parts of the framework notify each other without holding references to one another.
 * Subscribe and Send are templates that reduce a key to a 32-bit number plus a text for warnings,
 * then hand over to plain functions; id and layer together choose the listener list. Components
 * subscribe in awake and unsubscribe in onDestroy, with OnEvent values built afresh each time and
 * matched by equality.
 */
#pragma once
// The framework's layered publish/subscribe hub, the application-state events, the
// ad service's pause and the sound pause.
#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/audio.hpp"
#include "framework/singleton.hpp"

namespace com::ombrik::corvanes {

using EventParams = std::vector<std::any>;

// A listener: a member function on a target. Two are equal when they name the same
// function on the same object.
class OnEvent {
public:
    // An empty listener tests false, and calling it throws std::bad_function_call.
    OnEvent() = default;
    template <class C>
    OnEvent(C* target, void (C::*method)(int32_t, const EventParams&))
        : target_(target), type_(typeid(C)), call_([target, method](int32_t k, const EventParams& p) {
              (target->*method)(k, p);
          }) {
        // std::function has no comparison between two callables and a member pointer does not
        // convert to void*, so its bytes are kept for operator==.
        method_.resize(sizeof(method));
        std::memcpy(method_.data(), &method, sizeof(method));
    }
    void operator()(int32_t key, const EventParams& params) const { call_(key, params); }
    bool operator==(const OnEvent& o) const {
        return target_ == o.target_ && type_ == o.type_ && method_ == o.method_;
    }
    explicit operator bool() const { return static_cast<bool>(call_); }

private:
    // Not owned: the target must outlive its subscription.
    const void* target_ = nullptr;
    std::type_index type_ = typeid(void);
    std::string method_;
    std::function<void(int32_t, const EventParams&)> call_;
};

class TEventLayer {
public:
    // The spacing between layers in a combined key, and the largest id that subscribe and send
    // accept.
    static constexpr int32_t maxEventCount = 65536;
    enum class LayerEnum : int32_t { KERNEL_EVT = 0, UI_EVT = 1, AUDIO_EVT = 2, GAMEPLAY_EVT = 3, CORVANES_INTERNAL = 4 };
};

enum class TGlobalEvents : int32_t {
    PAUSE_GAME = 1000,
    LIVE_GAME = 1001,
    APP_ISBACKGROUND = 1002,
    APP_ISFOCUS = 1003,
    UI_LOCALIZE = 1004,
};
// The id as the hub's warnings show it: an event's name, else its number.
std::string eventIdText(TGlobalEvents id);
// Lets plain integers serve as keys beside TGlobalEvents; the key type picks the overload.
inline std::string eventIdText(int32_t id) { return std::to_string(id); }

class TGameEventMgrSettings {};

class IGameEventReceiver {
public:
    virtual ~IGameEventReceiver() = default;
    virtual void RegisterEvents() = 0;
    virtual void UnRegisterEvents() = 0;
};

class GameEventMgr : public Singleton<GameEventMgr> {
public:
    static constexpr const char* kFullName = "com.ombrik.corvanes.GameEventMgr";

    // A doubly linked list whose walk survives the removal of the node being called.
    class ListenerWrap {
    public:
        bool Add(const OnEvent& listener);
        void Remove(const OnEvent& listener);
        bool Fire(int32_t key, const EventParams& params);
        size_t size() const;

    private:
        struct Node {
            OnEvent fn;
            std::shared_ptr<Node> next;
            // Weak, so that neighbouring nodes do not keep each other alive in a cycle.
            std::weak_ptr<Node> prev;
        };
        // True from the first Add on; Remove does not take it back.
        bool made_ = false;
        std::shared_ptr<Node> head_, tail_;
    };

    // A key type needs a matching eventIdText overload and a cast to int32_t. The result is false
    // for an id over the limit or a listener already in the list.
    template <class K>
    bool Subscribe(K key, const OnEvent& fun, TEventLayer::LayerEnum layer) {
        return subscribe(static_cast<int32_t>(key), eventIdText(key), fun, layer);
    }
    template <class K>
    void Unsubscribe(K key, const OnEvent& fun, TEventLayer::LayerEnum layer) {
        // An unknown key or listener is ignored, and a list left empty stays in the map.
        auto it = mAllListenerMap.find(combine(static_cast<int32_t>(key), layer));
        if (it != mAllListenerMap.end()) it->second->Remove(fun);
    }
    template <class K>
    bool Send(K key, TEventLayer::LayerEnum layer, const EventParams& params = {}) {
        return send(static_cast<int32_t>(key), eventIdText(key), layer, params);
    }
    void CleanUp(TEventLayer::LayerEnum layer);
    void CleanUpAll();
    void InitModule() {}
    // Takes the key from combine, not a bare id, and is true for an emptied list too.
    bool hasList(int32_t combinedKey) const { return mAllListenerMap.count(combinedKey) > 0; }

    // PAUSE_GAME on AUDIO_EVT gives 2 * 65536 + 1000 = 132072, so one id on two layers has two
    // separate lists.
    static int32_t combine(int32_t id, TEventLayer::LayerEnum layer) {
        // Wraps as a 32-bit sum would.
        return static_cast<int32_t>(static_cast<uint32_t>(layer) * 65536u + static_cast<uint32_t>(id));
    }

private:
    // The constructor is private, so creation goes through SingletonCreator.
    friend class SingletonCreator;
    GameEventMgr() { mAllListenerMap.reserve(50); }
    bool subscribe(int32_t id, const std::string& idText, const OnEvent& fun, TEventLayer::LayerEnum layer);
    bool send(int32_t id, const std::string& idText, TEventLayer::LayerEnum layer, const EventParams& params);

    std::unordered_map<int32_t, std::shared_ptr<ListenerWrap>> mAllListenerMap;
};

// An insertion-ordered map from a name to an action.
class NamedActions {
public:
    void set(const std::string& name, std::function<void()> action);
    void erase(const std::string& name);
    void runAll() const;
    void clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    std::vector<std::pair<std::string, std::function<void()>>> entries_;
};

class CVAppState : public SingletonMono<CVAppState> {
public:
    static constexpr const char* kClassName = "CVAppState";
    bool isPause = false;
    bool isFocus = false;
    NamedActions OnGameInBackgroudEvents;
    NamedActions OnGameIsFocusedEvents;

    void Initialize() {}
    void BindEvent_OnGameInBackgroud(std::function<void()> action, const std::string& eventName) {
        OnGameInBackgroudEvents.set(eventName, std::move(action));
    }
    void BindEvent_OnGameIsFocused(std::function<void()> action, const std::string& eventName) {
        OnGameIsFocusedEvents.set(eventName, std::move(action));
    }
    // One name may stand in both lists; this drops it from each.
    void UnBindEvent(const std::string& eventName) {
        OnGameInBackgroudEvents.erase(eventName);
        OnGameIsFocusedEvents.erase(eventName);
    }
    void OnGameInBackgroud(int32_t key, const EventParams& paramList);
    void OnGameIsFocused(int32_t key, const EventParams& paramList);
    void RegisterInternalEvents();
    void UnRegisterInternalEvents();

    void awake() override { RegisterInternalEvents(); }
    // Records only; onApplicationFocus reads the flag to decide which event to send.
    void onApplicationPause(bool paused) override { isPause = paused; }
    void onApplicationFocus(bool focused) override;
    void onDestroy() override;
};

class CorvanesSystem {
public:
    struct State {
        bool isGamePause = false;
        // The scale to restore on resume, taken at the first pause; a resume without a pause
        // applies the value held here, at first 1.
        float timeScale = 1;
    };
    static bool IsGamePause(engine::World& world);
    static float SavedTimeScale(engine::World& world);
    static void SetGamePauseActive(engine::World& world, bool pause);
    static void InitAllSystem(engine::World& world);  // the analytics start
};

class SoundPauseComponents : public engine::Component, public IGameEventReceiver {
public:
    // Registered as a stored field; references that yield no source are skipped when the pitch
    // changes.
    std::vector<engine::Ref<engine::AudioSource>> CAudiosources;
    static void fields(engine::Fields& f);

    void RegisterEvents() override;
    void UnRegisterEvents() override;
    void PauseSound();
    void RevertSound();
    void SEND_GAME_PAUSE(int32_t key, const EventParams& paramList);
    void SEND_GAME_LIVE(int32_t key, const EventParams& paramList);

    void awake() override { RegisterEvents(); }
    void onDestroy() override { UnRegisterEvents(); }
};

}  // namespace com::ombrik::corvanes
