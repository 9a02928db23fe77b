/*
 * Delivers numbered events to listeners grouped by layer, and builds the application-state and
 * pause notices on top. A send combines id and layer into a key, finds that key's list and calls
 * its listeners in subscription order before returning. CVAppState turns the engine's pause and
 * focus callbacks into hub events and, on receiving them, runs the named actions bound to it;
 * CorvanesSystem sends the pause events that SoundPauseComponents answers by changing pitch.
 * Receivers must unsubscribe before they are destroyed, since a listener holds a bare pointer.
 */
#include "framework/events.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "framework/tracker.hpp"

namespace com::ombrik::corvanes {

std::string eventIdText(TGlobalEvents id) {
    switch (id) {
        case TGlobalEvents::PAUSE_GAME: return "PAUSE_GAME";
        case TGlobalEvents::LIVE_GAME: return "LIVE_GAME";
        case TGlobalEvents::APP_ISBACKGROUND: return "APP_ISBACKGROUND";
        case TGlobalEvents::APP_ISFOCUS: return "APP_ISFOCUS";
        case TGlobalEvents::UI_LOCALIZE: return "UI_LOCALIZE";
    }
    return std::to_string(static_cast<int32_t>(id));
}

// ---- ListenerWrap -------------------------------------------------------------

bool GameEventMgr::ListenerWrap::Add(const OnEvent& listener) {
    // Stays set even when the list later empties, which is why Fire can report true with nobody
    // left to call.
    made_ = true;
    // Refuses a second entry for the same method on the same object, so one send does not reach it
    // twice.
    for (auto n = head_; n; n = n->next)
        if (n->fn == listener) return false;
    auto node = std::make_shared<Node>();
    node->fn = listener;
    node->prev = tail_;
    if (tail_) tail_->next = node;
    else head_ = node;
    tail_ = node;
    return true;
}

void GameEventMgr::ListenerWrap::Remove(const OnEvent& listener) {
    for (auto n = head_; n; n = n->next) {
        if (!(n->fn == listener)) continue;
        // The local n keeps the node alive while its neighbours are joined; a missing neighbour
        // means head_ or tail_ moves instead.
        auto prev = n->prev.lock();
        if (prev) prev->next = n->next;
        else head_ = n->next;
        if (n->next) n->next->prev = prev;
        else tail_ = prev;
        n->next.reset();  // a walk standing on it goes on from the successor it remembered
        n->prev.reset();
        return;
    }
}

bool GameEventMgr::ListenerWrap::Fire(int32_t key, const EventParams& params) {
    if (!made_) return false;
    std::shared_ptr<Node> node = head_;
    while (node) {
        const OnEvent fn = node->fn;  // the listener may remove its node
        std::shared_ptr<Node> remembered = node->next;
        fn(key, params);
        // With A, B, C: if A removes itself its next is cleared and the walk goes on at the
        // remembered B; if A removes B, its next is already C and B is skipped. A listener
        // appended by the last one is called in this same walk.
        node = node->next ? node->next : remembered;
    }
    return true;
}

size_t GameEventMgr::ListenerWrap::size() const {
    size_t n = 0;
    for (auto p = head_; p; p = p->next) ++n;
    return n;
}

// ---- GameEventMgr -------------------------------------------------------------

bool GameEventMgr::subscribe(int32_t id, const std::string& idText, const OnEvent& fun, TEventLayer::LayerEnum layer) {
    if (id > TEventLayer::maxEventCount) {
        engine::logWarning("键值超出TEventLayer的极限范围:", idText);
        return false;
    }
    // The list for a key is created by the first subscription and shared, so a send under way can
    // outlast its removal from the map.
    auto& wrap = mAllListenerMap[combine(id, layer)];
    if (!wrap) wrap = std::make_shared<ListenerWrap>();
    if (!wrap->Add(fun)) {
        engine::logWarning("Already Register Same Event:", idText);
        return false;
    }
    return true;
}

bool GameEventMgr::send(int32_t id, const std::string& idText, TEventLayer::LayerEnum layer, const EventParams& params) {
    if (id > TEventLayer::maxEventCount) {
        engine::logWarning("键值超出TEventLayer的极限范围:", idText);
        return false;
    }
    const int32_t key = combine(id, layer);
    auto it = mAllListenerMap.find(key);
    // False means that no list exists for the key; a list emptied by Unsubscribe still gives true.
    if (it == mAllListenerMap.end()) return false;
    std::shared_ptr<ListenerWrap> wrap = it->second;  // a listener may clean the map up
    return wrap->Fire(key, params);
}

void GameEventMgr::CleanUp(TEventLayer::LayerEnum layer) {
    const int64_t low = static_cast<int64_t>(layer) * 65536;
    const int64_t high = low + 65536;
    for (auto it = mAllListenerMap.begin(); it != mAllListenerMap.end();) {
        // erase hands back the next iterator, so only a kept entry is stepped over by hand.
        if (it->first >= low && it->first <= high) it = mAllListenerMap.erase(it);
        else ++it;
    }
}

void GameEventMgr::CleanUpAll() {
    mAllListenerMap = {};
    mAllListenerMap.reserve(50);
}

// ---- NamedActions ---------------------------------------------------------------

void NamedActions::set(const std::string& name, std::function<void()> action) {
    for (auto& [n, a] : entries_)
        if (n == name) {
            // Replacing in place keeps the action's position in the running order.
            a = std::move(action);
            return;
        }
    entries_.emplace_back(name, std::move(action));
}

void NamedActions::erase(const std::string& name) {
    std::erase_if(entries_, [&](const auto& e) { return e.first == name; });
}

void NamedActions::runAll() const {
    // Working from the copy, an action unbound during the run is still called and one bound during
    // it waits for the next run.
    const auto copy = entries_;  // an action may bind or unbind
    for (const auto& [name, action] : copy)
        if (action) action();
}

// ---- CVAppState -----------------------------------------------------------------

void CVAppState::OnGameInBackgroud(int32_t, const EventParams&) {
    engine::logInfo("[CVAppState]应用切入到了后台");
    OnGameInBackgroudEvents.runAll();
}

void CVAppState::OnGameIsFocused(int32_t, const EventParams&) {
    engine::logInfo("[CVAppState]应用回到了前台");
    OnGameIsFocusedEvents.runAll();
}

void CVAppState::RegisterInternalEvents() {
    auto hub = GameEventMgr::Instance();
    // Unsubscribing rebuilds the same object and method pair to match this entry, so the two
    // functions must name the same handlers and layer.
    hub->Subscribe(TGlobalEvents::APP_ISBACKGROUND, OnEvent(this, &CVAppState::OnGameInBackgroud),
                   TEventLayer::LayerEnum::KERNEL_EVT);
    hub->Subscribe(TGlobalEvents::APP_ISFOCUS, OnEvent(this, &CVAppState::OnGameIsFocused),
                   TEventLayer::LayerEnum::KERNEL_EVT);
}

void CVAppState::UnRegisterInternalEvents() {
    auto hub = GameEventMgr::Instance();
    hub->Unsubscribe(TGlobalEvents::APP_ISBACKGROUND, OnEvent(this, &CVAppState::OnGameInBackgroud),
                     TEventLayer::LayerEnum::KERNEL_EVT);
    hub->Unsubscribe(TGlobalEvents::APP_ISFOCUS, OnEvent(this, &CVAppState::OnGameIsFocused),
                     TEventLayer::LayerEnum::KERNEL_EVT);
    OnGameInBackgroudEvents.clear();
    OnGameIsFocusedEvents.clear();
}

void CVAppState::onApplicationFocus(bool focused) {
    isFocus = focused;
    auto hub = GameEventMgr::Instance();
    // The focus event needs isPause still true: pause(true), focus(false), focus(true) sends
    // background and then focus. If pause(false) arrives before focus(true), neither event is sent
    // on return.
    if (focused && isPause) hub->Send(TGlobalEvents::APP_ISFOCUS, TEventLayer::LayerEnum::KERNEL_EVT);
    if (isPause && !isFocus) hub->Send(TGlobalEvents::APP_ISBACKGROUND, TEventLayer::LayerEnum::KERNEL_EVT);
}

void CVAppState::onDestroy() {
    SingletonMono<CVAppState>::onDestroy();
    // Hub listeners hold a raw pointer to this object, so they must be gone before it is freed.
    UnRegisterInternalEvents();
}

// ---- CorvanesSystem -------------------------------------------------------------

bool CorvanesSystem::IsGamePause(engine::World& world) {
    return framework::context(world).classState<State>().isGamePause;
}

float CorvanesSystem::SavedTimeScale(engine::World& world) {
    return framework::context(world).classState<State>().timeScale;
}

void CorvanesSystem::SetGamePauseActive(engine::World& world, bool pause) {
    State& s = framework::context(world).classState<State>();
    auto hub = GameEventMgr::Instance();
    if (pause) {
        const bool already = s.isGamePause;
        s.isGamePause = true;
        // On a first pause this is sent before the clock stops, while the resume event goes out
        // after the scale is restored, so listeners run at the live scale both times.
        hub->Send(TGlobalEvents::PAUSE_GAME, TEventLayer::LayerEnum::AUDIO_EVT);
        // A pause while paused keeps the scale saved by the first.
        if (!already) s.timeScale = static_cast<float>(world.time().timeScale);
        world.time().timeScale = 0;
    } else {
        s.isGamePause = false;
        // At scale 0.5, two pauses and one resume bring back 0.5: pauses do not nest, and one
        // resume ends them all.
        world.time().timeScale = s.timeScale;
        hub->Send(TGlobalEvents::LIVE_GAME, TEventLayer::LayerEnum::AUDIO_EVT);
    }
}

void CorvanesSystem::InitAllSystem(engine::World& world) { CorvanesTrackerMgr::Instance(world)->Init(); }

// ---- SoundPauseComponents -------------------------------------------------------

void SoundPauseComponents::fields(engine::Fields& f) { f.add("CAudiosources", &SoundPauseComponents::CAudiosources); }

void SoundPauseComponents::RegisterEvents() {
    auto hub = GameEventMgr::Instance();
    hub->Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent(this, &SoundPauseComponents::SEND_GAME_PAUSE),
                   TEventLayer::LayerEnum::AUDIO_EVT);
    hub->Subscribe(TGlobalEvents::LIVE_GAME, OnEvent(this, &SoundPauseComponents::SEND_GAME_LIVE),
                   TEventLayer::LayerEnum::AUDIO_EVT);
}

void SoundPauseComponents::UnRegisterEvents() {
    auto hub = GameEventMgr::Instance();
    hub->Unsubscribe(TGlobalEvents::PAUSE_GAME, OnEvent(this, &SoundPauseComponents::SEND_GAME_PAUSE),
                     TEventLayer::LayerEnum::AUDIO_EVT);
    hub->Unsubscribe(TGlobalEvents::LIVE_GAME, OnEvent(this, &SoundPauseComponents::SEND_GAME_LIVE),
                     TEventLayer::LayerEnum::AUDIO_EVT);
}

void SoundPauseComponents::PauseSound() {
    for (auto& s : CAudiosources)
        if (auto* a = s.get()) a->setPitch(0);
}

void SoundPauseComponents::RevertSound() {
    // Sets 1 rather than an earlier pitch, so a source that ran at 1.2 returns at 1; empty
    // references are passed over.
    for (auto& s : CAudiosources)
        if (auto* a = s.get()) a->setPitch(1);
}

void SoundPauseComponents::SEND_GAME_PAUSE(int32_t, const EventParams&) {
    engine::logWarning("SoundPauseEvents::SEND_GAME_PAUSE");
    PauseSound();
}

void SoundPauseComponents::SEND_GAME_LIVE(int32_t, const EventParams&) {
    engine::logWarning("SoundPauseEvents::SEND_GAME_LIVE");
    RevertSound();
}

}  // namespace com::ombrik::corvanes
