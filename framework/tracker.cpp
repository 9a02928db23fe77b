/*
 * Sets up analytics and forwards events to it. The manager finds or adds its plugin component, and
 * the plugin reads its configuration, opens the session and registers an anonymous account. Set-up
 * can be entered from the manager or from the plugin's own start, so both sides keep a flag that
 * makes repeated calls harmless.
 */
#include "framework/tracker.hpp"

#include "engine/log.hpp"

namespace com::ombrik::corvanes {

void CorvanesTrackerMgr::Init() {
    if (isInit) return;
    // Set before GetPlugin is called, because GetPlugin calls Init again; set any later, the two
    // would recurse without end.
    isInit = true;
    gameObject().name = "CorvanesTrackerMgr";
    if (!templ) {
        CorvanesTrackerTemplate* p = GetPlugin();
        p->Init();
    }
}

CorvanesTrackerTemplate* CorvanesTrackerMgr::GetPlugin() {
    Init();
    // Reuses a plugin already on the object, so repeated calls do not add a second one.
    auto* tx = gameObject().getComponent<plugin::CorvanesTrackerTX>();
    if (!tx) tx = gameObject().addComponent<plugin::CorvanesTrackerTX>();
    templ = engine::Ref<CorvanesTrackerTemplate>(tx);
    return tx;
}

namespace plugin {

void CorvanesTrackerTX::InitAndroid() {
    auto& ctx = framework::context(world());
    // In the editor and off Android nothing is set up, so mConfig stays null and GetChannelID
    // gives its fixed fallback.
    if (m_bInitialized || ctx.isEditor() || !ctx.isAndroid()) return;
    m_bInitialized = true;
    mConfig = std::make_unique<QTXConfig>();
    // A failed read gives empty text, which Load turns into an empty configuration; the session is
    // still started.
    const std::string text = CVCoreUtils::ReadTextFileFromAssets(world(), "TXConf.json");
    mConfig->Config = QTXConfig::Load(text);
    ctx.analytics().startSession(mConfig->Config.AnalyticsAppID, mConfig->Config.AnalyticsChannelID);
    RecordUser();
    RecordServer(mConfig->Config.AnalyticsChannelID);
}

std::optional<std::string> CorvanesTrackerTX::GetChannelID() {
    if (!mConfig) return std::string("danfor8");
    return mConfig->Config.AnalyticsChannelID;
}

void CorvanesTrackerTX::RecordUser() {
    userId = "android" + CVCoreUtils::GetDeviceCRC(world());
    framework::context(world()).analytics().registerAnonymousAccount(userId, "anonymous");
}

void CorvanesTrackerTX::OnRecordAdEvent(ADAnalyticsType adType, bool isSuccess) {
    auto& analytics = framework::context(world()).analytics();
    switch (adType) {
        case ADAnalyticsType::VIDEO:
            // Video counts success and failure under two separate keys, each with the value 1. The
            // other two kinds use one key with 1 or 0.
            analytics.event("adevent", "video", {{isSuccess ? "ad_video_show_success" : "ad_video_show_fail", 1}});
            break;
        case ADAnalyticsType::INST:
            analytics.event("adevent", "inst", {{"ad_inst_show_success", isSuccess ? 1 : 0}});
            break;
        case ADAnalyticsType::BANNER:
            analytics.event("adevent", "banner", {{"ad_banner_show_success", isSuccess ? 1 : 0}});
            break;
    }
}

void CorvanesTrackerTX::OnRecordEvent(const std::string& eventType, const std::string& eventName, int value) {
    // The key joins both names: type "level" and name "start" give "level_start".
    framework::context(world()).analytics().event(eventType, eventName, {{eventType + "_" + eventName, value}});
}

}  // namespace plugin
}  // namespace com::ombrik::corvanes
