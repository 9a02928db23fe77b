/*
 * Carries banner, interstitial and reward ads from the game's call down to the Java ad bridge.
 * GameAdManager asks CorvanesAdMgr for a plugin per ad kind, and gets the desktop stub or the
 * Android plugin depending on platform and configuration. The Android plugin forwards to one
 * CVADSDK component, which calls the bridge and later receives results as messages that run the
 * stored success or failure action. GameAdManager::Init has to run before RequestAds and
 * ShowInterstitial, which otherwise return early. Configuration, fetched counters and the
 * component reference live in state held by the world's framework context.
 */
#include "framework/ads.hpp"

#include <fstream>
#include <sstream>

#include "engine/log.hpp"
#include "engine/world.hpp"
#include "framework/danfor_adc.hpp"
#include "framework/events.hpp"
#include "framework/utils.hpp"
#include "framework/xplayerprefs.hpp"

namespace com::ombrik::corvanes {

namespace {

// The extension is added here, so "AndroidConfig/CVADLocalData" reads
// framework/AndroidConfig/CVADLocalData.json under the data directory. Only a file that cannot be
// opened gives nullopt; an empty file gives an empty string.
std::optional<std::string> readResource(engine::World& world, const std::string& path) {
    std::ifstream in(world.dataDirectory() / "framework" / (path + ".json"), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

namespace plugin {

// ---- the configuration record -------------------------------------------------------

std::optional<ScriptableCVADConfig> ScriptableCVADConfig::load(engine::World& world) {
    auto text = readResource(world, "CVAdConfigData");
    if (!text) return std::nullopt;
    ScriptableCVADConfig c;
    try {
        const ojson j = FrameworkUtils::JsonDeserialize(*text);
        if (!j.is_object()) throw std::runtime_error("expected an object");
        // A missing or null field keeps its default, while a value that is not a JSON integer,
        // such as 1.0 or "1", throws. With only "AndroidInstPlatform": 0 in the file,
        // interstitials get 0 while the Android banner and video fields stay at 1.
        auto field = [&](const char* name, int& out) {
            auto it = j.find(name);
            if (it == j.end() || it->is_null()) return;
            if (!it->is_number_integer()) throw std::runtime_error(std::string("\"") + name + "\" is not a whole number");
            out = it->get<int>();
        };
        field("AndroidBannerPlatform", c.AndroidBannerPlatform);
        field("IOSBannerPlatform", c.IOSBannerPlatform);
        field("AndroidInstPlatform", c.AndroidInstPlatform);
        field("IOSInstPlatform", c.IOSInstPlatform);
        field("AndroidVideoPlatform", c.AndroidVideoPlatform);
        field("IOSVideoAdPlatform", c.IOSVideoAdPlatform);
    } catch (const std::exception& e) {
        // One bad field discards the whole record, so callers of GetConfig see no configuration
        // rather than a half-read one.
        engine::logError("[ScriptableCVADConfig] CVAdConfigData: ", e.what());
        return std::nullopt;
    }
    return c;
}

void ScriptableCVADConfig::LoadConfigureJson(engine::World& world) {
    auto text = readResource(world, "AndroidConfig/CVADLocalData");
    // The id file is optional: without it the list stays as it was and nothing is logged.
    if (!text) return;
    try {
        const ojson j = FrameworkUtils::JsonDeserialize(*text);
        if (!j.is_object()) throw std::runtime_error("CVADLocalData is not a JSON object");
        // Built aside and moved in only after the last entry has passed, so a bad entry leaves
        // AdConfigureIDs untouched.
        std::vector<std::pair<std::string, std::string>> ids;
        for (const auto& [k, v] : j.items()) {
            if (!v.is_string()) throw std::runtime_error("CVADLocalData: \"" + k + "\" is not text");
            ids.emplace_back(k, v.get<std::string>());
        }
        AdConfigureIDs = std::move(ids);
    } catch (const std::exception& e) {
        engine::logError(e.what());
    }
}

// Walks the list in stored order and ignores ASCII case, so if two keys differ only in case the
// earlier one wins.
std::optional<std::string> ScriptableCVADConfig::GetAdConfigureID(const std::string& key) const {
    for (const auto& [k, v] : AdConfigureIDs)
        if (asciiEqualIgnoreCase(k, key)) return v;
    return std::nullopt;
}

// ---- the Android plugin ----------------------------------------------------------------

void CorvanesCVADSDKAndroid::Init() {
    // CorvanesAdMgr::Init calls this once per ad kind, and the kinds may share this one component,
    // so the guard keeps the bridge's initialize from being repeated.
    if (m_bInitialized) return;
    m_bInitialized = true;
    CVADSDK::Instance(world())->Initialize();
}

// Width and height are ignored; only the gravity reaches the bridge, and whatever is not TOP is
// sent as BOTTOM.
void CorvanesCVADSDKAndroid::SetBannerLayout(CorvanesAdBannerGravity g, int, int) {
    CVADSDK::Instance(world())->SetBannerLayoutGravity(g == CorvanesAdBannerGravity::TOP ? CVADSDK::CVADBannerGravity::TOP
                                                                                          : CVADSDK::CVADBannerGravity::BOTTOM);
}
void CorvanesCVADSDKAndroid::ShowBanner() { CVADSDK::Instance(world())->ShowBannerAd(); }
void CorvanesCVADSDKAndroid::HideBanner() { CVADSDK::Instance(world())->HideBannerAd(); }
void CorvanesCVADSDKAndroid::ShowInterstitial(Action s, Action f) {
    CVADSDK::Instance(world())->ShowInterstitialAd(std::move(s), std::move(f));
}
void CorvanesCVADSDKAndroid::ShowRewardAd(Action s, Action f) {
    CVADSDK::Instance(world())->ShowVideoAd(std::move(s), std::move(f));
}
void CorvanesCVADSDKAndroid::SEND_GAME_PAUSE() { CorvanesSystem::SetGamePauseActive(world(), true); }
void CorvanesCVADSDKAndroid::SEND_GAME_LIVE() { CorvanesSystem::SetGamePauseActive(world(), false); }

const engine::MessageTable* CorvanesCVADSDKAndroid::messages() const {
    // Maps message names to methods. The table is static, so it is built on first use and shared
    // by all instances; the returned pointer stays valid after the call.
    static const engine::MessageTable table{{"SEND_GAME_PAUSE", &CorvanesCVADSDKAndroid::SEND_GAME_PAUSE},
                                            {"SEND_GAME_LIVE", &CorvanesCVADSDKAndroid::SEND_GAME_LIVE}};
    return &table;
}

// ---- the desktop stub -----------------------------------------------------------------

void CorvanesAdPCStub::Init() { engine::logWarning("[CorvanesAdPCStub::Init] Init CorvanesAdPCStub"); }
// Success runs before this call returns, so a caller must have its own state ready before asking
// for a show.
void CorvanesAdPCStub::ShowRewardAd(Action s, Action) {
    if (s) s();
}
void CorvanesAdPCStub::ShowInterstitial(Action s, Action) {
    if (s) s();
}

// ---- the bridge component ----------------------------------------------------------------

CVADSDK* CVADSDK::Instance(engine::World& world) {
    State& st = framework::context(world).classState<State>();
    if (CVADSDK* held = st.s_instance.get()) return held;
    engine::GameObject* o = world.createObject("CVADKestroMgr");
    CVADSDK* made = o->addComponent<CVADSDK>();
    if (!st.s_instance) st.s_instance = engine::Ref<CVADSDK>(made);
    return made;
}

void CVADSDK::awake() {
    State& st = framework::context(world()).classState<State>();
    // A second component gives way to the registered one, and its whole game object is destroyed,
    // including anything else attached to it. Returning here also keeps the duplicate from being
    // marked initialized.
    if (st.s_instance && st.s_instance.get() != this) {
        world().destroy(&gameObject());
        return;
    }
    st.s_instance = engine::Ref<CVADSDK>(this);
    // The flag goes on the root of the hierarchy, because this component's object may have a
    // parent.
    gameObject().root()->dontDestroyOnLoad = true;
    m_bInitialized = true;
}

void CVADSDK::onEnable() {
    State& st = framework::context(world()).classState<State>();
    // Fills an empty reference only, so enabling a duplicate cannot displace the registered
    // component.
    if (!st.s_instance) st.s_instance = engine::Ref<CVADSDK>(this);
}

void CVADSDK::onDestroy() {
    State& st = framework::context(world()).classState<State>();
    // The identity test matters when a duplicate is destroyed: without it, its removal would clear
    // the reference to the component still in use.
    if (st.s_instance.get() == this) st.s_instance = {};
}

// Makes one bridge call in three steps: construct the Java class, fetch its instance, then call
// the method on that instance with no argument or one integer. A failed step throws
// std::runtime_error naming the step, so the callers that show, hide or initialize must expect an
// exception.
void CVADSDK::bridge(const char* method, std::optional<int> argument) {
    auto& b = framework::context(world()).bridge();
    auto check = [](const framework::JavaResult& r, const std::string& what) {
        if (!r.ok) throw std::runtime_error("[CVADSDK] " + what + ": " + r.error);
    };
    // The new object is checked for failure but not kept; the method call goes to what GetInstance
    // returns.
    check(b.newObject(MGR_CLASS_NAME, {}), MGR_CLASS_NAME);
    framework::JavaResult inst = b.callStatic(MGR_CLASS_NAME, "GetInstance", {});
    check(inst, "GetInstance");
    const auto* target = std::get_if<framework::JavaObject>(&inst.value);
    if (!target) throw std::runtime_error("[CVADSDK] GetInstance gave no object");
    std::vector<framework::JavaValue> args;
    if (argument) args.emplace_back(*argument);
    check(b.call(*target, method, args), method);
}

void CVADSDK::ShowInterstitialAd(Action s, Action f) {
    // Both actions are stored before the bridge is called, so a result arriving during the call
    // already finds them.
    successAction = std::move(s);
    failAction = std::move(f);
    bridge("showInterstitialAd");
}

void CVADSDK::ShowInterstitialAdWithTimeInterval(Action s, Action f) {
    successAction = std::move(s);
    failAction = std::move(f);
    bridge("showInterstitialAdWithTimeInterval");
}

void CVADSDK::ShowVideoAd(Action s, Action f) {
    // Videos and interstitials use the same two slots, so only one show can be waiting for its
    // result; starting another replaces the earlier pair.
    successAction = std::move(s);
    failAction = std::move(f);
    bridge("showVideoAd");
}

// The stored pair answers one show: whichever result comes first runs, then both go.
void CVADSDK::onShowFailedCallback(std::string) {
    engine::logInfo("onShowFailedCallback");
    if (!failAction) {
        engine::logInfo("onShowFailedCallback - failAction is null");
        return;
    }
    // The action is moved to a local and both slots are cleared before it runs. It may therefore
    // start a new show, whose freshly stored pair would be wiped if the clearing came afterwards.
    Action run = std::move(failAction);
    successAction = nullptr;
    failAction = nullptr;
    run();
}

void CVADSDK::onADCompleteCallback(std::string) { engine::logInfo("onADCompleteCallback"); }
void CVADSDK::onADClickCallback(std::string) { engine::logInfo("onADClickCallback"); }

// Closing the ad is what counts as success here, as onADCompleteCallback only logs. A second close
// finds the slot empty and does nothing, so one show cannot report success twice.
void CVADSDK::onADCloseCallback(std::string) {
    engine::logInfo("onADCloseCallback");
    if (!successAction) return;
    Action run = std::move(successAction);
    successAction = nullptr;
    failAction = nullptr;
    run();
}

void CVADSDK::onBannerShowCallback(std::string s) {
    if (bannerListener) bannerListener->onBannerShow(s);
}
void CVADSDK::onBannerCloseCallback(std::string s) {
    if (bannerListener) bannerListener->onBannerClose(s);
}
void CVADSDK::onBannerErrorCallback(std::string s) {
    if (bannerListener) bannerListener->onBannerError(s);
}

const engine::MessageTable* CVADSDK::messages() const {
    static const engine::MessageTable table{
        {"onShowSuccessCallback", &CVADSDK::onShowSuccessCallback},
        {"onShowFailedCallback", &CVADSDK::onShowFailedCallback},
        {"onADCompleteCallback", &CVADSDK::onADCompleteCallback},
        {"onADClickCallback", &CVADSDK::onADClickCallback},
        {"onADCloseCallback", &CVADSDK::onADCloseCallback},
        {"onBannerLoadedCallback", &CVADSDK::onBannerLoadedCallback},
        {"onBannerShowCallback", &CVADSDK::onBannerShowCallback},
        {"onBannerCloseCallback", &CVADSDK::onBannerCloseCallback},
        {"onBannerErrorCallback", &CVADSDK::onBannerErrorCallback},
    };
    return &table;
}

}  // namespace plugin

// ---- the manager ------------------------------------------------------------------------

void CorvanesAdMgr::Init() {
    if (isInit) return;
    isInit = true;
    gameObject().name = "CorvanesAdMgr";
    // Plugins are picked only where no live reference exists yet. Where several kinds resolve to
    // the same component, its Init is called again for each of them.
    if (!bannerAdTemplateTemplate) GetBannerPlugin();
    bannerAdTemplateTemplate->Init();
    if (!instAdTemplateTemplate) GetInstPlugin();
    instAdTemplateTemplate->Init();
    if (!rewardAdTemplate) GetRewardPlugin();
    rewardAdTemplate->Init();
    engine::logInfo("[CorvanesAdMgr]ENABLE_AD_TEST is disabled, if you wanner show ad TEST,add ENABLE_AD_TEST to Kestro build options");
    engine::logInfo("[CorvanesAdMgr]ENABLE_AD_LOG is disabled, if you wanner show ad log,add ENABLE_AD_LOG to Kestro build options");
}

// Loads the record on the first call and answers later calls from the stored result. The returned
// pointer refers into that state, so callers must not delete it, and null means there is no usable
// record.
const plugin::ScriptableCVADConfig* CorvanesAdMgr::GetConfig(engine::World& world) {
    State& st = framework::context(world).classState<State>();
    if (!st.configLoaded) {
        // Set before loading, so a failed load is remembered as well and the file is not read and
        // logged again on later calls.
        st.configLoaded = true;
        st.mScriptableCVADConfig = plugin::ScriptableCVADConfig::load(world);
        if (st.mScriptableCVADConfig) st.mScriptableCVADConfig->LoadConfigureJson(world);
    }
    return st.mScriptableCVADConfig ? &*st.mScriptableCVADConfig : nullptr;
}

// Picks the component for one ad kind. The platform test comes first, so the editor and the
// desktop use the stub whatever the configuration says. Elsewhere 1 selects the Android plugin,
// while 0, 2 or a missing record gives the stub.
CorvanesAdTemplate* CorvanesAdMgr::choose(int androidPlatform) {
    auto& ctx = framework::context(world());
    // The desktop is the editor's platform for the ad layer.
    if (ctx.isEditor() || ctx.mode() == framework::PlatformMode::Desktop)
        return GetAdComponent<plugin::CorvanesAdPCStub>(gameObject());
    if (!GetConfig(world())) {
        engine::logWarning("Ad config ScriptableCVADConfig not found");
        return GetAdComponent<plugin::CorvanesAdPCStub>(gameObject());
    }
    if (androidPlatform == static_cast<int>(plugin::E_AndroidAdPlatform::CVADSDK))
        return GetAdComponent<plugin::CorvanesCVADSDKAndroid>(gameObject());
    return GetAdComponent<plugin::CorvanesAdPCStub>(gameObject());
}

// Chooses afresh on each call and updates the stored reference, instead of returning the stored
// one. Repeated calls stay cheap because GetAdComponent reuses a component already on the object.
// Without a record the 0 passed on leads to the stub.
CorvanesAdTemplate* CorvanesAdMgr::GetBannerPlugin() {
    const auto* c = GetConfig(world());
    CorvanesAdTemplate* p = choose(c ? c->AndroidBannerPlatform : 0);
    bannerAdTemplateTemplate = engine::Ref<CorvanesAdTemplate>(p);
    return p;
}

CorvanesAdTemplate* CorvanesAdMgr::GetInstPlugin() {
    const auto* c = GetConfig(world());
    CorvanesAdTemplate* p = choose(c ? c->AndroidInstPlatform : 0);
    instAdTemplateTemplate = engine::Ref<CorvanesAdTemplate>(p);
    return p;
}

CorvanesAdTemplate* CorvanesAdMgr::GetRewardPlugin() {
    const auto* c = GetConfig(world());
    CorvanesAdTemplate* p = choose(c ? c->AndroidVideoPlatform : 0);
    rewardAdTemplate = engine::Ref<CorvanesAdTemplate>(p);
    return p;
}

}  // namespace com::ombrik::corvanes

// ---- the facade ---------------------------------------------------------------------------

using namespace com::ombrik::corvanes;

void GameAdManager::Init() {
    engine::logInfo("GameAdManager init");
    // Must be set before RequestAds below, which refuses to run without it.
    isInit = true;
    CorvanesAdMgr::Instance(world())->Init();
    RequestAds();
}

void GameAdManager::RequestAds() {
    if (!isInit) {
        engine::logError("GameAdManager is not init, return");
        return;
    }
    FetchAdConfig();
    engine::logInfo("GameAdManager RequestAds");
    CorvanesAdMgr* mgr = CorvanesAdMgr::Instance(world());
    // The layout is the request here that reaches the bridge on Android; the Request calls that
    // follow land in the empty base versions for both plugins.
    mgr->GetBannerPlugin()->SetBannerLayout(CorvanesAdBannerGravity::BOTTOM, 320, 50);
    mgr->GetBannerPlugin()->RequestBanner();
    mgr->GetInstPlugin()->RequestInterstitial();
    mgr->GetRewardPlugin()->RequestReward();
}

// Asks for the remote ad settings and applies them in the callback. The channel is captured by
// value because the local may be gone by then, and the world is captured by reference, so it must
// outlive the request.
void GameAdManager::FetchAdConfig() {
    engine::World& w = world();
    const std::string channel = CorvanesTrackerMgr::Instance(w)->channelText();
    DanforAdAdc::FetchDanforAdcInfo(
        w, GameConsts::BUNDLE_ID, channel,
        [&w, channel](const WebAdInfo& info) {
            State& st = framework::context(w).classState<State>();
            const int rate = parseIntText(info.cfg_show_rate);
            const int interval = parseIntText(info.inst_interval);
            // Only positive numbers are taken, each independently of the other. A rate of "3" with
            // an interval of "0" sets the counter to 3 and leaves the interval alone.
            if (rate > 0) {
                engine::logInfo("[FetchAdConfig] fetch adc info, inst count :", rate, ", inst interval :", interval,
                                ", bundleID:", GameConsts::BUNDLE_ID, ", channelID:", channel);
                st.mDefaultInstCounter = rate;
            }
            if (interval > 0) {
                // The preference is what CheckInterstitialTime reads, while the state field serves
                // InstInterval, so both are written together.
                XPlayerPrefs::SetInt(w, "inst_interval", interval);
                st.inst_interval = interval;
            }
        },
        [](const std::string& err) { engine::logError("[FetchAdConfig] ERROR ", err); });
}

bool GameAdManager::getRewardOK() { return CorvanesAdMgr::Instance(world())->GetRewardPlugin()->IsVideoAdAvaliable(); }

// Either action may be empty. When the plugin is ready, exactly what it reports decides which
// action runs; when it is not, the player sees an alert and the failure action runs before this
// returns.
void GameAdManager::ShowVideo(Action tempSuccessAction, Action failAction) {
    engine::logInfo("Show video ad");
    CorvanesAdTemplate* reward = CorvanesAdMgr::Instance(world())->GetRewardPlugin();
    if (reward->IsVideoAdAvaliable()) {
        // The callbacks hold the world and copies of the actions instead of this manager, so they
        // do not depend on it still existing when the ad closes.
        engine::World* w = &world();
        reward->ShowRewardAd(
            [w, tempSuccessAction] {
                CorvanesTrackerMgr::Instance(*w)->GetPlugin()->OnRecordAdEvent(ADAnalyticsType::VIDEO, true);
                if (tempSuccessAction) tempSuccessAction();
            },
            [failAction] {
                if (failAction) failAction();
            });
        return;
    }
    CVCoreUtils::ShowAlertDialog(world(), "网络错误", "暂时无法显示广告，请稍后重试");
    if (failAction) failAction();
}

void GameAdManager::ShowInterstitial() {
    if (!isInit) {
        engine::logInfo("GameAdManager is not init, return");
        return;
    }
    engine::logInfo("Show Interstitial ad");
    engine::World* w = &world();
    // The failure action is an empty lambda, not a null one, because onShowFailedCallback returns
    // early on null and would then leave the stored pair in place.
    CorvanesAdMgr::Instance(world())->GetInstPlugin()->ShowInterstitial(
        [w] { CorvanesTrackerMgr::Instance(*w)->GetPlugin()->OnRecordAdEvent(ADAnalyticsType::INST, true); }, [] {});
}

// Answers whether enough time has passed and, when it has, restarts the wait, so call it only when
// an ad will follow. With an interval of 60, time 60.0 gives false and 60.5 gives true; the next
// true needs a time above 120.5.
bool GameAdManager::CheckInterstitialTime() {
    const int interval = XPlayerPrefs::GetInt(world(), "inst_interval", 60);
    const float now = static_cast<float>(world().time().unscaledTime);
    if (now - mTimeLock > static_cast<float>(interval)) {
        mTimeLock = now;
        return true;
    }
    return false;
}

void GameAdManager::ShowBanner() {
    engine::logInfo("[GameAdManager]Show Banner ad");
    CorvanesAdMgr::Instance(world())->GetBannerPlugin()->ShowBanner();
    // The event is recorded once the plugin call returns, without waiting for a message that the
    // banner appeared.
    CorvanesTrackerMgr::Instance(world())->GetPlugin()->OnRecordAdEvent(ADAnalyticsType::BANNER, true);
}

void GameAdManager::RemoveBanner() {
    engine::logInfo("[GameAdManager]Remove Banner ad");
    CorvanesAdMgr::Instance(world())->GetBannerPlugin()->HideBanner();
}

void GameAdManager::HideBannerForSeconds(int seconds) {
    engine::logInfo("Hide Banner ad");
    startRoutine(hideBannerFor(seconds), "hideBannerFor");
}

// Waits a frame, hides the banner, then shows it again after the given time plus one second, so 5
// means about six seconds. It calls the plugin directly, so the return of the banner is not
// recorded as another BANNER event.
engine::Routine GameAdManager::hideBannerFor(int seconds) {
    co_await engine::nextFrame();
    CorvanesAdMgr::Instance(world())->GetBannerPlugin()->HideBanner();
    co_await engine::seconds(seconds);
    co_await engine::seconds(1);
    CorvanesAdMgr::Instance(world())->GetBannerPlugin()->ShowBanner();
}

// Gives the interstitial count setting, which is 5 until FetchAdConfig receives a positive rate.
int GameAdManager::InstCounter(engine::World& w) { return framework::context(w).classState<State>().mDefaultInstCounter; }
int GameAdManager::InstInterval(engine::World& w) { return framework::context(w).classState<State>().inst_interval; }
