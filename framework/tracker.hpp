/*
 * Declares an analytics plugin interface, its implementation and the per-world manager that owns
 * the choice of plugin. Callers go through the manager, whose GetPlugin creates the plugin on
 * demand, so no separate Init call is needed first. The base class supplies harmless defaults, and
 * an implementation overrides what it supports.
 */
#pragma once
// The analytics manager and its plugin.
#include <memory>
#include <optional>
#include <string>

#include "framework/singleton.hpp"
#include "framework/utils.hpp"

namespace com::ombrik::corvanes {

enum class ADAnalyticsType : int { BANNER = 0, INST = 1, VIDEO = 2 };

class CorvanesTrackerTemplate : public engine::Component {
public:
    virtual void Init() {}
    virtual std::optional<std::string> GetChannelID() { return std::string("danfor8"); }
    virtual void RecordUser() {}
    virtual void RecordServer(const std::optional<std::string>&) {}
    virtual void OnRecordAdEvent(ADAnalyticsType, bool) {}
    virtual void OnRecordEvent(const std::string&, const std::string&, int) {}
};

namespace plugin {

class CorvanesTrackerTX : public CorvanesTrackerTemplate {
public:
    // Guards InitAndroid, which both the manager and start() reach; it is set only once the
    // platform checks have passed.
    bool m_bInitialized = false;
    // Null until InitAndroid has run on an Android device.
    std::unique_ptr<QTXConfig> mConfig;
    // Stays "0" until RecordUser replaces it.
    std::string userId = "0";

    void Init() override { InitAndroid(); }
    void InitAndroid();
    std::optional<std::string> GetChannelID() override;
    void RecordUser() override;
    void RecordServer(const std::optional<std::string>&) override {}
    void OnRecordAdEvent(ADAnalyticsType adType, bool isSuccess) override;
    void OnRecordEvent(const std::string& eventType, const std::string& eventName, int value) override;
    void start() override { Init(); }
};

}  // namespace plugin

class CorvanesTrackerMgr : public SingletonMono<CorvanesTrackerMgr> {
public:
    static constexpr const char* kClassName = "CorvanesTrackerMgr";
    engine::Ref<CorvanesTrackerTemplate> templ;  // the plugin
    // Marks that Init has been entered, not that it has finished; GetPlugin relies on this to call
    // Init safely.
    bool isInit = false;

    void Init();
    CorvanesTrackerTemplate* GetPlugin();
    // "danfor8" when no configuration was loaded; absent when it lacks the channel.
    std::optional<std::string> GetChannelID() { return GetPlugin()->GetChannelID(); }
    // For callers that need plain text: an absent channel becomes an empty string.
    std::string channelText() { return GetChannelID().value_or(""); }
};

}  // namespace com::ombrik::corvanes
