// The video-ad adapter: callbacks only raise flags (from any thread); the next
// frame freezes time and sound while a video plays and tells the kidney how it ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/main_script.hpp"
#include "dureza/ad_script.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/audio/audio.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/save_store.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"
#include "tests/support/test_world.hpp"

namespace fs = std::filesystem;

namespace dureza {
namespace {

// Calls the ad adapter's service callbacks, runs world frames, and checks what became of the time
// scale, the audio sources, the reward flag and the kidney. The fixture keeps the main script and
// the kidney disabled, so what changes on them comes from the adapter, and a trace sink notes the
// routines started on the kidney. The tests raise callbacks first and look after the next frame,
// since the adapter acts only there. Sources are checked through pauseNumbers, the adapter's list
// of those it paused and has to resume.
constexpr double kFrame = 1.0 / 60.0;
const char* const kStartLine = "info: adlume_onStartPlaying!!-------------------------\n";
const char* const kCloseLine = "info: adlume_onCloseAd!!---------------------------------------\n";

// The search goes on one character after each hit, so overlapping hits would count too; the log
// lines counted here cannot overlap.
size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

class AdAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* mainObject = world.createObject("main");
        mainObject->tag = "Main";
        m = mainObject->addComponent<core::mainScript>();
        m->setEnabled(false);  // only its reward flag is under test

        // The kidney only receives the results; its own frame stays out of the way.
        engine::GameObject* kidneyObject = world.createObject("kidney");
        kidneyObject->tag = "Mavik";
        kidney = kidneyObject->addComponent<mavikScript>();
        kidney->setEnabled(false);

        music = speaker("bgm/forest", true);
        idle = speaker("bgm/forest", true);
        knock = speaker("se/knock", false);
        ad = world.createObject("ad")->addComponent<adScript>();
        // The order matters: pauseNumbers holds indices into this list, so music is 0, idle 1 and
        // knock 2.
        ad->audios = {music, idle, knock};
        world.frame(kFrame);  // starts
        // Only music and knock play; idle stays silent to show that a resume does not start a
        // source that was not playing before.
        music->play();
        knock->play();
        // Raised by hand so that a test can see the adapter take it down when the video closes.
        m->isReward = true;

        engine::trace().setSink([this](const nlohmann::json& e) {
            // Routines of other objects and other kinds of events are passed over, so the list
            // holds only what starts on the kidney.
            if (e["kind"] != "routine_start" || e["path"] != "kidney") return;
            const std::string name = e["details"]["name"];
            // Cuts the part from " #" on, so "adOutEffect #7" is stored as "adOutEffect"; a name
            // without it is kept whole.
            kidneyRoutines.push_back(name.substr(0, name.find(" #")));
        });
        // Drops the lines of the set-up, so the exact text and the counts below cover the test's
        // own callbacks.
        log.clear();
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture does.
        engine::trace().setSink(nullptr);
    }
    engine::AudioSource* speaker(const std::string& clip, bool loop) {
        auto* s = world.createObject(clip)->addComponent<engine::AudioSource>();
        s->setClip(clip);
        s->setLoop(loop);
        return s;
    }
    void start() { ad->onStartPlaying("app", "net"); }
    void close() { ad->onCloseAd("app", "net"); }

    engine::LogCapture log;
    testing_support::TestWorld bench{"farm-ad", [](const fs::path& d) {
        fs::create_directories(d / "audio");
        std::ofstream(d / "audio" / "manifest.json") << R"({"clips": {"bgm/forest": 2.0, "se/knock": 0.3}})";
    }};
    // Bound to members of bench, so these must be declared after it.
    engine::World& world = bench.world;
    std::unique_ptr<engine::Platform>& platform = bench.platform;
    core::mainScript* m = nullptr;
    mavikScript* kidney = nullptr;
    adScript* ad = nullptr;
    engine::AudioSource *music = nullptr, *idle = nullptr, *knock = nullptr;
    std::vector<std::string> kidneyRoutines;
};

TEST_F(AdAdapter, CallbacksWriteTheirLineAndOnlyRaiseFlags) {
    ad->onPrepare("app");
    ad->onPrepareFailure("app", 3);
    ad->onStartPlaying("app", "net");
    ad->onFinishPlaying("app", "net");
    ad->onFailedPlaying("app", "net");
    ad->onCloseAd("app", "net");
    EXPECT_EQ(log.text(),
              "info: adlume_onPrepare!!-------------------------\n"
              "info: adlume_onPrepareFailure!!-------------------------\n"
              "info: adlume_onStartPlaying!!-------------------------\n"
              "info: adlume_onFinishPlaying!!---------------------------------------\n"
              "info: adlume_onFailedPlaying!!---------------------------------------\n"
              "info: adlume_onCloseAd!!---------------------------------------\n");
    EXPECT_TRUE(ad->isOnPrepare && ad->isOnStartPlaying && ad->isOnFinishPlaying && ad->isOnFailedPlaying &&
                ad->isOnCloseAd);
    // Nothing happens outside the frame.
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(m->isReward);

    world.frame(kFrame);
    EXPECT_FALSE(ad->isOnPrepare || ad->isOnStartPlaying || ad->isOnFinishPlaying || ad->isOnFailedPlaying ||
                 ad->isOnCloseAd);
}

TEST_F(AdAdapter, AWatchedVideoFreezesTimeAndSoundUntilItCloses) {
    start();
    world.frame(kFrame);
    EXPECT_EQ(world.time().timeScale, 0);
    EXPECT_TRUE(ad->adSccess);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_FALSE(knock->isPlaying());
    EXPECT_EQ(ad->pauseNumbers, (std::vector<int>{0, 2}));  // the idle source was not playing

    const double gameTime = world.time().time, musicAt = music->time();
    world.runFrames(30, kFrame);
    // Exact equality is meant: at scale 0 the 30 frames still run but add nothing to game time,
    // and the paused music keeps its position.
    EXPECT_EQ(world.time().time, gameTime);
    EXPECT_EQ(music->time(), musicAt);
    EXPECT_TRUE(kidneyRoutines.empty());

    ad->onFinishPlaying("app", "net");
    close();
    world.frame(kFrame);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_FALSE(m->isReward);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(knock->isPlaying());
    EXPECT_FALSE(idle->isPlaying());
    EXPECT_EQ(music->time(), musicAt);  // resumed, not restarted
    EXPECT_TRUE(ad->pauseNumbers.empty());
    EXPECT_FALSE(ad->adSccess);  // a later video that never starts earns nothing from this one
    // The kidney's way out of the video runs on the kidney; adComplete(true) follows it
    // there (with the festival, once the kidney's ad code is in).
    ASSERT_FALSE(kidneyRoutines.empty());
    EXPECT_EQ(kidneyRoutines.front(), "adOutEffect");
    world.runFrames(2, kFrame);
    EXPECT_GT(world.time().time, gameTime);
}

TEST_F(AdAdapter, AFailureAfterTheStartEndsAsACancel) {
    start();
    world.frame(kFrame);
    ad->onFailedPlaying("app", "net");
    world.frame(kFrame);
    EXPECT_FALSE(ad->adSccess);
    EXPECT_EQ(world.time().timeScale, 0);  // still up until the service closes it
    close();
    world.frame(kFrame);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_TRUE(music->isPlaying());
    // The reward flag goes down on a cancel as well as after a watched video, so it does not tell
    // how the video ended.
    EXPECT_FALSE(m->isReward);
    ASSERT_FALSE(kidneyRoutines.empty());
    EXPECT_EQ(kidneyRoutines.front(), "adOutEffect");
}

// The start has to be handled before the close within the frame. The other way round, the close
// would find nothing to restore and the start would then leave the scale at 0 and the sources
// paused.
TEST_F(AdAdapter, StartAndCloseInOneFrameFreezeAndRestoreInThatFrame) {
    start();
    close();
    world.frame(kFrame);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(knock->isPlaying());
    EXPECT_TRUE(ad->pauseNumbers.empty());
    EXPECT_FALSE(m->isReward);
    ASSERT_FALSE(kidneyRoutines.empty());
    EXPECT_EQ(kidneyRoutines.front(), "adOutEffect");
}

TEST_F(AdAdapter, AFlagRaisedTwiceBeforeAFrameActsOnce) {
    // What one close starts on the kidney within its frame, as the yardstick; then
    // everything it set going is left to end.
    start();
    world.frame(kFrame);
    close();
    // Counted after close() but before the frame, so the difference is what the frame itself
    // started.
    size_t before = kidneyRoutines.size();
    world.frame(kFrame);
    const size_t once = kidneyRoutines.size() - before;
    ASSERT_GT(once, 0u);
    world.runFor(60, kFrame);
    // The knock does not loop and has run out during the 60 seconds; it must play again for index
    // 2 to be paused below.
    knock->play();

    start();
    start();
    world.frame(kFrame);
    EXPECT_EQ(ad->pauseNumbers, (std::vector<int>{0, 2}));
    close();
    close();
    before = kidneyRoutines.size();
    world.frame(kFrame);
    // One line from the first close and two from this pair: each callback writes its line,
    // although the two flags merge into one action.
    EXPECT_EQ(count(log.text(), kCloseLine), 3u);
    EXPECT_EQ(kidneyRoutines.size() - before, once);
    EXPECT_EQ(world.time().timeScale, 1);

    // A second start in a later frame finds nothing playing and pauses nothing twice.
    start();
    world.frame(kFrame);
    start();
    world.frame(kFrame);
    // The list must survive the second start. Cleared, it would leave the music silent after the
    // close; extended, it would hold a source twice.
    EXPECT_EQ(ad->pauseNumbers, (std::vector<int>{0, 2}));
    close();
    world.frame(kFrame);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(ad->pauseNumbers.empty());
}

TEST_F(AdAdapter, CallbacksFromAnotherThreadAreActedOnInTheFrames) {
    constexpr int kVideos = 200;
    // Atomic because the service thread writes it while the main thread reads it in the loop.
    std::atomic<bool> done{false};
    std::thread service([&] {
        for (int i = 0; i < kVideos; ++i) {
            ad->onPrepare("app");
            start();
            ad->onFinishPlaying("app", "net");
            close();
        }
        done = true;
    });
    // Frames run while the callbacks arrive; however they fall, the game ends up running.
    while (!done) world.frame(kFrame);
    service.join();
    // The last callbacks may arrive after the loop's final frame has looked at the flags; this
    // frame picks them up once the thread has ended.
    world.frame(kFrame);
    EXPECT_EQ(world.time().timeScale, 1);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(ad->pauseNumbers.empty());
    // The lines are written by the callbacks, so all 200 are there even when one frame took
    // several videos together.
    EXPECT_EQ(count(log.text(), kStartLine), static_cast<size_t>(kVideos));
    EXPECT_EQ(count(log.text(), kCloseLine), static_cast<size_t>(kVideos));
}

TEST_F(AdAdapter, ASourceGoneDuringTheVideoIsSkippedOnResume) {
    start();
    world.frame(kFrame);
    world.destroy(&knock->gameObject());
    // Lets the destruction take effect while the video is still up, so index 2 points at a source
    // that is gone when the close comes.
    world.frame(kFrame);
    close();
    world.frame(kFrame);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(ad->pauseNumbers.empty());
}

}  // namespace
}  // namespace dureza
