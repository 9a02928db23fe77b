// The core's sound-effect channels and name table, and the screen layouts,
// the landscape button, the developer keys and screenshots, on a headless
// platform with a screen of the size under test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/main_script.hpp"
#include "core/se_name_script.hpp"
#include "engine/clock.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "engine/render/render_system.hpp"
#include "engine/world.hpp"

using namespace engine;
using core::mainScript;
using core::seNameScript;

namespace {

// One frame at 60 frames a second. Durations below are run in such steps, so timed checks leave a
// margin of several frames around the moment they test.
constexpr double kStep = 1.0 / 60;

// Steps the core's screen work in the frame's update and late-update phases.
struct Driver : Component {
    // The core component is disabled in these tests, so its own callbacks do not run. This
    // component lives on another object and passes both phases on to it.
    mainScript* main = nullptr;
    void update() override { main->screenUpdate(); }
    void lateUpdate() override { main->lateUpdate(); }
};

// Destruction runs from bottom to top, so the platform goes before the world it was built on. The
// world also keeps a pointer to the clock member, which means a Core has to stay where it was
// constructed.
struct Core {
    World w;
    ManualClock clock{DateTime::make(2024, 3, 5, 14, 7, 9, 45)};
    std::unique_ptr<Platform> platform;
    mainScript* main = nullptr;
    Camera2D* camera = nullptr;

    Core(int width, int height) {
        // The component types are registered before the platform and the objects that use them are
        // created.
        core::registerSoundAndScreenComponents();
        PlatformOptions o;
        o.dataDir = FARM_DATA_DIR;
        o.screenWidth = width;
        o.screenHeight = height;
        platform = std::make_unique<Platform>(w, o);
        w.services().deviceClock = &clock;
        GameObject* cam = w.createObject("camera");
        // The camera stands away from the origin, so a HUD position that forgot to add the
        // camera's place would give a wrong number.
        cam->setPosition({5, 7, -10});
        camera = cam->addComponent<Camera2D>();
        GameObject* core = w.createObject("main");
        core->tag = "Main";
        main = core->addComponent<mainScript>();
        main->mainCamera = camera;
        // Only the parts under test run: the core's clock stays out of it.
        main->setEnabled(false);
        w.createObject("driver")->addComponent<Driver>()->main = main;
    }
    void run(double seconds) { w.runFor(seconds, kStep); }
    // The bounds check of at() turns a wrong channel number, or a call before seSetup(), into an
    // exception instead of a stray read.
    AudioSource& channel(int i) { return *main->seAudio.at(i).get(); }
};

// ---- sound ------------------------------------------------------------------

struct Sound : ::testing::Test, Core {
    Sound() : Core(288, 512) {}
    // The set-up is checked here and not in the constructor, because a fatal googletest assertion
    // needs a function returning void.
    void SetUp() override { ASSERT_TRUE(main->seSetup()); }
};

TEST_F(Sound, FiveLoopsFillChannelsOneToFiveAndASixthIsSilentForItsLength) {
    // Loops take the first free channel from 1 upwards, and channel 0 is kept for one-shots. With
    // all five taken, the sixth loop changes no channel and does not borrow channel 0.
    for (int i = 0; i < 5; ++i) main->sePlay("car_run", 0, 1, true);
    const RoutineHandle sixth = main->sePlay("mill_run", 0, 1, true);  // 3 s long
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(channel(i).isPlaying()) << i;
        EXPECT_EQ(channel(i).clip(), "se/car_run") << i;
    }
    EXPECT_FALSE(channel(0).isPlaying());
    // The silent call still lasts as long as its clip: its routine is running at 2.9 s and has
    // ended at 3.1 s. A caller waiting on it keeps the same timing as with sound.
    w.runFor(2.9, kStep);
    EXPECT_TRUE(w.scheduler().running(sixth));
    w.runFor(0.2, kStep);
    EXPECT_TRUE(w.scheduler().finished(sixth));

    // All five channels play the same clip, so the first match is channel 1. The frame that
    // follows lets the stop take effect before the next loop looks for a free channel.
    main->seStop("car_run", 0);  // frees channel 1 for the next loop
    w.frame(kStep);
    main->sePlay("mill_run", 0, 1, true);
    EXPECT_EQ(channel(1).clip(), "se/mill_run");
    EXPECT_TRUE(channel(1).isPlaying());
}

TEST_F(Sound, AOneShotStartsInTheSameFrameOnChannelZero) {
    // No frame is run between the call and the check, so the sound must start inside the call
    // itself.
    main->sePlay("door_open");
    EXPECT_TRUE(channel(0).isPlaying());
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(channel(i).isPlaying());
}

TEST_F(Sound, KnockNamesPlayAtFourTenthsWhateverIsAsked) {
    // A volume of -1 would otherwise ask for a fade-in to full volume. The wait of 1.1 s is longer
    // than such a fade, so a volume that had slipped through would be visible.
    for (float asked : {1.0f, -1.0f, 0.7f}) {
        main->sePlay("table_knock_2", 0, asked, true);
        w.runFor(1.1, kStep);
        int playing = 0;
        for (int i = 1; i <= 5; ++i)
            if (channel(i).isPlaying()) {
                EXPECT_FLOAT_EQ(channel(i).volume(), 0.4f) << "asked " << asked;
                ++playing;
            }
        EXPECT_EQ(playing, 1);
        main->seStop("table_knock_2", 0);
        // Two frames let the stopped loop release its channel, so each round starts with all of
        // them free and the count of one holds.
        w.runFrames(2, kStep);
    }
}

// The sign asks for the fade and the amount is the goal: -0.6 rises from 0 to 0.6 in one second
// and passes 0.3 halfway. One frame changes the volume by 0.01, which the tolerance of 0.02 allows
// for.
TEST_F(Sound, ANegativeVolumeFadesTheLoopInOverOneSecond) {
    main->sePlay("car_run", 0, -0.6f, true);
    EXPECT_NEAR(channel(1).volume(), 0, 1e-6);
    w.runFor(0.5, kStep);
    EXPECT_NEAR(channel(1).volume(), 0.3f, 0.02f);
    w.runFor(0.6, kStep);
    EXPECT_FLOAT_EQ(channel(1).volume(), 0.6f);
}

TEST_F(Sound, SeStopFadesTheFirstChannelNotAlreadyFading) {
    // Two channels play the same clip at the same volume, so which one a stop has picked can be
    // told from the volumes alone.
    main->sePlay("car_run", 0, 0.8f, true);
    main->sePlay("car_run", 0, 0.8f, true);
    main->seStop("door_open", 1);  // nobody plays it
    main->seStop("car_run", 1);
    // Halfway through its fade channel 1 is near 0.4, and channel 2 has not been touched.
    w.runFor(0.5, kStep);
    EXPECT_LT(channel(1).volume(), 0.5f);
    EXPECT_FLOAT_EQ(channel(2).volume(), 0.8f);
    main->seStop("car_run", 1);  // channel 1 is on its way out: this one is for channel 2
    // Channel 1 is now 1.1 s into its fade and has stopped. Channel 2 has faded for 0.6 s and is
    // near 0.8 * 0.4 = 0.32, so the two fades run independently.
    w.runFor(0.6, kStep);
    EXPECT_FALSE(channel(1).isPlaying());
    EXPECT_FLOAT_EQ(channel(1).volume(), 0.8f);  // ready for its next use
    EXPECT_TRUE(channel(2).isPlaying());
    EXPECT_LT(channel(2).volume(), 0.5f);
    w.runFor(0.5, kStep);
    EXPECT_FALSE(channel(2).isPlaying());
    EXPECT_FLOAT_EQ(channel(2).volume(), 0.8f);
}

// The stop arrives while the volume is still rising. It has to take over from the fade-in and
// finish within its own 0.2 s.
TEST_F(Sound, SeStopDuringAFadeInEndsTheFadeIn) {
    main->sePlay("car_run", 0, -1, true);
    w.runFor(0.5, kStep);
    main->seStop("car_run", 0.2f);
    w.runFor(0.3, kStep);
    EXPECT_FALSE(channel(1).isPlaying());
}

TEST_F(Sound, SeAllStopFadesEveryLoopButLeavesChannelZero) {
    main->sePlay("car_run", 0, 1, true);
    main->sePlay("mill_run", 0, 1, true);
    main->sePlay("drip_idle", 0, 1, true);
    main->sePlay("car_run");  // a 3-s one-shot
    main->seAllStop();
    w.runFor(0.5, kStep);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(channel(i).isPlaying()) << i;
    w.runFor(0.6, kStep);
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(channel(i).isPlaying()) << i;
    EXPECT_TRUE(channel(0).isPlaying());
}

// The delay of 0.5 s and the fade of one second end at 1.5 s. The volume is still full at 0.45 s,
// and the last check comes at 1.55 s.
TEST_F(Sound, SeStopDelayWaitsThenFadesOverOneSecond) {
    main->sePlay("car_run", 0, 1, true);
    main->seStopDelay(0.5f, "car_run");
    w.runFor(0.45, kStep);
    EXPECT_FLOAT_EQ(channel(1).volume(), 1);
    w.runFor(1.1, kStep);
    EXPECT_FALSE(channel(1).isPlaying());
}

// Each knock moves the number on by one or two places in a ring of five, so the same one cannot
// come twice in a row. The fixed seed makes the 200 draws the same on each run.
TEST_F(Sound, TheTableKnockNeverRepeatsAndStaysInRange) {
    ScopedRandom seeded(std::make_unique<SeededRandom>(7));
    int last = main->blockTouchNum;
    for (int i = 0; i < 200; ++i) {
        main->blockTouchSe(i % 2 == 0);
        // Adding 5 before the remainder keeps the step positive across the end of the ring: from 4
        // to 0 it is (0 - 4 + 5) % 5 = 1.
        const int step = (main->blockTouchNum - last + 5) % 5;
        ASSERT_TRUE(step == 1 || step == 2) << "from " << last << " to " << main->blockTouchNum;
        last = main->blockTouchNum;
    }
    EXPECT_TRUE(channel(0).isPlaying());
}

// The sources must exist before seSetup() looks for them. Their order on the object becomes the
// channel number, so the first one serves the one-shots.
TEST(SoundChannels, AreTakenFromTheObjectTaggedAudioSourceSe) {
    Core c(288, 512);
    GameObject* holder = c.w.createObject("AudioSource_Se");
    holder->tag = "AudioSource_Se";
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 6; ++i) sources.push_back(holder->addComponent<AudioSource>());
    ASSERT_TRUE(c.main->seSetup());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c.main->seAudio[i].get(), sources[i]);
}

// ---- the name table -----------------------------------------------------------

TEST(SoundNames, HoldTheirOwnNamesAndNumberedArrays) {
    seNameScript t;
    EXPECT_EQ(t.door_open, "door_open");
    EXPECT_EQ(t.machine_huta_close, "machine_huta_close");
    EXPECT_EQ(t.table_knock_Array, (std::vector<std::string>{"table_knock_0", "table_knock_1", "table_knock_2",
                                                            "table_knock_3", "table_knock_4"}));
    EXPECT_EQ(t.maki_get_Array, (std::vector<std::string>{"maki_get_0", "maki_get_1", "maki_get_2", "maki_get_all"}));
    // The numbered names 0 to 7 are followed by one with its own ending, so the last index, 8,
    // does not match the name it holds.
    ASSERT_EQ(t.asi_dog_room_Array.size(), 9u);
    EXPECT_EQ(t.asi_dog_room_Array[7], "asi_dog_room_7");
    EXPECT_EQ(t.asi_dog_room_Array[8], "asi_dog_room_up");
    EXPECT_EQ(t.switch_Array, std::vector<std::string>{"switch_0"});
    // The total is 222 entries. The set-up test below depends on it: with one clip present, it
    // expects 221 to be missing.
    EXPECT_EQ(t.entries().size(), 82u + 140u);
}

TEST(SoundNames, EveryClipIsInTheManifest) {
    // Here the clips are looked up in the audio of a platform built on the game's own data
    // directory, so a name without a clip in that data fails the test.
    Core c(288, 512);
    seNameScript t;
    EXPECT_TRUE(t.missingClips(*c.platform->audio).empty());
}

TEST(SoundNames, AMissingClipIsLoggedByItsField) {
    seNameScript t;
    LogCapture log;
    // The function given answers whether a clip exists, and here it denies two. The paths it gets
    // carry the folder se/, while the clip names in the result do not.
    const auto missing =
        t.missingClips([](const std::string& path) { return path != "se/door_open" && path != "se/asi_dog_room_up"; });
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].field, "door_open");
    // For an array the field name includes the index, so the log points to the exact element even
    // where the clip name has no number.
    EXPECT_EQ(missing[1].field, "asi_dog_room_Array[8]");
    EXPECT_EQ(missing[1].clip, "asi_dog_room_up");
    EXPECT_TRUE(log.contains("field door_open names the clip 'se/door_open'"));
    EXPECT_TRUE(log.contains("field asi_dog_room_Array[8]"));
}

TEST(SoundNames, AManifestLackingClipsStopsTheGameAtSetUp) {
    // The process number keeps test programs that run at the same time out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("farm_se_names-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "audio");
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the platform is built on the directory.
    std::ofstream(dir / "audio" / "manifest.json") << R"({"clips": {"se/door_open": 0.8}})";
    World w;
    PlatformOptions o;
    o.dataDir = dir;
    Platform platform(w, o);
    LogCapture log;
    // Adding the component is enough to start the check: the request to quit is already there
    // before any frame has run. The log lists the missing fields one by one and then their number,
    // 222 - 1.
    w.createObject("table")->addComponent<seNameScript>();
    EXPECT_TRUE(w.quitRequested());
    EXPECT_TRUE(log.contains("field bowl_get"));
    EXPECT_FALSE(log.contains("field door_open"));
    EXPECT_TRUE(log.contains("221 sound clips are missing"));
    std::filesystem::remove_all(dir);
}

// ---- layout -------------------------------------------------------------------

struct Hud : Core {
    // The HUD parts are plain objects handed to the core through its fields, so a test can read
    // their place and scale after a layout.
    GameObject *portrait, *landscape, *clockGroup, *menu, *life, *newspaper, *button, *target;
    Hud(int width, int height) : Core(width, height) {
        portrait = w.createObject("portraitHud", camera->gameObject().parent());
        landscape = w.createObject("landscapeHud");
        clockGroup = w.createObject("timeTextGroup");
        menu = w.createObject("menuGroup");
        // The heights of the menu and the life bar are start values that a layout must keep. The
        // -999 of the newspaper is a mark: where a case expects it again, the layout has left the
        // newspaper alone.
        menu->setLocalPosition({0, -400, 0});
        life = w.createObject("lifeBar");
        life->setLocalPosition({0, -90, 0});
        newspaper = w.createObject("newspaper");
        newspaper->setLocalPosition({0, -999, 0});
        button = w.createObject("landscapeMukiButton");
        button->addComponent<SpriteRenderer>();
        button->setActive(false);
        target = w.createObject("cameraTarget");
        target->tag = "CameraTarget";
        // The landscape layout reads the height of this target to choose its camera offset. At -34
        // the offset is 31.
        target->setPosition({0, -34, 0});
        main->portraitCameraChilds = portrait;
        main->landscapeCanvas = landscape;
        main->timeTextGroup = clockGroup;
        main->menuGroup = menu;
        main->lifeBar = life;
        main->newspaperView = newspaper;
        main->landscapeMukiButton = button;
    }
};

// One screen size with the values expected after the layout. Where wide is false, menuX and lifeX
// stay 0 because the menu and the life bar are not moved sideways.
struct PortraitCase {
    int width, height;
    float viewSize, hudY, clockAbove, newspaperY, offset;
    bool wide;
    float menuX, lifeX;
};

class PortraitLayout : public ::testing::TestWithParam<PortraitCase> {};

TEST_P(PortraitLayout, PlacesTheCameraAndTheHud) {
    const PortraitCase& k = GetParam();
    Hud h(k.width, k.height);
    // The clock group is checked after a single frame. It stands relative to the camera at (5, 7),
    // so a distance of 64 puts it at 71 and one of 73 at 80.
    h.run(kStep);
    EXPECT_NEAR(h.clockGroup->position().x, 5, 1e-4);
    EXPECT_NEAR(h.clockGroup->position().y, 7 + k.clockAbove, 1e-4);
    h.run(0.5);
    EXPECT_TRUE(h.main->isPortrait);
    EXPECT_FLOAT_EQ(h.camera->orthographicSize, k.viewSize);
    EXPECT_FLOAT_EQ(h.camera->offsetY, k.offset);
    EXPECT_EQ(h.portrait->localPosition(), (Vec3{0, k.hudY, 0}));
    // The two HUDs are swapped by scale, not by the active flag: the one in use has scale 1 and
    // the other 0.
    EXPECT_EQ(h.portrait->localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(h.landscape->localScale(), (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(h.newspaper->localPosition().y, k.newspaperY);
    EXPECT_EQ(h.main->aspect16_9_over, k.wide);
    EXPECT_FLOAT_EQ(h.menu->localPosition().x, k.menuX);
    EXPECT_FLOAT_EQ(h.menu->localPosition().y, -400);
    // A wide screen also moves the life bar to depth 10. Its x is close to minus half the visible
    // width: 64 * 1536 / 2048 = 48, and 64 * 1000 / 1700 is 37.6, given as 38.
    EXPECT_EQ(h.life->localPosition(), (Vec3{k.lifeX, -90, k.wide ? 10.0f : 0.0f}));
    if (k.wide) {
        EXPECT_FLOAT_EQ(h.main->menuPosition, k.menuX);
    }
}

// The view size is half the visible height. From 16:9 upwards it keeps half the width at 36, so 36
// * 2340 / 1080 = 78. Wider screens stay at 64 and show more at the sides. The last row tests the
// border, as a ratio of exactly 1.7 still counts as wide.
INSTANTIATE_TEST_SUITE_P(
    Screens, PortraitLayout,
    ::testing::Values(PortraitCase{1080, 1920, 64, -64, 64, -640, 10, false, 0, 0},     // 16:9
                      PortraitCase{1080, 2340, 78, -75, 73, -530, 15, false, 0, 0},     // 19.5:9
                      PortraitCase{1536, 2048, 64, -64, 64, -999, 10, true, -790, -48},  // 4:3
                      PortraitCase{1000, 1700, 64, -64, 64, -999, 10, true, -690, -38})  // exactly 1.7 is wide
);

TEST(Layout, TheFirstLayoutKeepsTheBarsClosedAndLogs) {
    Hud h(1080, 1920);
    LogCapture log;
    h.run(1);
    // After a full second the bars are still closed, so the first layout does not reopen them by
    // itself as a later turn of the screen does.
    EXPECT_FLOAT_EQ(h.camera->letterboxAmount, 0.5f);
    EXPECT_TRUE(log.contains("screenChange!!!----------------------------------------------------------"));
    EXPECT_TRUE(log.contains("portraitChange!!!! : 16_9_Over = False"));
    // Orientations are kept as numbers: 1 is portrait here, and the tests below expect 3 for
    // landscape and 4 once it is turned over.
    EXPECT_EQ(h.main->PrevOrientation, 1);
    EXPECT_FALSE(h.main->screenUpadateOnce);
}

struct LandscapeCase {
    float targetY, offset;
};
class LandscapeLayout : public ::testing::TestWithParam<LandscapeCase> {};

// The view size is the same for each place, and only the offset depends on the target's height: 35
// at heights 100 and 182, 31 at -34.
TEST_P(LandscapeLayout, ZoomsOutAndSetsTheOffsetByRoom) {
    Hud h(1920, 1080);
    // The target must be in place before the first frame, since that frame already lays out the
    // screen.
    h.target->setPosition({0, GetParam().targetY, 0});
    LogCapture log;
    h.run(0.5);
    EXPECT_FALSE(h.main->isPortrait);
    EXPECT_FLOAT_EQ(h.camera->orthographicSize, 36);
    EXPECT_FLOAT_EQ(h.camera->offsetY, GetParam().offset);
    EXPECT_EQ(h.portrait->localScale(), (Vec3{0, 0, 0}));
    EXPECT_EQ(h.landscape->localScale(), (Vec3{1, 1, 1}));
    EXPECT_TRUE(h.button->activeSelf());
    EXPECT_TRUE(log.contains("landscapeChange!!!!"));
    EXPECT_EQ(h.main->getOrientation(), 3);
}

INSTANTIATE_TEST_SUITE_P(Places, LandscapeLayout,
                         ::testing::Values(LandscapeCase{182, 35}, LandscapeCase{-34, 31}, LandscapeCase{100, 35}));

TEST(Layout, TurningTheScreenClosesTheBarsAtOnceAndReopensThemOverAThirdOfASecond) {
    Hud h(1080, 1920);
    h.run(0.5);
    // The layout of the first frames has left the bars closed. Opening them by hand gives the turn
    // something to close and a state to return to.
    h.camera->letterboxAmount = 0;  // as after a scene's opening
    h.platform->screen.setSize(1920, 1080);
    h.run(kStep);
    EXPECT_FLOAT_EQ(h.camera->letterboxAmount, 0.5f);
    EXPECT_FALSE(h.main->isPortrait);
    // The bars are still partly shut 0.4 s after the turn, which is longer than the third of a
    // second the opening takes. They are therefore held closed for a while first, and are fully
    // open by 0.7 s.
    h.run(0.4);
    EXPECT_GT(h.camera->letterboxAmount, 0);
    h.run(0.3);
    EXPECT_FLOAT_EQ(h.camera->letterboxAmount, 0);
    EXPECT_FLOAT_EQ(h.camera->orthographicSize, 36);

    LogCapture log;
    // The size stays the same and only the orientation number goes from 3 to 4, so a layout has to
    // be triggered by either of them. The new log capture makes sure the line found belongs to
    // this turn.
    h.platform->screen.setLandscapeRight(true);  // turned over: laid out again
    h.run(kStep);
    EXPECT_EQ(h.main->PrevOrientation, 4);
    EXPECT_TRUE(log.contains("screenChange!!!"));

    h.platform->screen.setSize(1080, 1920);
    h.run(0.8);
    EXPECT_TRUE(h.main->isPortrait);
    EXPECT_FLOAT_EQ(h.camera->orthographicSize, 64);
    EXPECT_FLOAT_EQ(h.camera->letterboxAmount, 0);
}

TEST(Layout, MissingHudObjectsAreReportedOnceAndLeftOut) {
    // This core has no HUD objects at all. The portrait size is a wide one, so the layout also
    // reaches for the menu and the life bar. Three layouts follow, and each field may be reported
    // in just one of them.
    Core c(1536, 2048);
    LogCapture log;
    c.run(0.5);
    c.platform->screen.setSize(2048, 1536);
    c.run(0.5);
    c.platform->screen.setSize(1536, 2048);
    c.run(0.5);
    for (const char* field : {"portraitCameraChilds", "landscapeCanvas", "timeTextGroup", "menuGroup", "lifeBar",
                              "landscapeMukiButton"}) {
        const std::string line = std::string("mainScript: ") + field + " is not set";
        const auto first = log.text().find(line);
        EXPECT_NE(first, std::string::npos) << field;
        // The search goes on behind the first hit. If there was none, npos + 1 wraps to 0 and the
        // whole text is searched again, so a missing line fails the check above and not this one.
        EXPECT_EQ(log.text().find(line, first + 1), std::string::npos) << field;
    }
    EXPECT_FLOAT_EQ(c.camera->orthographicSize, 64);
}

TEST(LandscapeButton, ShowsForFiveSecondsAndATapKeepsItUp) {
    Hud h(1080, 1920);
    h.main->landscapeButtonDown();
    EXPECT_TRUE(h.button->activeSelf());
    h.run(4);
    // The second tap comes with about a second left and sets the time back to the full five. The
    // button therefore lasts until 9 s: it is up at 8.5 s and gone at 9.5 s.
    h.main->landscapeButtonDown();
    EXPECT_FLOAT_EQ(h.main->landscapeVisibledDuration, 5);
    h.run(4.5);  // 8.5 s
    EXPECT_TRUE(h.button->activeSelf());
    h.run(1);
    EXPECT_FALSE(h.button->activeSelf());
    EXPECT_FLOAT_EQ(h.main->landscapeVisibledDuration, 0);
}

TEST(LandscapeButton, ATapDuringTheFadeOutIsLost) {
    Hud h(1080, 1920);
    h.main->landscapeButtonDown();
    // The five seconds are over, but the object stays active until the fade ends. A tap in this
    // gap starts no new period, and 0.3 s later the button is hidden.
    h.run(5.1);  // fading out
    EXPECT_TRUE(h.button->activeSelf());
    h.main->landscapeButtonDown();
    h.run(0.3);
    EXPECT_FALSE(h.button->activeSelf());
    EXPECT_FLOAT_EQ(h.main->landscapeVisibledDuration, 0);
}

TEST(MukiButton, TurnsTheScreenAndLogs) {
    Hud h(1080, 1920);
    LogCapture log;
    // The argument tells which way the screen is held now, not which way it should go: true turns
    // portrait into landscape and false goes back.
    h.main->mukiChangeButtonDown(true);
    EXPECT_EQ(h.platform->screen.orientation(), Orientation::LandscapeLeft);
    EXPECT_TRUE(log.contains("mukiChangeButton isPortrait = True"));
    h.main->mukiChangeButtonDown(false);
    EXPECT_EQ(h.platform->screen.orientation(), Orientation::Portrait);
    EXPECT_TRUE(log.contains("mukiChangeButton isPortrait = False"));
}

// ---- developer keys -----------------------------------------------------------

TEST(DeveloperKeys, TimeScaleWhileHeldAndNothingOutsideTheDeveloperMode) {
    Hud h(1080, 1920);
    Input& in = *h.platform->input;
    in.keyDown(Key::F1);
    h.run(2 * kStep);
    EXPECT_EQ(h.w.time().timeScale, 1);  // not in the developer mode
    h.main->debugEnabled = true;
    // F1 was pressed before the developer mode was on and has been held since. It still works now,
    // so the key is read as held and not at the moment it goes down.
    h.run(kStep);
    EXPECT_EQ(h.w.time().timeScale, 10);
    in.keyUp(Key::F1);
    in.keyDown(Key::F2);
    h.run(kStep);
    EXPECT_EQ(h.w.time().timeScale, 100);
    in.keyUp(Key::F2);
    // With no key held the scale returns to 1, so no separate key is needed to end the fast run.
    h.run(kStep);
    EXPECT_EQ(h.w.time().timeScale, 1);
}

TEST(DeveloperKeys, F5AndEscapeToggleThePanel) {
    Hud h(1080, 1920);
    h.main->debugEnabled = true;
    GameObject* panel = h.w.createObject("debugCanvas");
    panel->setActive(false);
    h.main->debugCanvas = panel;
    h.platform->input->keyDown(Key::F5);
    h.run(kStep);
    EXPECT_FALSE(panel->activeSelf());  // on the release
    h.platform->input->keyUp(Key::F5);
    h.run(kStep);
    EXPECT_TRUE(panel->activeSelf());
    // Escape acts when it goes down, unlike F5, so no release is sent before the check.
    h.platform->input->keyDown(Key::Escape);
    h.run(kStep);
    EXPECT_FALSE(panel->activeSelf());
}

// Also when the run draws nothing else (headless): the picture's frame is drawn all the same.
TEST(DeveloperKeys, F12TakesAScreenshotAtWholeUnitsAndPutsEverythingBack) {
    const auto dir = std::filesystem::temp_directory_path() / ("farm_screenshot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The screenshot goes to the current directory, so the test moves into its own directory and
    // remembers where it came from.
    const auto home = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (const bool drawing : {true, false}) {
        SCOPED_TRACE(drawing ? "drawing every frame" : "drawing only when asked");
        // Both rounds give the file the same name, because the clock stands still. Removing the
        // old one first means the file found later was written in this round. The name is the
        // clock's time without leading zeros.
        std::filesystem::remove(dir / "2024_3_5_14_7_9_45.png");
        Hud h(288, 512);
        h.platform->renderer->setDrawing(drawing);
        h.main->debugEnabled = true;
        GameObject* dog = h.w.createObject("dog");
        // The dog is rounded for the picture as an object with an animator, and the layer as a
        // child of para. The depth of 3 stays, and -7.5 goes to the even -8.
        dog->addComponent<SpriteAnimator>();
        dog->setLocalPosition({1.4f, 2.6f, 3});
        GameObject* para = h.w.createObject("para");
        GameObject* layer = h.w.createObject("layer", para);
        layer->setLocalPosition({-7.5f, 0.25f, 0});
        h.main->para = para;
        Vec3 drawnDog, drawnLayer;
        // The callback runs after the drawing, while the positions are still rounded. It is the
        // one place where the test can see them, since they are restored before the frame returns.
        h.platform->renderer->afterRender.push_back([&](const Image&) {
            if (!h.main->backScreenshot) return;  // only the frame of the picture
            drawnDog = dog->localPosition();
            drawnLayer = layer->localPosition();
        });
        h.platform->input->keyDown(Key::F12);
        h.platform->input->keyUp(Key::F12);
        h.run(kStep);  // the release, and the picture in the same frame
        EXPECT_EQ(drawnDog, (Vec3{1, 3, 3}));
        EXPECT_EQ(drawnLayer, (Vec3{-8, 0, 0}));
        EXPECT_EQ(dog->localPosition(), (Vec3{1.4f, 2.6f, 3}));
        EXPECT_EQ(layer->localPosition(), (Vec3{-7.5f, 0.25f, 0}));
        EXPECT_FALSE(h.main->backScreenshot);
        EXPECT_TRUE(std::filesystem::exists(dir / "2024_3_5_14_7_9_45.png"));
    }
    // The working directory goes back first, so the process is not left inside a directory that is
    // about to be removed.
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
}

// ---- camera aspect components -------------------------------------------------

TEST(CameraAspect, ViewportFitsTheDesignAspect) {
    using V = core::CameraAspectComponents::Viewport;
    // The exact comparison works because the results are rounded to two decimals. The design ratio
    // 640 / 1136 is 0.563: on the 4:3 screen the width is 0.563 / 0.75 = 0.75 and each bar 0.12.
    // On the tall screen the height is 0.4615 / 0.563 = 0.82 and each bar 0.09.
    auto eq = [](V a, V b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; };
    // A 4:3 screen is wider than the design: bars left and right.
    EXPECT_TRUE(eq(core::CameraAspectComponents::viewportFor(1136, 640, 1536, 2048), V{0.12f, 0, 0.75f, 1}));
    // A 19.5:9 screen is taller: bars top and bottom.
    EXPECT_TRUE(eq(core::CameraAspectComponents::viewportFor(1136, 640, 1080, 2340), V{0, 0.09f, 1, 0.82f}));
    EXPECT_TRUE(eq(core::CameraAspectComponents::viewportFor(1136, 640, 640, 1136), V{}));
}

TEST(CameraAspect, TheSecondSetsTheViewSizeForNarrowScreens) {
    // On the tall screen the size is 320 * 2340 / 1080 = 693.33, and the background's alpha
    // becomes 0.1. The 4:3 screen is not narrow, so size 5 and alpha 1 stay.
    for (auto [w, h, size, alpha] : {std::tuple{1080, 2340, 693.33333f, 0.1f}, std::tuple{1536, 2048, 5.0f, 1.0f}}) {
        Core c(w, h);
        GameObject* cam = c.w.createObject("other");
        // The second component is added to an inactive object and wakes on activation, when the
        // camera it changes is already there.
        cam->setActive(false);
        auto* camera = cam->addComponent<Camera2D>();
        cam->addComponent<core::CameraAspectComponents2>();
        cam->setActive(true);
        EXPECT_NEAR(camera->orthographicSize, size, 1e-3) << w << "x" << h;
        EXPECT_FLOAT_EQ(camera->background.a, alpha);
    }
}

}  // namespace
