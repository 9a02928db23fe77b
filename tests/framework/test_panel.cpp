// The framework's test scene: its buttons answer.
#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "framework/context.hpp"
#include "framework/events.hpp"
#include "framework/test_panel.hpp"
#include "framework/xplayerprefs.hpp"
#include "tests/support/test_world.hpp"

namespace {

using namespace com::ombrik::corvanes;

// Loads the panel scene in a desktop world for each test. The members are initialised before the
// constructor body runs, and tw is declared before w because w refers into it.
struct TestPanel : ::testing::Test {
    TestPanel() {
        // The event manager is reached without a world, so it is emptied before and after each
        // test to keep one test's listeners out of the next.
        GameEventMgr::Dispose();
        EXPECT_TRUE(w.loadSceneNow("framework_panel"));
        tw.frames(1);
        panel = w.findObjectOfType<Game::Managers::PurchaseExample>();
    }
    ~TestPanel() override { GameEventMgr::Dispose(); }
    std::string output() const { return panel->outputMsgWindow->text; }
    // The cast is unchecked and holds only while the world runs with the desktop bridge, as it
    // does here.
    framework::DesktopJavaBridge& bridge() {
        return static_cast<framework::DesktopJavaBridge&>(framework::context(w).bridge());
    }

    testing_support::TestWorld tw{"panel", {}, FARM_DATA_DIR};
    engine::World& w = tw.world;
    Game::Managers::PurchaseExample* panel = nullptr;
};

TEST_F(TestPanel, TheVideoButtonSucceedsAtOnceOnTheDesktop) {
    ASSERT_NE(panel, nullptr);
    panel->showVideoAdButton->click();
    // Each message is appended with a line break in front, so even the first one starts with "\n".
    EXPECT_EQ(output(), "\n播放视频广告成功");
    panel->showInstButton->click();
    EXPECT_EQ(output(), "\n播放视频广告成功\n尝试播放插屏广告");
}

TEST_F(TestPanel, ShareWritesTheScreenshotAndOpensTheDialogWithItsPath) {
    panel->LogOutput("earlier");
    panel->shareButton->click();  // the first share makes the folder and clears the output
    EXPECT_EQ(output(), "");
    // The click returns before the picture is written and the dialog opened. These frames give
    // both the time to happen.
    tw.frames(20);
    const auto file = tw.dir / "datas" / "screencapture.jpg";
    EXPECT_TRUE(std::filesystem::exists(file));
    ASSERT_EQ(bridge().dialogs().size(), 1u);
    EXPECT_EQ(bridge().dialogs()[0].method, "openShareDialog");
    EXPECT_EQ(bridge().dialogs()[0].first, "【游戏标题】\n微博内容 https://farm.example.org/");
    EXPECT_EQ(bridge().dialogs()[0].second, file.string());
    panel->LogOutput("kept");
    // The folder exists by now, so this share leaves the output alone.
    panel->shareButton->click();
    EXPECT_EQ(output(), "\nkept");
}

TEST_F(TestPanel, TheDeleteButtonEmptiesTheStoreAndTheOutput) {
    // The test has stored nothing itself: this entry is there once the scene has loaded and run
    // its first frame.
    EXPECT_EQ(XPlayerPrefs::GetString(w, "test"), "test");
    panel->LogOutput("x");
    panel->deletePrefsButton->click();
    EXPECT_FALSE(XPlayerPrefs::HasKey(w, "test"));
    EXPECT_EQ(output(), "");
    // Emptying the store does not remove its file.
    EXPECT_TRUE(std::filesystem::exists(tw.dir / "xplayerprefs.sav"));
}

TEST_F(TestPanel, TheSceneBoundButtonsOpenThePanelAndRate) {
    engine::LogCapture log;
    // Reached by its path in the scene rather than through a field of the panel, so the click also
    // tests the handler bound in the scene data.
    w.find("FrameworkTestPanel/BasePanel/ButtonShowDanforAd")->getComponent<engine::UiButton>()->click();
    EXPECT_NE(w.find("CVWebviewInformation"), nullptr);
    w.find("FrameworkTestPanel/BasePanel/ButtonRateApp")->getComponent<engine::UiButton>()->click();
    EXPECT_FALSE(log.contains("Show RateApp"));  // the desktop rates nothing
}

}  // namespace
