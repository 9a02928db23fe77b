// The start-up object, the app-start count and the ad layer, in Android and desktop modes.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "framework/ads.hpp"
#include "framework/danfor_rec.hpp"
#include "framework/events.hpp"
#include "framework/xplayerprefs.hpp"
#include "tests/framework/fakes.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace com::ombrik::corvanes;
using framework_test::FakeHttp;

// The recording bridge writes an object as its class and a running number. The activity is the
// first object handed out, the file the second and the ad bridge the third.
constexpr const char* kAct = "android.app.Activity#1";
const std::string kUtil = "com.ombrik.cvjniutils.cvcoreutils.CVCoreUtils";
const std::string kAd = "com.ombrik.corvanes_adsdk.cvadsdkkestrobridge.KestroBridge";

// Installs the recording bridge, analytics and HTTP fakes but does not create the start-up object.
// A test calls start() itself and can first change the assets, the network or the stored values
// that start-up will read.
struct StartUp : ::testing::Test {
    explicit StartUp(framework::PlatformMode mode = framework::PlatformMode::Android,
                     const char* feedUrl = "http://feed.test") {
        GameEventMgr::Dispose();
        bridge.filesDir = tw.dir;
        // Both values come back in the tests: they open the analytics session, and the channel
        // ends the feed addresses as c=chan-9.
        bridge.assets["TXConf.json"] = R"({"AnalyticsAppID":"key-1","AnalyticsChannelID":"chan-9"})";
        framework::Setup s;
        s.mode = mode;
        s.bridge = &bridge;
        s.analytics = &analytics;
        s.http = &http;
        s.feedUrl = feedUrl;
        framework::install(w, s);
        // The probe reads the member each time it is asked, so a test can switch the network off
        // after the fixture is built.
        tw.platform->device.setReachabilityProbe([this] { return network; });
    }
    ~StartUp() override { GameEventMgr::Dispose(); }
    DanforRec* start() { return w.createObject("rec")->addComponent<DanforRec>(); }
    // Counts 60 frames to the second. Adding 0.5 rounds to the nearest frame; without it a product
    // such as 1.9 * 60 that falls just below 114 would lose one.
    void frames(double seconds) { tw.frames(static_cast<int>(seconds * 60 + 0.5)); }

    testing_support::TestWorld tw{"startup", {}, FARM_DATA_DIR};
    engine::World& w = tw.world;
    framework_test::RecordingBridge bridge;
    framework_test::RecordingAnalytics analytics;
    FakeHttp http;
    bool network = true;
};

TEST_F(StartUp, AndroidStartUpCallsTheBridgeInOrderWithItsExactStrings) {
    start();
    const std::string files = tw.dir.string();
    // The activity is fetched anew for each of its three uses, yet keeps the number 1. The ad
    // bridge likewise is created and asked for twice, and GetInstance hands back object 3 both
    // times.
    const std::vector<std::string> expected = {
        "field " + std::string(framework::kPlayerClass) + ".currentActivity",
        "static " + kUtil + ".readTextFileFromAssets(" + kAct + ", \"TXConf.json\")",
        "field " + std::string(framework::kPlayerClass) + ".currentActivity",
        "static " + kUtil + ".getDeviceCRC(" + kAct + ")",
        "field " + std::string(framework::kPlayerClass) + ".currentActivity",
        "call " + std::string(kAct) + ".getFilesDir()",
        "call java.io.File#2.getCanonicalPath()",
        "new " + kAd + "()",
        "static " + kAd + ".GetInstance()",
        "call " + kAd + "#3.initialize()",
        "new " + kAd + "()",
        "static " + kAd + ".GetInstance()",
        "call " + kAd + "#3.setBannerLayoutGravity(87)",
    };
    EXPECT_EQ(bridge.calls, expected);
    EXPECT_EQ(analytics.calls, (std::vector<std::string>{"session key-1 chan-9", "account androiddev42 anonymous"}));
    ASSERT_EQ(http.urls.size(), 1u);  // the ad configuration; the panel waits two seconds
    EXPECT_EQ(http.urls[0], "http://feed.test/ads/?p=android&b=org.farm.dog&f=json&c=chan-9");
    // A second start-up object destroys itself and runs nothing.
    const size_t before = bridge.calls.size();
    DanforRec* second = start();
    // The same number of calls as before shows that the second object reached no part of the
    // start-up.
    EXPECT_EQ(bridge.calls.size(), before);
    EXPECT_FALSE(engine::Ref<DanforRec>(second));
}

// One start: the count stored before it, the count expected after it and whether the rating is
// asked for.
struct Count {
    int stored;
    int expected;
    bool rate;
};
class AppStartCount : public StartUp, public ::testing::WithParamInterface<Count> {};

TEST_P(AppStartCount, TwoSecondsInCountsOpensThePanelAndRatesOnTheFourthToSeventh) {
    const Count c = GetParam();
    // Has to be stored before the two seconds are over, because the new count is worked out from
    // it then.
    XPlayerPrefs::SetInt(w, "APPSTART_TIMES", c.stored);
    engine::LogCapture log;
    start();
    // Just short of two seconds only the ad configuration has been asked for. The next 0.2 seconds
    // cross the limit.
    frames(1.9);
    EXPECT_EQ(http.urls.size(), 1u);
    frames(0.2);
    EXPECT_EQ(XPlayerPrefs::GetInt(w, "APPSTART_TIMES"), c.expected);
    EXPECT_EQ(log.contains("Show RateApp"), c.rate);
    EXPECT_TRUE(log.contains("app start times" + std::to_string(c.expected)));
    ASSERT_EQ(http.urls.size(), 2u);
    // The panel's request differs from the ad configuration's only by v=2.
    EXPECT_EQ(http.urls[1], "http://feed.test/ads/?p=android&b=org.farm.dog&f=json&v=2&c=chan-9");
    EXPECT_TRUE(std::filesystem::exists(tw.dir / "xplayerprefs.sav"));
}

// The cases sit on both sides of each limit: new counts of 3 and 8 do not rate, 4 and 7 do. A
// stored 100 stays 100, so the count stops there.
INSTANTIATE_TEST_SUITE_P(Starts, AppStartCount,
                         ::testing::Values(Count{2, 3, false}, Count{3, 4, true}, Count{6, 7, true}, Count{7, 8, false},
                                           Count{100, 100, false}));

TEST_F(StartUp, WithoutANetworkNothingIsCountedAndNoPanelOpens) {
    network = false;
    start();
    frames(3);
    EXPECT_FALSE(XPlayerPrefs::HasKey(w, "APPSTART_TIMES"));
    // The one request is the ad configuration, which goes out at start-up whatever the probe says.
    // Only the count and the panel wait for a network.
    EXPECT_EQ(http.urls.size(), 1u);
}

TEST_F(StartUp, AMissingPanelTemplateDoesNotCostTheCount) {
    // Changed before start(), so that opening the panel fails two seconds later while the rest
    // runs as usual.
    tw.world.setDataDirectory(tw.dir);  // no templates there
    engine::LogCapture log;
    start();
    frames(2.1);
    // Nothing was stored, so the first count is 1. The failed panel leaves a log line and does not
    // undo it.
    EXPECT_EQ(XPlayerPrefs::GetInt(w, "APPSTART_TIMES"), 1);
    EXPECT_TRUE(log.contains("[DanforRec] ShowDanforAd")) << log.text();
}

TEST_F(StartUp, TheSecondReturnToTheForegroundIsLoggedOnce) {
    start();
    engine::LogCapture log;
    w.setApplicationPaused(true);
    w.setApplicationPaused(false);
    EXPECT_FALSE(log.contains("OnGameRefocused"));
    w.setApplicationPaused(true);
    w.setApplicationPaused(false);
    EXPECT_TRUE(log.contains("OnGameRefocused"));
    // Without this the line from the second return would still be in the log, and the check after
    // the third would fail.
    log.clear();
    w.setApplicationPaused(true);
    w.setApplicationPaused(false);
    EXPECT_FALSE(log.contains("OnGameRefocused"));
}

TEST_F(StartUp, AnUnreadableAnalyticsFileGivesTheEmptyConfiguration) {
    // Replaced before start(), since start-up reads the file straight away. A parse failure is
    // logged, and the session then opens without key and channel.
    bridge.assets["TXConf.json"] = "{ not json }";
    engine::LogCapture log;
    start();
    EXPECT_TRUE(log.contains("TXConf.json cannot be read"));
    EXPECT_EQ(analytics.calls.front(), "session (none) (none)");
    EXPECT_TRUE(GameAdManager::Instance(w)->isInit);  // the start-up went on
}

// ---- the ad layer on Android -------------------------------------------------------------

TEST_F(StartUp, VideoCallbacksRunTheLastPairOnceWithItsAnalyticsEvent) {
    start();
    GameAdManager* ads = GameAdManager::Instance(w);
    EXPECT_TRUE(ads->getRewardOK());
    std::vector<std::string> ran;
    ads->ShowVideo([&] { ran.push_back("first ok"); }, [&] { ran.push_back("first fail"); });
    // Asked again before the first video was answered: this pair replaces the earlier one, whose
    // functions never run.
    ads->ShowVideo([&] { ran.push_back("ok"); }, [&] { ran.push_back("fail"); });
    EXPECT_EQ(bridge.adCalls().back(), "call " + kAd + "#3.showVideoAd()");
    engine::GameObject* kestro = w.find("CVADKestroMgr");
    ASSERT_NE(kestro, nullptr);
    // Drops the start-up's entries, so the comparison below sees only what the callbacks send.
    analytics.calls.clear();
    // Completion alone runs neither function; the success waits until the video is closed.
    EXPECT_TRUE(w.sendMessage(kestro, "onADCompleteCallback", "x"));
    EXPECT_TRUE(ran.empty());
    w.sendMessage(kestro, "onADCloseCallback", "x");
    w.sendMessage(kestro, "onADCloseCallback", "x");  // once only
    // The pair was used up by the first close, so a late failure finds nothing to run, and "fail"
    // stays out of the list.
    w.sendMessage(kestro, "onShowFailedCallback", "x");
    EXPECT_EQ(ran, std::vector<std::string>{"ok"});
    EXPECT_EQ(analytics.calls, std::vector<std::string>{"event adevent video ad_video_show_success=1"});
    ads->ShowVideo([&] { ran.push_back("ok2"); }, [&] { ran.push_back("fail2"); });
    w.sendMessage(kestro, "onShowFailedCallback", "x");
    // A failure uses up the pair as well: closing afterwards does not run "ok2".
    w.sendMessage(kestro, "onADCloseCallback", "x");
    EXPECT_EQ(ran, (std::vector<std::string>{"ok", "fail2"}));
}

TEST_F(StartUp, TheAdServiceMayPauseAndResumeTheGame) {
    start();
    engine::GameObject* mgr = w.find("CorvanesAdMgr");
    ASSERT_NE(mgr, nullptr);
    // The messages go by name to this object. A pause sets the time scale to 0 and the second
    // message puts it back to 1.
    w.sendMessage(mgr, "SEND_GAME_PAUSE");
    EXPECT_EQ(w.time().timeScale, 0);
    w.sendMessage(mgr, "SEND_GAME_LIVE");
    EXPECT_EQ(w.time().timeScale, 1);
}

// Without a publisher server nothing is asked and nothing is reported as failed.
struct StartUpWithoutServer : StartUp {
    StartUpWithoutServer() : StartUp(framework::PlatformMode::Android, "") {}
};

TEST_F(StartUpWithoutServer, TheAdConfigurationIsNotFetchedAndNoErrorIsLogged) {
    engine::LogCapture log;
    start();
    frames(3);
    for (const std::string& url : http.urls) EXPECT_EQ(url.find("/ads/"), std::string::npos) << url;
    EXPECT_TRUE(log.contains("no publisher server is set")) << log.text();
    EXPECT_FALSE(log.contains("error")) << log.text();
    // With no configuration fetched the counter keeps the default of 5, the same value that
    // refused answers leave.
    EXPECT_EQ(GameAdManager::InstCounter(w), 5);
}

// One answer of the feed and what it leaves: the counter from cfg_show_rate, the interval from
// inst_interval, and whether the interval is written to the store.
struct Fetch {
    const char* name;
    const char* body;
    int counter;
    int interval;
    bool stored;
};
class FetchAdConfig : public StartUp, public ::testing::WithParamInterface<Fetch> {};

TEST_P(FetchAdConfig, TakesOnlyPositiveIntegers) {
    const Fetch f = GetParam();
    start();
    // Started after start(), so the log holds only what handling the answer writes.
    engine::LogCapture log;
    // Right after start() the ad configuration is the only request waiting, so the body goes to
    // it.
    ASSERT_TRUE(http.answer(FakeHttp::ok(f.body)));
    EXPECT_EQ(GameAdManager::InstCounter(w), f.counter);
    EXPECT_EQ(GameAdManager::InstInterval(w), f.interval);
    // A refused interval must not be stored either; the default is given by the getter while the
    // key stays absent.
    EXPECT_EQ(XPlayerPrefs::HasKey(w, "inst_interval"), f.stored);
    if (f.stored) {
        EXPECT_EQ(XPlayerPrefs::GetInt(w, "inst_interval"), f.interval);
    }
    if (std::string(f.name) == "Unreadable") {
        EXPECT_TRUE(log.contains("[FetchAdConfig] ERROR")) << log.text();
    }
}

// The two fields are judged separately: in NumbersAsText "x" leaves the counter at 5 while the
// interval 240 is taken, as a number or as text. Zero, -3 and 99999999999, which is too large for
// 32 bits, leave the defaults 5 and 180.
INSTANTIATE_TEST_SUITE_P(
    Feeds, FetchAdConfig,
    ::testing::Values(Fetch{"Zeros", R"({"cfg_show_rate":"0","inst_interval":"0"})", 5, 180, false},
                      Fetch{"Good", R"({"cfg_show_rate":"7","inst_interval":"240"})", 7, 240, true},
                      Fetch{"NumbersAsText", R"({"cfg_show_rate":"x","inst_interval":240})", 5, 240, true},
                      Fetch{"TooBig", R"({"cfg_show_rate":"99999999999","inst_interval":"-3"})", 5, 180, false},
                      Fetch{"Unreadable", "{oops}", 5, 180, false},
                      Fetch{"WrongType", R"({"Items":5})", 5, 180, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the desktop ---------------------------------------------------------------------------

struct DesktopStartUp : StartUp {
    DesktopStartUp() : StartUp(framework::PlatformMode::Desktop) {}
};

TEST_F(DesktopStartUp, UsesTheStubAndNeverTheAdBridge) {
    engine::LogCapture log;
    start();
    EXPECT_TRUE(bridge.adCalls().empty());
    EXPECT_TRUE(analytics.calls.empty());  // no session on the desktop
    // The asset names chan-9, yet the desktop reports its own channel.
    EXPECT_EQ(CorvanesTrackerMgr::Instance(w)->channelText(), "danfor8");
    int inits = 0;
    // Counts the line by searching on from one character past each hit; the ++at is what keeps
    // find from returning the same place for ever.
    for (size_t at = 0; (at = log.text().find("[CorvanesAdPCStub::Init] Init CorvanesAdPCStub", at)) != std::string::npos; ++at)
        ++inits;
    EXPECT_EQ(inits, 3);
    std::vector<std::string> ran;
    GameAdManager::Instance(w)->ShowVideo([&] { ran.push_back("ok"); }, [&] { ran.push_back("fail"); });
    // The success runs inside the call, with no callback from outside, and sends the same
    // analytics event as on Android.
    EXPECT_EQ(ran, std::vector<std::string>{"ok"});
    EXPECT_EQ(analytics.calls, std::vector<std::string>{"event adevent video ad_video_show_success=1"});
}

TEST_F(DesktopStartUp, InterstitialTimeNeedsMoreThanTheIntervalSinceTheLastGrant) {
    GameAdManager* ads = GameAdManager::Instance(w);
    EXPECT_FALSE(ads->CheckInterstitialTime());
    // Sixty frames of one second each reach exactly the limit, and the comparison is strict. The
    // half second that follows makes 60.5 and is enough.
    tw.frames(60, 1.0);
    EXPECT_FALSE(ads->CheckInterstitialTime());  // 60 s is not more than 60
    tw.frames(1, 0.5);
    EXPECT_TRUE(ads->CheckInterstitialTime());
    // The grant just above restarted the wait, so asking again in the same frame is refused.
    EXPECT_FALSE(ads->CheckInterstitialTime());
}

}  // namespace
