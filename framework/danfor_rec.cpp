/*
 * Brings the framework up in a world and counts application starts. The DanforRec that Instance
 * finds survives scene changes and sets up the tracker, the preferences, the rating helper, the
 * application state and the ads in turn; another one destroys itself. A routine then waits, raises
 * the stored start count, opens the panel and may call the rating helper, while focus events come
 * back through CVAppState.
 */
#include "framework/danfor_rec.hpp"

#include "engine/log.hpp"
#include "engine/platform/device.hpp"
#include "framework/ads.hpp"
#include "framework/events.hpp"
#include "framework/tracker.hpp"
#include "framework/webview.hpp"
#include "framework/xplayerprefs.hpp"

using namespace com::ombrik::corvanes;

namespace {
// Turns the 2 second wait into 1.9999, so a clock summed from frame steps that lands a hair under
// 2 still ends it on that frame.
constexpr double kSlack = 1e-4;  // see the boot scene: whole-second waits by fixed frames
}

DanforRec* DanforRec::Instance(engine::World& world) {
    State& st = framework::context(world).classState<State>();
    // The world is searched only while the cached reference is empty; with no DanforRec to be
    // found the result is null and each call logs again.
    if (!st._rec) {
        if (DanforRec* found = world.findObjectOfType<DanforRec>()) st._rec = engine::Ref<DanforRec>(found);
        else engine::logError("DanforRec", "is nothing");
    }
    return st._rec.get();
}

int DanforRec::appStartTimes(engine::World& world) {
    return framework::context(world).classState<State>().app_start_times;
}

void DanforRec::ShowDanforAd(engine::World& world) {
    static const std::function<void()> onClose = [] {};
    auto& ctx = framework::context(world);
    webview::SimpleWebview::ShowWebviewInformation(world, GameConsts::BUNDLE_ID,
                                                   CorvanesTrackerMgr::Instance(world)->channelText(),
                                                   ctx.platformCode(), onClose);
}

void DanforRec::awake() {
    engine::World& w = world();
    // Leaves before any set-up, so a duplicate neither starts the systems twice nor binds a second
    // callback.
    if (Instance(w) != this) {
        w.destroy(&gameObject());
        return;
    }
    gameObject().root()->dontDestroyOnLoad = true;
    CorvanesSystem::InitAllSystem(w);
    XPlayerPrefs::Init(w);
    CorvanesAppRate::Init(w);
    startRoutine(TryRateStars(), "TryRateStars");
    CVAppState* state = CVAppState::Instance(w);
    state->Initialize();
    // The binding is not removed here, so it holds a Ref and tests it at call time instead of
    // capturing this.
    state->BindEvent_OnGameIsFocused(
        [self = engine::Ref<DanforRec>(this)] {
            if (DanforRec* r = self.get()) r->OnGameRefocused();
        },
        "DanforRec->OnGameRefocused");
    GameAdManager::Instance(w)->Init();
}

engine::Routine DanforRec::TryRateStars() {
    const engine::DeviceInfo* device = world().services().device;
    // Offline starts are not counted: the stored number stays as it is and appStartTimes keeps its
    // old value.
    if (!device || !device->networkReachable()) co_return;
    co_await engine::seconds(2 - kSlack);
    engine::World& w = world();
    State& st = framework::context(w).classState<State>();
    st.app_start_times = XPlayerPrefs::GetInt(w, "APPSTART_TIMES", 0) + 1;
    try {
        ShowDanforAd(w);
    } catch (const std::exception& e) {
        // A panel that cannot open must not cost the count.
        engine::logError("[DanforRec] ShowDanforAd: ", e.what());
    }
    // A stored 3 becomes 4 and calls the helper, a stored 7 becomes 8 and does not. The cap below
    // turns 101 back into 100 before saving.
    if (st.app_start_times >= 4 && st.app_start_times <= 7) CorvanesAppRate::ShowRateApp(w);
    if (st.app_start_times > 100) st.app_start_times = 100;
    XPlayerPrefs::SetInt(w, "APPSTART_TIMES", st.app_start_times);
    XPlayerPrefs::Save(w);
    engine::logInfo("app start times", st.app_start_times);
}

void DanforRec::OnGameRefocused() {
    ++count;
    // The first refocus is skipped, the second sets isShownAd, and that flag stops later ones.
    if (count <= 1 || isShownAd || framework::context(world()).isEditor()) return;
    engine::logInfo("OnGameRefocused");
    isShownAd = true;
}

namespace com::ombrik::corvanes {

bool CorvanesAppRate::isPCEditor(engine::World& w) { return framework::context(w).classState<State>().isPCEditor; }

void CorvanesAppRate::Init(engine::World& w) {
    auto& ctx = framework::context(w);
    if (ctx.isAndroid() || ctx.isIPhone()) return;  // the platforms' preparation does nothing
    ctx.classState<State>().isPCEditor = true;
}

void CorvanesAppRate::ShowRateApp(engine::World& w) {
    if (isPCEditor(w)) return;
    if (framework::context(w).isAndroid()) engine::logWarning("Show RateApp");
}

void CorvanesAppRate::AppGoesToBackground(engine::World& w, bool) {
    if (isPCEditor(w) || framework::context(w).isAndroid()) engine::logInfo("AppGoesToBackground");
}

void CorvanesAppRate::onApplicationPause(bool paused) {
    isPause = paused;
    engine::logWarning("OnApplicationPause  ", isPause ? "True" : "False", "  ", isFocus ? "True" : "False");
    if (isPause) isFocus = true;
    else AppGoesToBackground(world(), true);
    isPause = true;
}

void CorvanesAppRate::onApplicationFocus(bool focused) {
    isFocus = focused;
    engine::logWarning("OnApplicationFocus  ", isPause ? "True" : "False", "  ", isFocus ? "True" : "False");
    if (isFocus) {
        AppGoesToBackground(world(), false);
        isPause = false;
        isFocus = false;
    } else if (isPause) {
        isFocus = true;
    }
}

}  // namespace com::ombrik::corvanes
