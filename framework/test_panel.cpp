/*
 * Drives a panel of test buttons: on start it binds each button to a handler by its object path,
 * then brings up the framework services. The handlers call those services, and some of them write
 * to the output text. Sharing is the longest path, since it runs as a routine over several frames:
 * capture, write the JPEG, wait, then open the dialog. Callbacks that may run later hold a Ref to
 * the panel and test it before use, so a destroyed panel is skipped.
 */
#include "framework/test_panel.hpp"

#include "engine/log.hpp"
#include "framework/ads.hpp"
#include "framework/danfor_rec.hpp"
#include "framework/events.hpp"
#include "framework/share.hpp"
#include "framework/webview.hpp"
#include "framework/xplayerprefs.hpp"

namespace Game::Managers {

using namespace com::ombrik::corvanes;
namespace fs = std::filesystem;

void PurchaseExample::start() {
    InitComponents();
    InitAllSystem();
}

void PurchaseExample::InitComponents() {
    // Finds the object, takes its UiButton and installs the click handler. A missing object or
    // button is logged and gives an empty Ref, so one absent button does not stop the others from
    // being bound.
    auto button = [this](const char* path, void (PurchaseExample::*handler)()) {
        engine::GameObject* o = gameObject().findPath(path);
        engine::UiButton* b = o ? o->getComponent<engine::UiButton>() : nullptr;
        if (!b) {
            engine::logWarning("[PurchaseExample] no button ", path);
            return engine::Ref<engine::UiButton>();
        }
        // The callback captures a Ref instead of a bare this, so a click that arrives after the
        // panel has been destroyed does nothing.
        b->onClick = [self = engine::Ref<PurchaseExample>(this), handler] {
            if (PurchaseExample* p = self.get()) (p->*handler)();
        };
        return engine::Ref<engine::UiButton>(b);
    };
    showInstButton = button("BasePanel/ButtonShowInst", &PurchaseExample::OnShowInstButton_Clicked);
    showVideoAdButton = button("BasePanel/ButtonShowVideo", &PurchaseExample::OnShowVideoAdButton_Clicked);
    shareButton = button("BasePanel/ButtonShare", &PurchaseExample::OnShareButton_Clicked);
    deletePrefsButton = button("BasePanel/ButtonDeletePrefs", &PurchaseExample::RemoveAllPlayerPrefs);
    // The output text is optional: when it is missing the Ref stays empty, and LogOutput and
    // ClearOutput do nothing.
    engine::GameObject* out = gameObject().findPath("BasePanel/OutputMessage");
    outputMsgWindow = engine::Ref<engine::UiText>(out ? out->getComponent<engine::UiText>() : nullptr);
}

void PurchaseExample::InitAllSystem() {
    engine::World& w = world();
    CorvanesSystem::InitAllSystem(w);
    CorvanesAppRate::Init(w);
    XPlayerPrefsAppListener::Instance(w)->Init();
    GameAdManager::Instance(w)->Init();
    // Read before the write below, so the log shows what was stored before this start, not the
    // value just set.
    engine::logInfo("XPlayerPrefs test [", XPlayerPrefs::GetString(w, "test", "null"), "]");
    XPlayerPrefs::SetString(w, "test", "test");
    engine::logWarning("测试读取本地化资源test.txt");
}

void PurchaseExample::OnShowVideoAdButton_Clicked() {
    // The result arrives through one of two callbacks, the first for success and the second for
    // failure. Both hold the Ref because the panel may be gone by then.
    engine::Ref<PurchaseExample> self(this);
    GameAdManager::Instance(world())->ShowVideo(
        [self] {
            if (PurchaseExample* p = self.get()) p->LogOutput("播放视频广告成功");
        },
        [self] {
            if (PurchaseExample* p = self.get()) p->LogOutput("播放视频广告失败");
        });
}

void PurchaseExample::OnShowInstButton_Clicked() {
    GameAdManager::Instance(world())->ShowInterstitial();
    LogOutput("尝试播放插屏广告");
}

void PurchaseExample::OnShareButton_Clicked() {
    const fs::path folder = framework::context(world()).persistentDir() / "datas";
    // The folder must exist before the routine writes into it. The output is cleared only on the
    // run that creates it.
    if (!fs::exists(folder)) {
        ClearOutput();
        engine::logInfo("create temp directory");
        fs::create_directories(folder);
    }
    startRoutine(shareScreenshot(folder), "shareScreenshot");
}

// The folder is taken by value because the coroutine goes on after the click handler has returned,
// when a reference to its local path would dangle.
engine::Routine PurchaseExample::shareScreenshot(fs::path folder) {
    co_await engine::endOfFrame();
    // A failed write ends the routine here, so the dialog never opens on a picture that was not
    // written.
    if (!writeJpeg(captureScreen(world()), folder / "screencapture.jpg")) co_return;
    co_await engine::endOfFrame();
    co_await engine::seconds(0.2);
    // GetScreenShotPath rebuilds the path written above from the same "datas" folder and file
    // name, so the two must change together.
    CorvanesNativeShare::Instance(world())->Share("游戏标题", "微博内容", GameConsts::GAME_INFO_URL(world()),
                                                  GetScreenShotPath(world(), "screencapture.jpg"));
}

void PurchaseExample::RemoveAllPlayerPrefs() {
    XPlayerPrefs::DeleteAll(world());
    ClearOutput();
}

void PurchaseExample::ShowDanforAd(engine::World& w) {
    webview::SimpleWebview::ShowWebviewInformation(w, GameConsts::BUNDLE_ID,
                                                   CorvanesTrackerMgr::Instance(w)->channelText(),
                                                   framework::context(w).platformCode(), [] {});
}

void PurchaseExample::RateApp() { CorvanesAppRate::ShowRateApp(world()); }

std::string PurchaseExample::GetScreenShotPath(engine::World& w, const std::string& name) {
    return (framework::context(w).persistentDir() / "datas" / name).string();
}

void PurchaseExample::ClearOutput() {
    if (engine::UiText* t = outputMsgWindow.get()) t->text.clear();
}

void PurchaseExample::LogOutput(const std::string& s) {
    if (engine::UiText* t = outputMsgWindow.get()) t->text += "\n" + s;
}

const engine::MessageTable* PurchaseExample::messages() const {
    // Maps message names to member functions. ShowDanforAd itself is static and takes a world, so
    // its entry goes through the member wrapper. The table is built once and shared by all panels.
    static const engine::MessageTable table{{"ShowDanforAd", &PurchaseExample::ShowDanforAdButton},
                                            {"RateApp", &PurchaseExample::RateApp}};
    return &table;
}

}  // namespace Game::Managers
