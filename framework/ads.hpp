/*
 * Declares the layers that ad calls pass through. CorvanesAdTemplate gives each plugin harmless
 * defaults, and a plugin overrides only what it supports. CorvanesAdMgr attaches plugins to its
 * own game object and hands them out as CorvanesAdTemplate pointers, which GameAdManager calls.
 * CVADSDK sits below the Android plugin, with calls going out through bridge and results coming
 * back through its message table. The nested State structs hold what must be reachable from static
 * functions given only a world.
 */
#pragma once
// The ad layer: the game-facing facade, the manager that picks a plugin per ad kind,
// the Android plugin over the ad bridge, the desktop stub and the bridge component.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "framework/singleton.hpp"
#include "framework/tracker.hpp"

namespace com::ombrik::corvanes {

using Action = std::function<void()>;

// CVADSDK::CVADBannerGravity repeats these numbers. The Android plugin translates by name, so keep
// the two enums in step by name as well as by value.
enum class CorvanesAdBannerGravity : int { TOP = 48, BOTTOM = 87 };

class ICorvanesAdBannerListener {
public:
    virtual ~ICorvanesAdBannerListener() = default;
    virtual void OnBannerLoaded(const std::string&) = 0;
    virtual void OnBannerFailed(const std::string&) = 0;
    virtual void OnBannerClosed(const std::string&) = 0;
    virtual void OnBannerClicked(const std::string&) = 0;
};

// ShowInterstitial is not part of this interface; it is added in CorvanesAdTemplate, so code that
// shows interstitials needs that type.
class ICorvanesAdTemplate {
public:
    virtual ~ICorvanesAdTemplate() = default;
    virtual void Init() = 0;
    virtual void SetBannerListener(ICorvanesAdBannerListener* listener) = 0;
    virtual void SetBannerLayout(CorvanesAdBannerGravity gravity, int width, int height) = 0;
    virtual void RequestBanner() = 0;
    virtual void RequestInterstitial() = 0;
    virtual void RequestReward() = 0;
    virtual bool IsVideoAdAvaliable() = 0;
    virtual void ShowRewardAd(Action successCallback, Action failCallback) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

// Base of the plugins, in which each operation does nothing. The default ShowRewardAd runs neither
// action and the default IsVideoAdAvaliable says false, so a plugin offering videos must override
// both.
class CorvanesAdTemplate : public engine::Component, public ICorvanesAdTemplate {
public:
    void SetBannerAvaliable(bool on) { couldShowBanner = on; }
    void SetInterstitialAvaliable(bool on) { couldShowInterstitial = on; }
    bool CouldShowBanner() const { return couldShowBanner; }
    bool CouldShowInterstitial() const { return couldShowInterstitial; }
    void Init() override {}
    void SetBannerListener(ICorvanesAdBannerListener*) override {}
    void SetBannerLayout(CorvanesAdBannerGravity, int, int) override {}
    void RequestBanner() override {}
    void RequestInterstitial() override {}
    void RequestReward() override {}
    bool IsVideoAdAvaliable() override { return false; }
    void ShowRewardAd(Action, Action) override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    virtual void ShowInterstitial(Action, Action) {}

private:
    bool couldShowBanner = true;
    bool couldShowInterstitial = true;
};

namespace plugin {

// CorvanesAdMgr::choose compares the configured number with CVADSDK only; any other value, known
// here or not, leads to the stub.
enum class E_AndroidAdPlatform : int { NONE = 0, CVADSDK = 1 };
enum class E_IOSAdPlatform : int { NONE = 0, IOS_SDK = 2 };

// The ad configuration record ("CVAdConfigData") and its id map.
class ScriptableCVADConfig {
public:
    static constexpr const char* BANNER_SUFFIX = ".banner";
    static constexpr const char* APPID_SUFFIX = ".appid";
    static constexpr const char* APPKEY_SUFFIX = ".appkey";
    static constexpr const char* INST_SUFFIX = ".inst";
    static constexpr const char* VIDEO_SUFFIX = ".video";
    static constexpr const char* VERSION_SUFFIX = ".version";
    static constexpr const char* CHANNEL_SUFFIX = ".channel";
    static constexpr const char* TAG_CVAD = "cvad";
    struct GameADIDItem {
        std::string Key, Value;
    };

    // These initial values are what load leaves in place for absent fields, so changing one
    // changes the behaviour of configurations that omit it. Plugin choice uses the Android fields.
    int AndroidBannerPlatform = 1, IOSBannerPlatform = 2;
    int AndroidInstPlatform = 1, IOSInstPlatform = 2;
    int AndroidVideoPlatform = 1, IOSVideoAdPlatform = 2;
    // Kept as a list, so order is preserved and lookup returns the first key that matches.
    std::vector<std::pair<std::string, std::string>> AdConfigureIDs;

    // The record from our JSON form (the six fields as integers, a missing one at its default).
    static std::optional<ScriptableCVADConfig> load(engine::World& world);
    void LoadConfigureJson(engine::World& world);
    std::optional<std::string> GetAdConfigureID(const std::string& key) const;
};

class CVADSDK;

// Holds no ad state beyond its own flag: shows go to the CVADSDK component of the same world, and
// one instance can serve all three ad kinds.
class CorvanesCVADSDKAndroid : public CorvanesAdTemplate {
public:
    bool m_bInitialized = false;
    void Init() override;
    void SetBannerLayout(CorvanesAdBannerGravity g, int w, int h) override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitial(Action s, Action f) override;
    void ShowRewardAd(Action s, Action f) override;
    // Answers without asking the bridge; a video that cannot be shown is reported afterwards
    // through the failure action.
    bool IsVideoAdAvaliable() override { return true; }
    void SEND_GAME_PAUSE();
    void SEND_GAME_LIVE();
    const engine::MessageTable* messages() const override;
};

// Lets game flow continue without real ads: a show succeeds at once, while banner calls fall
// through to the empty base versions.
class CorvanesAdPCStub : public CorvanesAdTemplate {
public:
    void Init() override;
    void ShowRewardAd(Action s, Action f) override;
    void ShowInterstitial(Action s, Action f) override;
    bool IsVideoAdAvaliable() override { return true; }
};

class ICVADSDKCallback {
public:
    virtual ~ICVADSDKCallback() = default;
    virtual void onShowSuccessCallback(std::string) = 0;
    virtual void onShowFailedCallback(std::string) = 0;
    virtual void onADCompleteCallback(std::string) = 0;
    virtual void onADClickCallback(std::string) = 0;
    virtual void onADCloseCallback(std::string) = 0;
};

class ICVADSDKBannerCallback {
public:
    virtual ~ICVADSDKBannerCallback() = default;
    virtual void onBannerLoaded(const std::string&) = 0;
    virtual void onBannerShow(const std::string&) = 0;
    virtual void onBannerClose(const std::string&) = 0;
    virtual void onBannerError(const std::string&) = 0;
};

// The component that talks to the Java side. At most one is registered per world, found through
// Instance, and it stores the actions of the show in progress.
class CVADSDK : public engine::Component, public ICVADSDKCallback {
public:
    static constexpr const char* MGR_CLASS_NAME = "com.ombrik.corvanes_adsdk.cvadsdkkestrobridge.KestroBridge";
    enum class CVADBannerGravity : int { TOP = 48, BOTTOM = 87 };
    struct State {
        engine::Ref<CVADSDK> s_instance;
    };

    // Set by awake for the registered component; Initialize does not touch it.
    bool m_bInitialized = false;
    // One pair for both interstitials and videos, emptied before the chosen action runs.
    Action successAction, failAction;
    // Not owned. While it is null banner messages are dropped, so a listener must be replaced or
    // set to null here before it is destroyed.
    ICVADSDKBannerCallback* bannerListener = nullptr;

    static CVADSDK* Instance(engine::World& world);
    // Asking has a side effect: Instance creates the component when none is registered.
    static bool Initialized(engine::World& world) { return Instance(world)->m_bInitialized; }

    void Initialize() { bridge("initialize"); }
    void EnableDebugOutput() { bridge("enableDebugOutput"); }
    void ShowInterstitialAd(Action s, Action f);
    void ShowInterstitialAdWithTimeInterval(Action s, Action f);
    void ShowVideoAd(Action s, Action f);
    void ShowTestPanel() { bridge("showTestPanel"); }
    void SetBannerLayoutGravity(CVADBannerGravity g) { bridge("setBannerLayoutGravity", static_cast<int>(g)); }
    void ShowBannerAd() { bridge("showBannerAd"); }
    void HideBannerAd() { bridge("hideBannerAd"); }
    void SetBannerListener(ICVADSDKBannerCallback* l) { bannerListener = l; }

    // Being shown is not yet a result, so the stored pair is left waiting for the close or failure
    // message.
    void onShowSuccessCallback(std::string) override {}
    void onShowFailedCallback(std::string) override;
    void onADCompleteCallback(std::string) override;
    void onADClickCallback(std::string) override;
    void onADCloseCallback(std::string) override;
    void onBannerLoadedCallback(std::string) {}
    void onBannerShowCallback(std::string s);
    void onBannerCloseCallback(std::string s);
    void onBannerErrorCallback(std::string s);

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
    const engine::MessageTable* messages() const override;

private:
    // New wrapper of the bridge class, its GetInstance, then one method; a failure throws.
    void bridge(const char* method, std::optional<int> argument = std::nullopt);
};

}  // namespace plugin

// Decides which plugin serves each ad kind and carries the plugins as components on its own game
// object.
class CorvanesAdMgr : public SingletonMono<CorvanesAdMgr> {
public:
    static constexpr const char* kClassName = "CorvanesAdMgr";
    // configLoaded is separate from the optional so that "tried and failed" can be told from "not
    // tried yet".
    struct State {
        bool configLoaded = false;
        std::optional<plugin::ScriptableCVADConfig> mScriptableCVADConfig;
    };
    // The plugin last chosen for each kind; several of these may refer to the same component.
    engine::Ref<CorvanesAdTemplate> bannerAdTemplateTemplate, instAdTemplateTemplate, rewardAdTemplate;
    bool isInit = false;

    void Init();
    CorvanesAdTemplate* GetBannerPlugin();
    CorvanesAdTemplate* GetInstPlugin();
    CorvanesAdTemplate* GetRewardPlugin();
    static const plugin::ScriptableCVADConfig* GetConfig(engine::World& world);
    template <class T>
    T* GetAdComponent(engine::GameObject& o) {
        // Looking before adding keeps one component per plugin type on the object, which is why
        // repeated plugin requests do not pile up components.
        if (T* c = o.getComponent<T>()) return c;
        return o.addComponent<T>();
    }
    static bool IsModernModels() { return false; }

private:
    CorvanesAdTemplate* choose(int androidPlatform);
};

}  // namespace com::ombrik::corvanes

// The entry point for game code. It adds event recording, timing and the fallback alert around the
// plugins and leaves the choice of plugin to CorvanesAdMgr.
class GameAdManager : public com::ombrik::corvanes::SingletonMono<GameAdManager> {
public:
    static constexpr const char* kClassName = "GameAdManager";
    using Action = com::ombrik::corvanes::Action;
    // Holds defaults that apply until FetchAdConfig brings positive values; it is separate from
    // the component so InstCounter and InstInterval need only a world.
    struct State {
        int inst_count = 0;
        int mDefaultInstCounter = 5;
        int inst_interval = 180;
    };

    bool isInit = false;
    // The unscaled time of the last granted interstitial. Starting at 0 means the first one also
    // has to wait a full interval.
    float mTimeLock = 0;

    void Init();
    void RequestAds();
    void FetchAdConfig();
    bool getRewardOK();
    void ShowVideo(Action tempSuccessAction, Action failAction);
    void ShowInterstitial();
    bool CheckInterstitialTime();
    void ShowBanner();
    void RemoveBanner();
    void HideBannerForSeconds(int seconds);
    static int InstCounter(engine::World& world);
    static int InstInterval(engine::World& world);

private:
    engine::Routine hideBannerFor(int seconds);
};
