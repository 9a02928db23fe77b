// Singletons, the layered event hub, the application-state events and the pause.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "framework/events.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace com::ombrik::corvanes;
using Layer = TEventLayer::LayerEnum;

// Keeps the keys it was called with, in order. The during hook runs inside the callback, so a test
// can change the hub in the middle of a send, and other stores the key negated so that the two
// methods can be told apart.
struct Listener {
    std::vector<int32_t> keys;
    std::function<void()> during;
    void on(int32_t key, const EventParams&) {
        keys.push_back(key);
        if (during) during();
    }
    void other(int32_t key, const EventParams&) { keys.push_back(-key); }
    // Builds a new delegate on each call. The hub matches delegates by object and method, so a
    // later fn() can unsubscribe what an earlier one subscribed.
    OnEvent fn() { return OnEvent(this, &Listener::on); }
};

struct HubTest : ::testing::Test {
    HubTest() { GameEventMgr::Dispose(); }
    // Dropping the shared hub at the end keeps one test's subscriptions from reaching the next.
    ~HubTest() override { GameEventMgr::Dispose(); }
    std::shared_ptr<GameEventMgr> hub = GameEventMgr::Instance();
};

TEST_F(HubTest, KeysAreLayerTimes65536PlusTheId) {
    Listener focus, background, audio;
    EXPECT_TRUE(hub->Subscribe(TGlobalEvents::APP_ISFOCUS, focus.fn(), Layer::KERNEL_EVT));
    EXPECT_TRUE(hub->Subscribe(TGlobalEvents::APP_ISBACKGROUND, background.fn(), Layer::KERNEL_EVT));
    EXPECT_TRUE(hub->Subscribe(TGlobalEvents::PAUSE_GAME, audio.fn(), Layer::AUDIO_EVT));
    EXPECT_TRUE(hub->Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT));
    EXPECT_TRUE(hub->Send(TGlobalEvents::PAUSE_GAME, Layer::AUDIO_EVT));
    // The same id on the kernel layer is key 1000, which has no list, so Send returns false.
    EXPECT_FALSE(hub->Send(TGlobalEvents::PAUSE_GAME, Layer::KERNEL_EVT));
    EXPECT_EQ(focus.keys, std::vector<int32_t>{1003});
    EXPECT_TRUE(background.keys.empty());
    // AUDIO_EVT is 2 and PAUSE_GAME is 1000, so the key is 2 * 65536 + 1000 = 132072. KERNEL_EVT
    // is 0, which is why the focus id arrives unchanged as 1003.
    EXPECT_EQ(audio.keys, std::vector<int32_t>{132072});
}

TEST_F(HubTest, TheSameListenerTwiceIsRefusedButAnotherObjectOrMethodIsNot) {
    Listener a, b;
    engine::LogCapture log;
    EXPECT_TRUE(hub->Subscribe(TGlobalEvents::LIVE_GAME, a.fn(), Layer::UI_EVT));
    EXPECT_FALSE(hub->Subscribe(TGlobalEvents::LIVE_GAME, a.fn(), Layer::UI_EVT));
    EXPECT_TRUE(log.contains("Already Register Same Event:LIVE_GAME"));
    EXPECT_TRUE(hub->Subscribe(TGlobalEvents::LIVE_GAME, b.fn(), Layer::UI_EVT));
    EXPECT_TRUE(hub->Subscribe(TGlobalEvents::LIVE_GAME, OnEvent(&a, &Listener::other), Layer::UI_EVT));
    hub->Send(TGlobalEvents::LIVE_GAME, Layer::UI_EVT);
    // UI_EVT is 1 and LIVE_GAME is 1001, giving 65536 + 1001 = 66537. The refused duplicate adds
    // no second positive entry, and the two methods run in the order they were subscribed.
    EXPECT_EQ(a.keys, (std::vector<int32_t>{66537, -66537}));
    EXPECT_EQ(b.keys, std::vector<int32_t>{66537});
}

TEST_F(HubTest, AListenerMayRemoveItselfOrAppendAnotherDuringTheWalk) {
    Listener first, second, late;
    // Shrinks the list at the position being walked and then extends it. The walk must neither
    // skip second, which moves up into the freed place, nor call it twice.
    first.during = [&] {
        hub->Unsubscribe(TGlobalEvents::PAUSE_GAME, first.fn(), Layer::GAMEPLAY_EVT);
        hub->Subscribe(TGlobalEvents::PAUSE_GAME, late.fn(), Layer::GAMEPLAY_EVT);
    };
    hub->Subscribe(TGlobalEvents::PAUSE_GAME, first.fn(), Layer::GAMEPLAY_EVT);
    hub->Subscribe(TGlobalEvents::PAUSE_GAME, second.fn(), Layer::GAMEPLAY_EVT);
    EXPECT_TRUE(hub->Send(TGlobalEvents::PAUSE_GAME, Layer::GAMEPLAY_EVT));
    EXPECT_EQ(first.keys.size(), 1u);
    EXPECT_EQ(second.keys.size(), 1u);
    EXPECT_EQ(late.keys.size(), 1u);  // appended behind the walk: called in it
    hub->Send(TGlobalEvents::PAUSE_GAME, Layer::GAMEPLAY_EVT);
    // Still 1 after the second send, since first removed itself during the first one.
    EXPECT_EQ(first.keys.size(), 1u);
    hub->Unsubscribe(TGlobalEvents::PAUSE_GAME, second.fn(), Layer::GAMEPLAY_EVT);
    hub->Unsubscribe(TGlobalEvents::PAUSE_GAME, late.fn(), Layer::GAMEPLAY_EVT);
    EXPECT_TRUE(hub->Send(TGlobalEvents::PAUSE_GAME, Layer::GAMEPLAY_EVT));  // the list stays, empty
}

TEST_F(HubTest, IdsAbove65536AreRefusedAnd65536IsTheNextLayersZero) {
    Listener a, b;
    engine::LogCapture log;
    // The limit itself is accepted and anything above it is refused. An id of 65536 on layer 0
    // gives the same key as id 0 on layer 1, so the send below reaches this listener.
    EXPECT_FALSE(hub->Subscribe(65537, a.fn(), Layer::KERNEL_EVT));
    EXPECT_TRUE(log.contains("键值超出TEventLayer的极限范围:65537"));
    EXPECT_TRUE(hub->Subscribe(65536, a.fn(), Layer::KERNEL_EVT));
    hub->Send(0, Layer::UI_EVT);
    EXPECT_EQ(a.keys, std::vector<int32_t>{65536});
}

TEST_F(HubTest, CleanUpRemovesTheLayersListsAndTheOneKeyAbove) {
    Listener a;
    hub->Subscribe(1, a.fn(), Layer::UI_EVT);
    hub->Subscribe(500, a.fn(), Layer::UI_EVT);
    hub->Subscribe(0, a.fn(), Layer::AUDIO_EVT);  // = 65536 on UI_EVT
    hub->Subscribe(1, a.fn(), Layer::AUDIO_EVT);
    hub->Subscribe(7, a.fn(), Layer::KERNEL_EVT);
    // Clears keys 65536 to 131072 with both ends included. The upper end is id 0 of the audio
    // layer, so that list goes too, while audio id 1 at 131073 stays.
    hub->CleanUp(Layer::UI_EVT);
    EXPECT_FALSE(hub->hasList(65537));
    EXPECT_FALSE(hub->hasList(66036));
    EXPECT_FALSE(hub->hasList(131072));
    EXPECT_TRUE(hub->hasList(131073));
    EXPECT_TRUE(hub->hasList(7));
    hub->CleanUpAll();
    EXPECT_FALSE(hub->Send(7, Layer::KERNEL_EVT));
}

TEST_F(HubTest, DisposeMakesANewHubAndHoldersKeepTheOld) {
    // Holding the old hub keeps its memory in use, so the new one cannot get the same address and
    // the comparison of pointers is meaningful.
    auto old = GameEventMgr::Instance();
    GameEventMgr::Dispose();
    auto fresh = GameEventMgr::Instance();
    EXPECT_NE(old, fresh);
    EXPECT_EQ(fresh, GameEventMgr::Instance());
}

// ---- component singletons and the application state --------------------------------

struct AppStateTest : HubTest {
    // Members of this fixture are destroyed before the HubTest destructor runs, so components in
    // the world go away before the shared hub is dropped.
    testing_support::TestWorld tw{"appstate"};
    engine::World& w = tw.world;
};

TEST_F(AppStateTest, AComponentSingletonIsAdoptedOrMadeOnItsOwnPersistentObject) {
    engine::GameObject* scene = w.createObject("scene");
    auto* placed = scene->addComponent<CVAppState>();
    // Instance looks for a component already in the world and makes an object of its own only when
    // there is none, so no singleton object exists yet.
    EXPECT_EQ(CVAppState::Instance(w), placed);
    EXPECT_EQ(w.find("[Singleton]CVAppState"), nullptr);
    w.destroy(scene);
    CVAppState* made = CVAppState::Instance(w);  // the destroyed one reads as missing at once
    EXPECT_NE(made, placed);
    EXPECT_EQ(made->gameObject().name, "[Singleton]CVAppState");
    EXPECT_TRUE(made->gameObject().dontDestroyOnLoad);
    EXPECT_EQ(CVAppState::Instance(w), made);
}

TEST_F(AppStateTest, PauseAndFocusSendTheTwoEventsAndRunTheBoundActions) {
    CVAppState* state = CVAppState::Instance(w);
    std::vector<std::string> ran;
    state->BindEvent_OnGameInBackgroud([&] { ran.push_back("bg"); }, "x");
    state->BindEvent_OnGameIsFocused([&] { ran.push_back("old"); }, "y");
    // Binding again under the same tag replaces the action, so "old" must never show up in the
    // list.
    state->BindEvent_OnGameIsFocused([&] { ran.push_back("front"); }, "y");  // replaced
    engine::LogCapture log;
    state->onApplicationFocus(true);  // not paused: nothing
    EXPECT_TRUE(ran.empty());
    w.setApplicationPaused(true);
    EXPECT_EQ(ran, std::vector<std::string>{"bg"});
    EXPECT_TRUE(log.contains("[CVAppState]应用切入到了后台"));
    w.setApplicationPaused(false);
    EXPECT_EQ(ran, (std::vector<std::string>{"bg", "front"}));
    EXPECT_TRUE(log.contains("[CVAppState]应用回到了前台"));
    state->UnBindEvent("y");
    w.setApplicationPaused(true);
    w.setApplicationPaused(false);
    // Removing tag y leaves x bound. The last pause and resume therefore add one entry to the two
    // already there.
    EXPECT_EQ(ran.size(), 3u);
}

TEST_F(AppStateTest, DestroyingTheStateUnsubscribesIt) {
    CVAppState* state = CVAppState::Instance(w);
    int ran = 0;
    state->BindEvent_OnGameInBackgroud([&] { ++ran; }, "x");
    w.destroy(&state->gameObject());
    w.frame(1.0 / 60);
    // If the destroyed state were still subscribed, this pause would run its action and raise the
    // counter.
    w.setApplicationPaused(true);
    EXPECT_EQ(ran, 0);
}

TEST_F(AppStateTest, PauseFreezesTheClockAndResumeRestoresItsScale) {
    // A scale other than 1 shows that resuming restores the saved value and does not simply reset
    // the clock.
    w.time().timeScale = 0.5;
    CorvanesSystem::SetGamePauseActive(w, true);
    EXPECT_TRUE(CorvanesSystem::IsGamePause(w));
    EXPECT_EQ(w.time().timeScale, 0);
    CorvanesSystem::SetGamePauseActive(w, true);  // a second pause keeps the first saved scale
    // One resume ends both pauses, as they are not counted. Had the second pause saved the scale
    // again, it would have stored 0 and the clock would stay frozen here.
    CorvanesSystem::SetGamePauseActive(w, false);
    EXPECT_FALSE(CorvanesSystem::IsGamePause(w));
    EXPECT_EQ(w.time().timeScale, 0.5);
}

TEST_F(AppStateTest, SoundPauseSilencesItsSourcesAndResumesAtPitchOne) {
    engine::GameObject* o = w.createObject("sounds");
    auto* a = o->addComponent<engine::AudioSource>();
    auto* b = o->addComponent<engine::AudioSource>();
    a->setPitch(1.5f);
    auto* pause = o->addComponent<SoundPauseComponents>();
    // The component silences the sources listed here, so both have to be entered by hand.
    pause->CAudiosources = {engine::Ref<engine::AudioSource>(a), engine::Ref<engine::AudioSource>(b)};
    engine::LogCapture log;
    CorvanesSystem::SetGamePauseActive(w, true);
    EXPECT_EQ(a->pitch(), 0);
    EXPECT_EQ(b->pitch(), 0);
    CorvanesSystem::SetGamePauseActive(w, false);
    // The source was at 1.5 before the pause and comes back at 1: unlike the clock's scale, the
    // old pitch is not kept.
    EXPECT_EQ(a->pitch(), 1);
    EXPECT_TRUE(log.contains("SoundPauseEvents::SEND_GAME_PAUSE"));
    EXPECT_TRUE(log.contains("SoundPauseEvents::SEND_GAME_LIVE"));
}

}  // namespace
