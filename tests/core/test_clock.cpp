// The story's clock on the farm scene: which scene object the clock pass
// brings up and what it is told, the keys it saves, the hand-over timings,
// the last work, the clock lines, the day dots and the 2030 rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/main_script.hpp"
#include "app/register.hpp"
#include "core/stand_ins.hpp"
#include "engine/clock.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/save_store.hpp"
#include "engine/trace.hpp"
#include "engine/ui/ui.hpp"

namespace core {
namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using engine::GameObject;
using engine::TimeSpan;
using Messages = std::vector<std::string>;
// One frame of play. Durations given to play are rounded to whole frames, so play(2.6) runs 156
// frames and play(kStep) exactly one.
constexpr double kStep = 1.0 / 60.0;

DateTime at(int year, int month, int day, int hour, int minute, int second = 0) {
    return DateTime::make(year, month, day, hour, minute, second);
}

engine::PlatformOptions platformOptions() {
    engine::PlatformOptions o;
    o.dataDir = FARM_DATA_DIR;
    return o;
}

// Each test gets its own world, save directory and pair of hand-set clocks. A test prepares the
// store, calls boot to load the farm and run one frame, then moves time with play or setClock and
// reads the result from the store, the scene slots and the traced messages.
class FarmClock : public ::testing::Test {
protected:
    FarmClock() {
        // The process id and the test name keep tests that run side by side apart; the removal
        // below clears what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("farm-clock-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        // The services take plain pointers to members of this fixture, so the destructor has to
        // clear them before those members go.
        auto& s = world.services();
        s.deviceClock = &device;
        s.trustedClock = &trusted;
        s.notifications = &notes;
        world.setDataDirectory(FARM_DATA_DIR);
        farm::registerGameComponents();
        freshSave();
        // The sink captures this and files scene messages under the path of the object they went
        // to, in the order sent. Other trace lines and other methods are dropped, so an exact
        // comparison of a message list isn't disturbed by them.
        engine::trace().setSink([this](const nlohmann::json& line) {
            if (line.value("kind", "") != "message") return;
            static const std::set<std::string> scene{"run", "loop", "reset", "carryEvent", "firstDream"};
            const std::string method = line["details"].value("method", "");
            if (scene.count(method)) sent[line.value("path", "")].push_back(method);
        });
    }
    // The order matters. The sink goes first so that tearing down objects can't write into sent
    // any more, the objects go while the services they may use are still set, and only then are
    // the services cleared.
    ~FarmClock() override {
        engine::trace().setSink(nullptr);
        world.destroyAll();
        world.services() = {};
        fs::remove_all(dir);
    }

    // A new install: an empty save of its own.
    void freshSave() {
        // The counter gives each save a new subdirectory, so a test can call this once per case
        // and start from nothing each time.
        auto next = engine::SaveStore::open(dir / std::to_string(saves++));
        // The services are pointed at the new store before the move below, because that assignment
        // destroys the old store and would otherwise leave them holding a dangling pointer for a
        // moment.
        world.services().saveStore = next.get();
        store = std::move(next);
        // The toxin is not under test here: with the farewell seen it stands still,
        // so the long jumps of the clock below never kill the dog.
        store->setBool("OVER_ENDING", true);
    }

    // Both clocks jump; the trusted one stays `behind` the device clock.
    void setClock(DateTime t, TimeSpan behind = {}) {
        // The date and the game time of the jump are kept together; play derives later clock
        // readings from this pair. A negative `behind` puts the trusted clock ahead of the device.
        base = t;
        trustedBehind = behind;
        baseGameTime = world.time().time;
        device.set(t);
        trusted.set(t - behind);
    }

    // Loads the farm at device time t; its start (the first clock pass) runs in the first frame.
    mainScript* boot(DateTime t) {
        // The clocks are set before the load and don't move during the first frame, so what the
        // start pass saves can be compared with t to the exact value.
        setClock(t);
        sent.clear();  // a new scene: new objects that were told nothing yet
        EXPECT_TRUE(world.loadSceneNow("farm"));
        // Loading replaces the scene, so main is looked up again on each boot; pointers taken from
        // an earlier boot must not be used afterwards.
        main = world.findWithTag("Main")->getComponent<mainScript>();
        world.frame(kStep);
        return main;
    }

    // Frames of 1/60 s; the clocks run with the game time unless frozen.
    void play(double seconds, bool clocksRun = true) {
        // With clocksRun false the frames still advance the game time but both clocks stand still,
        // which lets a test read a displayed time that can't tick on.
        for (int n = static_cast<int>(std::lround(seconds / kStep)); n > 0; --n) {
            if (clocksRun) {
                // The game time still belongs to the previous frame here, so kStep is added to get
                // the time of the frame about to run. Working from the base rather than adding to
                // the last reading keeps rounding errors from piling up over many frames.
                const DateTime t = base + TimeSpan::fromSeconds(world.time().time + kStep - baseGameTime);
                device.set(t);
                trusted.set(t - trustedBehind);
            }
            world.frame(kStep);
        }
    }

    // Several hours can share one slot: the night hours lead to the same object, so got(zone(0))
    // also holds what was sent at 22:00. An index outside the list throws.
    GameObject* zone(int hour) const { return main->timeZoneObjects.at(mainScript::zoneNumberOf(hour)).get(); }
    GameObject* lastWork(int stage) const { return main->lastWorkObjects.at(static_cast<size_t>(stage)).get(); }
    // The scene messages sent to a slot, from the trace: the hours' stand-ins and the story's scenes alike.
    const Messages& got(const GameObject* o) { return sent[o->path()]; }

    // Names of every scene slot that is up.
    std::vector<std::string> activeScenes() const {
        // The names come in a fixed order: hour slots, last work, then sleep, wake-up and death.
        // Comparing with a one-element vector therefore also proves that no other slot is up.
        std::vector<std::string> names;
        for (const auto* list : {&main->timeZoneObjects, &main->lastWorkObjects})
            for (const Obj& o : *list)
                if (o->activeSelf()) names.push_back(o->name);
        for (const Obj& o : {main->isSleepObject, main->wakeupObject, main->deadObject})
            if (o->activeSelf()) names.push_back(o->name);
        return names;
    }
    // Searches the same slots as activeScenes and returns null for an unknown name.
    GameObject* slot(const std::string& name) const {
        for (const auto* list : {&main->timeZoneObjects, &main->lastWorkObjects})
            for (const Obj& o : *list)
                if (o->name == name) return o.get();
        for (const Obj& o : {main->isSleepObject, main->wakeupObject, main->deadObject})
            if (o->name == name) return o.get();
        return nullptr;
    }
    // 0 means the bars are open and 0.5 that they are fully closed.
    float letterbox() const { return main->mainCamera->letterboxAmount; }
    engine::BlurFocusFilter* blur() const { return main->mainCamera->gameObject().getComponent<engine::BlurFocusFilter>(); }

    // Messages pile up over the whole life of a scene and are cleared only by boot, so
    // expectations after a jump list the earlier messages too.
    std::map<std::string, Messages> sent;
    fs::path dir;
    int saves = 0;
    engine::ManualClock device, trusted;
    engine::RecordingNotifications notes;
    std::unique_ptr<engine::SaveStore> store;
    engine::World world;
    // Declared after world because it is built from it; members are destroyed in reverse order, so
    // the platform goes first, and the world goes before the store and the clocks.
    engine::Platform platform{world, platformOptions()};
    mainScript* main = nullptr;
    DateTime base;
    TimeSpan trustedBehind;
    double baseGameTime = 0;
};

// ---- set-up and the start pass ---------------------------------------------------

TEST_F(FarmClock, FreshInstallEntersTheHourAndSavesTheChangeOnlyWhenHourOrDayDiffer) {
    struct Case {
        DateTime start;
        const char* scene;
        Messages messages;
        bool savesChange;
    };
    // The stored default is 2020-05-25 11:20:56: hour 11 on any 25th matches it.
    const Case cases[] = {
        {at(2023, 6, 25, 11, 40), "_11", {"loop"}, false},
        {at(2031, 1, 25, 11, 59, 59), "_11", {"loop"}, false},
        {at(2023, 6, 26, 11, 40), "_11", {"run"}, true},
        {at(2023, 6, 25, 10, 40), "_10", {"run"}, true},
        {at(2023, 6, 25, 12, 10), "_12", {"carryEvent"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toString());
        freshSave();
        boot(c.start);
        EXPECT_EQ(activeScenes(), std::vector<std::string>{c.scene});
        EXPECT_EQ(got(zone(c.start.hour())), c.messages);
        EXPECT_EQ(store->getDateTime("START_DATE", {}), c.start);
        // Asking for the key itself tells an unwritten change from one saved with the default
        // value, which reading the date could not do.
        EXPECT_EQ(store->hasKey("TIME_ZONE_CHANGE_TIME"), c.savesChange);
        if (c.savesChange) {
            EXPECT_EQ(store->getDateTime("TIME_ZONE_CHANGE_TIME", {}), c.start);
        }
        EXPECT_FLOAT_EQ(letterbox(), 0.5f) << "the start pass closes the bars at once";
        // Long enough for the bars to be held and then opened over 1.5 s.
        play(2.6);
        EXPECT_FLOAT_EQ(letterbox(), 0);
    }
}

TEST_F(FarmClock, EveryLoadRegistersTheChannelCancelsAndCountsTheNotices) {
    // A stored death count is set back to 0 and leaves the notice count alone, so {4, 2} ends as
    // {0, 2}. Without a death the load counts one more notice, up to 3: 2 becomes 3 and 3 stays 3.
    struct Case {
        int dead, shown;
        int deadAfter, shownAfter;
    };
    const Case cases[] = {{0, 0, 0, 1}, {0, 2, 0, 3}, {0, 3, 0, 3}, {4, 0, 0, 0}, {4, 2, 0, 2}};
    int loads = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DEAD " << c.dead << ", shown " << c.shown);
        store->setInt("DEAD", c.dead);
        store->setInt("FIRST_INFOMATION_COUNT", c.shown);
        boot(at(2023, 6, 25, 11, 40));
        ++loads;
        EXPECT_EQ(store->getInt("DEAD", -1), c.deadAfter);
        EXPECT_EQ(store->getInt("FIRST_INFOMATION_COUNT", -1), c.shownAfter);
        // The recorder lives as long as the fixture and its count runs on over the loads, hence
        // the comparison with a running number rather than with 1.
        EXPECT_EQ(notes.cancelCount(), loads);
    }
    ASSERT_FALSE(notes.channels().empty());
    EXPECT_EQ(notes.channels().back(),
              (engine::NotificationChannel{"rarozazarari", "mavik tolvane", "mavik tolvane", engine::kImportanceHigh}));
    // The first start stays the first start.
    EXPECT_EQ(store->getDateTime("START_DATE", {}), at(2023, 6, 25, 11, 40));
}

TEST_F(FarmClock, RestartAfterAStoredChangePicksTheMessage) {
    // The stored change stands for the previous run and `start` for the moment of the restart.
    // Together they choose the message, decide whether a new change is saved and select eyes or
    // bars for the opening.
    struct Case {
        const char* what;
        DateTime changed, start;
        const char* scene;
        Messages messages;
        bool savesChange;
        bool eyes;  // the eyes open in place of the bars
    };
    // Only the hour and the day of the month are compared, so the same day and hour a month later
    // still counts as no change. A loop needs more than 60 s since the stored change: 61 s gives
    // loop, exactly 60 s gives run. Noon hours get carryEvent on the first entry of a day, and run
    // after that.
    const Case cases[] = {
        {"first entry into noon", at(2023, 6, 25, 11, 30), at(2023, 6, 25, 12, 0), "_12", {"carryEvent"}, true, false},
        {"a later noon hour of the same day", at(2023, 6, 25, 12, 5), at(2023, 6, 25, 13, 20), "_13", {"run"}, true,
         false},
        {"the next day after 15:40", at(2023, 6, 25, 15, 40), at(2023, 6, 26, 13, 20), "_13", {"carryEvent"}, true,
         false},
        {"same hour, 61 s on", at(2023, 6, 25, 13, 20, 0), at(2023, 6, 25, 13, 21, 1), "_13", {"loop"}, false, false},
        {"same hour, exactly loopSecond on", at(2023, 6, 25, 13, 20, 0), at(2023, 6, 25, 13, 21, 0), "_13", {"run"},
         false, false},
        {"same hour and day of another month", at(2023, 5, 25, 13, 5), at(2023, 6, 25, 13, 20), "_13", {"loop"},
         false, false},
        {"hour 15 never loops", at(2023, 6, 25, 15, 0), at(2023, 6, 25, 15, 30), "_15", {"run"}, false, false},
        {"the same evening", at(2023, 6, 25, 22, 10), at(2023, 6, 25, 23, 30), "dreamParent", {"run"}, false, true},
        {"the next morning of that night", at(2023, 6, 25, 22, 10), at(2023, 6, 26, 3, 0), "dreamParent", {"run"},
         false, true},
        {"04:59:59 is still that night", at(2023, 6, 25, 22, 10), at(2023, 6, 26, 4, 59, 59), "dreamParent", {"run"},
         false, true},
        {"05:00 is hour 5", at(2023, 6, 25, 22, 10), at(2023, 6, 26, 5, 0), "_5", {"run"}, true, false},
        {"the next night", at(2023, 6, 25, 22, 10), at(2023, 6, 26, 22, 30), "dreamParent", {"firstDream", "run"},
         true, false},
        {"a night after a day hour", at(2023, 6, 25, 21, 30), at(2023, 6, 26, 2, 0), "dreamParent",
         {"firstDream", "run"}, true, false},
        {"an evening after that morning's night", at(2023, 6, 25, 3, 0), at(2023, 6, 25, 23, 0), "dreamParent",
         {"firstDream", "run"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshSave();
        // Written before boot, since the first pass already reads it.
        store->setDateTime("TIME_ZONE_CHANGE_TIME", c.changed);
        boot(c.start);
        EXPECT_EQ(activeScenes(), std::vector<std::string>{c.scene});
        EXPECT_EQ(got(zone(c.start.hour())), c.messages);
        // A restart within one night keeps the old date although the hour differs: 22:10 stays
        // stored at 23:30 and at 04:59:59, and is replaced at 05:00.
        EXPECT_EQ(store->getDateTime("TIME_ZONE_CHANGE_TIME", {}), c.savesChange ? c.start : c.changed);
        // After 1.1 s the four-second opening of the eyes is still running, so the blur filter
        // tells the two ways of opening apart. The further 4 s carry either one past its end.
        play(1.1);
        EXPECT_EQ(blur()->enabled(), c.eyes);
        play(4);
        EXPECT_FALSE(blur()->enabled());
        EXPECT_FLOAT_EQ(letterbox(), 0);
    }
}

// ---- during play ------------------------------------------------------------------

TEST_F(FarmClock, AnHourChangeResetsTheOldSceneBehindTheBarsAndBringsUpTheNew) {
    // Three seconds before noon: 2.6 s go to the opening of the start's bars, and the rest leaves
    // the change itself to be met frame by frame.
    boot(at(2023, 6, 25, 11, 59, 57));
    play(2.6);  // the start's bars are open again
    ASSERT_EQ(letterbox(), 0);
    // Single frames stop the loop right after the pass that notices noon, which makes t0 below an
    // exact zero for the timings. The guard ends the wait after 600 frames, ten seconds, if the
    // change never comes.
    for (int guard = 0; main->timeZoneChangeTime.hour() != 12 && guard < 600; ++guard) play(kStep);
    ASSERT_EQ(main->timeZoneChangeTime.hour(), 12);
    EXPECT_EQ(store->getDateTime("TIME_ZONE_CHANGE_TIME", {}), main->timeZoneChangeTime);

    // One sample a frame: seconds since the pass that found the change, bar amount, new scene up.
    struct Sample {
        double at;
        float amount;
        bool up;
    };
    std::vector<Sample> samples;
    const double t0 = world.time().time;
    while (world.time().time - t0 < 4) {
        play(kStep);
        samples.push_back({world.time().time - t0, letterbox(), zone(12)->activeSelf()});
        // Until the new scene is up, the old one has to stay visible and must not have been reset,
        // which ties the reset to the moment of the switch behind closed bars.
        if (!samples.back().up) {
            EXPECT_TRUE(zone(11)->activeSelf());
            EXPECT_EQ(got(zone(11)), Messages{"loop"});
        }
    }
    auto first = [&](auto pred) { return std::find_if(samples.begin(), samples.end(), pred); };
    // Frames needn't fall exactly on the wanted second, so the sample closest in time is taken.
    auto nearest = [&](double t) {
        return *std::min_element(samples.begin(), samples.end(), [t](const Sample& a, const Sample& b) {
            return std::fabs(a.at - t) < std::fabs(b.at - t);
        });
    };
    const auto up = first([](const Sample& s) { return s.up; });
    const auto closed = first([](const Sample& s) { return s.amount == 0.5f; });
    // Amounts below 0.5 also occur while the bars are closing, so only samples after the fully
    // closed one count as opening.
    const auto opening = first([&](const Sample& s) { return s.at > closed->at && s.amount < 0.5f; });
    const auto open = first([](const Sample& s) { return s.amount == 0; });
    ASSERT_TRUE(up != samples.end() && closed != samples.end() && opening != samples.end() && open != samples.end());
    // Three frames, 0.05 s, cover the delay with which a routine started in one frame shows its
    // effect in a later one.
    const double frames = 3 * kStep;

    // Closed over 1 s, the old scene reset and the new one up, held 1 s, opened over 1.5 s;
    // both ways through 0.15 at half time.
    EXPECT_NEAR(nearest(0.5).amount, 0.15f, 0.01);
    EXPECT_NEAR(closed->at, 1.0, frames);
    EXPECT_NEAR(up->at, 1.0, frames);
    EXPECT_NEAR(opening->at, 2.0, frames);
    // Half of the 1.5 s opening.
    EXPECT_NEAR(nearest(opening->at + 0.75).amount, 0.15f, 0.01);
    EXPECT_NEAR(open->at - opening->at, 1.5, frames);
    EXPECT_TRUE(std::all_of(up, samples.end(), [](const Sample& s) { return s.up; }));

    EXPECT_FALSE(zone(11)->activeSelf());
    // The loop comes from the start pass: on an empty save, hour 11 on a 25th matches the stored
    // default.
    EXPECT_EQ(got(zone(11)), (Messages{"loop", "reset"}));
    EXPECT_EQ(got(zone(12)), Messages{"carryEvent"});
    EXPECT_EQ(activeScenes(), std::vector<std::string>{"_12"});
}

TEST_F(FarmClock, TheHalfWayPointOfClosingBarsIsReachedAtHalfTime) {
    boot(at(2023, 6, 25, 11, 40));
    play(2.6);
    main->letterBoxClose(1);
    play(0.5);
    // 0.15 rather than the 0.25 a straight line would give: the first half of the time covers less
    // than a third of the way.
    EXPECT_NEAR(letterbox(), 0.15f, 0.01);
    // Together with the half second above this makes 1.05 s, just past the end of the one-second
    // closing.
    play(0.55);
    EXPECT_FLOAT_EQ(letterbox(), 0.5f);
    // Checked without running a frame in between, so a zero duration must act inside the call
    // itself.
    main->letterBoxOpen(0);
    EXPECT_FLOAT_EQ(letterbox(), 0) << "no duration: in the same step";
}

TEST_F(FarmClock, TheEyesOpenAndCloseOnTheBlurFilterAndKeepTheirTimeWithoutACamera) {
    // Opening raises the eyelid from 0 and closing lowers it from 64. The lengths are those of the
    // whole routine, 4.0 s and 3.5 s.
    struct Case {
        bool open;
        double length;
        float eyelidAt1_5, eyelidAt3;  // 1 s into their second phase; 0.5 s into the third
    };
    const Case cases[] = {{true, 4.0, 17, 49}, {false, 3.5, 39, 7}};
    boot(at(2023, 6, 25, 11, 40));
    play(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open ? "open" : "close");
        // Puts the bars in a known state, so that the final 0 or 0.5 is judged from the same start
        // in both cases.
        main->letterBoxOpen(0);
        const engine::RoutineHandle h = c.open ? main->blueLetterBoxOpen() : main->blueLetterBoxClose();
        EXPECT_TRUE(blur()->enabled());
        EXPECT_FLOAT_EQ(blur()->eyelid, c.open ? 0 : 64);
        play(1.5);
        EXPECT_NEAR(blur()->eyelid, c.eyelidAt1_5, 1);
        EXPECT_FLOAT_EQ(blur()->blurSize, 10);
        play(1.5);
        EXPECT_NEAR(blur()->eyelid, c.eyelidAt3, 1);
        // Three seconds have been played, so this runs the remainder and three frames more: 1.05 s
        // for opening, 0.55 s for closing.
        play(c.length - 3 + 3 * kStep);
        EXPECT_FALSE(world.scheduler().running(h));
        EXPECT_FALSE(blur()->enabled());
        EXPECT_FLOAT_EQ(blur()->blurSize, c.open ? 0.12f : 10);
        if (!c.open) {
            EXPECT_FLOAT_EQ(blur()->eyelid, 0);
        }
        EXPECT_FLOAT_EQ(letterbox(), c.open ? 0 : 0.5f);
    }
    // Without a camera there is nothing to draw on, yet the routines must last as long as before.
    // Each is checked three frames before its end, still running, and three frames after it,
    // finished.
    main->mainCamera = {};
    for (const Case& c : cases) {
        const engine::RoutineHandle h = c.open ? main->blueLetterBoxOpen() : main->blueLetterBoxClose();
        play(c.length - 3 * kStep);
        EXPECT_TRUE(world.scheduler().running(h)) << c.length;
        play(6 * kStep);
        EXPECT_FALSE(world.scheduler().running(h)) << c.length;
    }
}

TEST_F(FarmClock, AStoppedHandOverBringsNothingUp) {
    // What the death relies on: the running hand-over is the one in handOver.
    boot(at(2023, 6, 25, 11, 59, 58));
    // Stops in the frame that notices the change, while the hand-over is still closing the bars
    // and the scenes have not been switched.
    for (int guard = 0; main->timeZoneChangeTime.hour() != 12 && guard < 600; ++guard) play(kStep);
    ASSERT_TRUE(main->handOver);
    main->stopRoutine(main->handOver);
    // Well past the one second after which an undisturbed hand-over would have brought up the noon
    // scene.
    play(3);
    EXPECT_EQ(activeScenes(), std::vector<std::string>{"_11"});
    EXPECT_TRUE(got(zone(12)).empty());
}

TEST_F(FarmClock, OneNightRunsFrom22To459) {
    // The stored change lies in the same hour and day, yet the scene gets run, not loop: hour 21,
    // like 15, starts from the beginning on a restart.
    store->setDateTime("TIME_ZONE_CHANGE_TIME", at(2023, 6, 25, 21, 0));
    boot(at(2023, 6, 25, 21, 59, 58));
    // Two seconds reach 22:00 and one more closes the bars, so the switch falls within the four.
    play(4);
    EXPECT_EQ(got(zone(21)), (Messages{"run", "reset"}));
    EXPECT_EQ(got(zone(22)), (Messages{"firstDream", "run"}));

    // The first jump crosses midnight and ends at 00:00:01; the second ends at 04:59:58, two
    // seconds short of the end of the night.
    for (DateTime t : {at(2023, 6, 25, 23, 59, 58), at(2023, 6, 26, 4, 59, 55)}) {
        setClock(t);
        play(3);
    }
    EXPECT_EQ(got(zone(0)), (Messages{"firstDream", "run"})) << "still the same night";
    EXPECT_EQ(activeScenes(), std::vector<std::string>{"dreamParent"});

    // Passes 05:00 after two seconds, which leaves two for closing the bars and switching.
    play(4);
    EXPECT_EQ(got(zone(0)), (Messages{"firstDream", "run", "reset"}));
    EXPECT_EQ(got(zone(5)), Messages{"run"});
    EXPECT_EQ(activeScenes(), std::vector<std::string>{"_5"});
}

// ---- the last work ----------------------------------------------------------------

TEST(LastWorkStage, ByHoursAfterTheSixthDay) {
    // Hours below 0 mean the last work hasn't begun. Stage 0 covers hours 0 to 19, hours 20, 21
    // and 22 have a stage each, and 23 onwards stays in stage 4.
    const std::pair<int, int> cases[] = {{-30, -1}, {-1, -1}, {0, 0}, {19, 0}, {20, 1},
                                         {21, 2},   {22, 3},  {23, 4}, {500, 4}};
    for (auto [hour, stage] : cases) EXPECT_EQ(mainScript::lastWorkNumberGet(hour), stage) << hour;
}

TEST_F(FarmClock, TheLastWorkStartsAt144HoursAndRestartsIntoItsStage) {
    const DateTime first = at(2023, 6, 19, 10, 37);
    // The stage comes from whole hours beyond 144: 166 h gives 22 and so stage 3, 300 h gives 156
    // and stage 4. The hour is saved only when the stage differs from the stored one, so 150.5 h
    // with a stored 3 keeps 3 instead of writing 6.
    struct Case {
        double hours;  // after the first start
        int storedHour;  // "LASTWORK_HOUR" before the load; -1 none
        const char* scene;
        Messages messages;
        int savedHour;
    };
    const Case cases[] = {
        {143 + 59.0 / 60, -1, "_10", {"run"}, -1},
        {144, -1, "lastWork_0", {"run"}, 0},
        {150.5, 3, "lastWork_0", {"run"}, 3},  // stage 0 has no loop
        {164, -1, "lastWork_1", {"run"}, 20},
        {164.5, 20, "lastWork_1", {"loop"}, 20},
        {166, 21, "lastWork_3", {"run"}, 22},
        {166.5, 22, "lastWork_3", {"run"}, 22},
        {300, -1, "lastWork_4", {"run"}, 156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << " h");
        freshSave();
        store->setDateTime("START_DATE", first);
        // The key is left out when the case has none, so the final read with default -1 can show
        // that nothing was written.
        if (c.storedHour != -1) store->setInt("LASTWORK_HOUR", c.storedHour);
        boot(first + TimeSpan::fromHours(c.hours));
        EXPECT_EQ(activeScenes(), std::vector<std::string>{c.scene});
        EXPECT_EQ(got(slot(c.scene)), c.messages);
        EXPECT_EQ(store->getInt("LASTWORK_HOUR", -1), c.savedHour);
    }
}

TEST_F(FarmClock, StagesFollowInPlay) {
    const DateTime first = at(2023, 6, 19, 10, 37);
    store->setDateTime("START_DATE", first);
    // Three seconds before hour 20, which is still stage 0.
    boot(first + TimeSpan::fromHours(144 + 20) - TimeSpan::fromSeconds(3));
    EXPECT_EQ(got(lastWork(0)), Messages{"run"});
    // Three seconds to the change, then 1 s closing, 1 s held and 1.5 s opening make 6.5 s; the
    // last half second is margin.
    play(7);
    EXPECT_EQ(got(lastWork(0)), (Messages{"run", "reset"}));
    EXPECT_EQ(got(lastWork(1)), Messages{"run"});
    EXPECT_EQ(activeScenes(), std::vector<std::string>{"lastWork_1"});
    EXPECT_EQ(store->getInt("LASTWORK_HOUR", -1), 20);
    EXPECT_FLOAT_EQ(letterbox(), 0);
}

TEST_F(FarmClock, TheLastWorkBeginningInPlayTakesDownTheSceneThatIsUp) {
    struct Case {
        const char* what;
        DateTime first;
        const char* before;  // the scene up before the sixth day is full
    };
    // On the first second of an hour the scene still up is the previous hour's, not the current one's.
    const Case cases[] = {
        {"on the first second of an hour", at(2023, 6, 19, 10, 0), "_9"},
        {"within an hour", at(2023, 6, 19, 10, 37), "_10"},
        {"on the first second of the night", at(2023, 6, 19, 22, 0), "_21"},
        {"at night", at(2023, 6, 19, 2, 30), "dreamParent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshSave();
        store->setDateTime("START_DATE", c.first);
        // Three seconds before the sixth day is full. A first start at 10:00 gives 09:59:57, so
        // the new hour and the last work fall due in the same second.
        boot(c.first + TimeSpan::fromDays(6) - TimeSpan::fromSeconds(3));
        ASSERT_EQ(activeScenes(), std::vector<std::string>{c.before});
        play(7);
        // The scene of the hour that has just begun must not come up beside the last work or in
        // its place.
        EXPECT_EQ(activeScenes(), std::vector<std::string>{"lastWork_0"});
        EXPECT_EQ(got(slot(c.before)).back(), "reset");
        EXPECT_EQ(got(lastWork(0)), Messages{"run"});
        EXPECT_FLOAT_EQ(letterbox(), 0);
    }
}

// ---- what the pass shows ---------------------------------------------------------

TEST_F(FarmClock, TheTrustedClockShowsBesideTheDeviceClockFromAMinuteApart) {
    // Under 60 s apart, in either direction, only the device time shows. From 60 s on the trusted
    // time takes the first line and the device time moves to the second: 60 s behind 09:05:07
    // gives 09:04:07 above 09:05:07.
    struct Case {
        int behindSeconds;
        const char* line0;
        const char* line1;  // null: the second line is hidden
    };
    const Case cases[] = {
        {0, "09:05:07", nullptr},  {59, "09:05:07", nullptr},   {-59, "09:05:07", nullptr},
        {60, "09:04:07", "09:05:07"}, {-60, "09:06:07", "09:05:07"}, {3600, "08:05:07", "09:05:07"},
    };
    boot(at(2023, 6, 25, 9, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behindSeconds);
        setClock(at(2023, 6, 25, 9, 5, 7), TimeSpan::fromSeconds(c.behindSeconds));
        // The clocks are frozen so that the text is exact to the second; 1.1 s leaves room for the
        // clock pass, which comes once a second.
        play(1.1, false);
        EXPECT_EQ(main->timeTexts[0]->text, c.line0);
        EXPECT_EQ(main->yearTexts[0]->text, "2023");
        EXPECT_EQ(main->yearTexts[1]->gameObject().activeSelf(), c.line1 != nullptr);
        if (c.line1) {
            EXPECT_EQ(main->timeTexts[1]->text, c.line1);
        }
    }
}

TEST_F(FarmClock, TheDayDotsCountDaysSinceTheFirstStartUpToSeven) {
    const DateTime first = at(2023, 6, 19, 10, 37);
    store->setDateTime("START_DATE", first);
    boot(first);
    // Whole days plus one, held between 1 and 7: 5.5 days give six dots, 40 days stay at seven,
    // and a clock set two days before the first start still shows one.
    const std::pair<double, const char*> cases[] = {
        {0, "."}, {0.99, "."}, {1, ".."}, {5.5, "......"}, {6, "......."}, {40, "......."}, {-2, "."},
    };
    for (auto [days, dots] : cases) {
        setClock(first + TimeSpan::fromDays(days));
        play(1.1, false);
        EXPECT_EQ(main->dayText->text, dots) << days << " days";
    }
}

// ---- the cold sleep and 2030 -------------------------------------------------------

TEST_F(FarmClock, AfterTheWakeUpTheClockShowsTheYear2030) {
    // A device year before 2030 is shown as 2030 with month, day and time kept; 29 February 2028
    // becomes the 28th because 2030 has no leap day. From 2030 on the date is shown as it is and
    // nothing is armed.
    struct Case {
        DateTime device, shown;
        bool armsTheEnd;  // "BACK_TO_THE_2030" saved true
    };
    const Case cases[] = {
        {at(2028, 2, 29, 10, 0), at(2030, 2, 28, 10, 0), true},
        {at(2029, 6, 1, 23, 15), at(2030, 6, 1, 23, 15), true},
        {at(2030, 3, 1, 10, 0), at(2030, 3, 1, 10, 0), false},
        {at(2033, 3, 1, 10, 0), at(2033, 3, 1, 10, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device.toString());
        freshSave();
        store->setBool("OVER_2030", true);
        boot(c.device);
        EXPECT_EQ(main->now, c.shown);
        EXPECT_EQ(main->yearTexts[1]->gameObject().activeSelf(), c.armsTheEnd) << "the device year shows apart";
        // The adjusted year stands in the second line when it differs from the device's, otherwise
        // in the first, the only one shown.
        EXPECT_EQ(main->yearTexts[c.armsTheEnd ? 1 : 0]->text, std::to_string(c.shown.year()));
        EXPECT_EQ(store->getBool("BACK_TO_THE_2030", false), c.armsTheEnd);
        EXPECT_EQ(activeScenes().size(), 1u);
    }
}

TEST_F(FarmClock, NoParcelAfterTheWakeUp) {
    store->setBool("OVER_2030", true);
    // The same day and time of day give carryEvent on an empty save without this flag.
    boot(at(2028, 6, 25, 12, 10));
    EXPECT_EQ(got(zone(12)), Messages{"run"});
}

TEST_F(FarmClock, TheArmedEndOf2030StartsTheWakeUpOnce) {
    store->setBool("OVER_2030", true);
    store->setBool("BACK_TO_THE_2030", true);
    boot(at(2030, 1, 1, 0, 0, 30));
    EXPECT_TRUE(main->isEndOf2030);
    // The default is true, so only a false really written to the save passes: the flag is used up
    // by the first pass and can't start the wake-up again.
    EXPECT_FALSE(store->getBool("BACK_TO_THE_2030", true));
    play(3);
    EXPECT_EQ(got(main->wakeupObject.get()), Messages{"run"});
    EXPECT_EQ(activeScenes(), std::vector<std::string>{"wakeup"});

    // Unarmed, 2030 goes on with the hours.
    freshSave();
    store->setBool("OVER_2030", true);
    // Hour 0 belongs to the night, hence the dream scene below.
    boot(at(2030, 1, 1, 0, 0, 30));
    EXPECT_FALSE(main->isEndOf2030);
    EXPECT_EQ(activeScenes(), std::vector<std::string>{"dreamParent"});
}

TEST_F(FarmClock, TheColdSleepHoldsUntil2030ThenWakesOnce) {
    store->setBool("IS_SLEEP", true);
    boot(at(2027, 5, 1, 10, 0));
    EXPECT_EQ(got(main->isSleepObject.get()), Messages{"run"});
    play(0.5);
    EXPECT_FLOAT_EQ(letterbox(), 0.5f) << "closed until the cold sleep opens the bars itself";
    // With the half second before, 3.1 s have passed, beyond the 2.5 s the wait and the opening
    // take.
    play(2.6);
    EXPECT_FLOAT_EQ(letterbox(), 0) << "the cold sleep opened them over 1.5 s after 1 s";
    EXPECT_EQ(activeScenes(), std::vector<std::string>{"sleep"});
    EXPECT_EQ(got(main->isSleepObject.get()), Messages{"run"}) << "only the start pass";

    // Two seconds before 2030, so the year turns during play and not at a load; the remaining two
    // seconds cover the switch.
    setClock(at(2029, 12, 31, 23, 59, 58));
    play(4);
    EXPECT_EQ(got(main->wakeupObject.get()), Messages{"run"});
    EXPECT_TRUE(main->wakeupObject->activeSelf());
}

// ---- grass tufts ------------------------------------------------------------------

TEST_F(FarmClock, EighteenTuftsSpreadAroundTheCamera) {
    // firstX is the rounded camera x, minus 90, minus or plus 5: a camera at 9.5 rounds to 10 and
    // gives -85 with the lowest random values and -75 with the highest.
    struct Case {
        float cameraX;
        bool highest;
        float firstX;  // the tuft at offset -90
    };
    // The camera x is rounded half to even; each tuft lands within 5 of its place.
    // (A camera at 10.5 would put the leftmost slot 90.5 behind it, where the tuft wraps at once.)
    const Case cases[] = {{9.5f, false, 10 - 95}, {9.5f, true, 10 - 85}, {11.5f, false, 12 - 95}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cameraX << (c.highest ? " highest" : " lowest"));
        // Must be in force before the first frame, when the tufts are placed, and lasts until the
        // end of this pass of the loop. Both branches name the base type because the conditional
        // needs one common type.
        engine::ScopedRandom pinned(c.highest ? std::unique_ptr<engine::RandomSource>(new engine::HighestRandom)
                                              : std::unique_ptr<engine::RandomSource>(new engine::LowestRandom));
        // The steps of boot are done by hand here, since the camera has to be moved after the load
        // but before the first frame.
        setClock(at(2023, 6, 25, 11, 40));
        ASSERT_TRUE(world.loadSceneNow("farm"));
        main = world.findWithTag("Main")->getComponent<mainScript>();
        main->mainCamera->gameObject().setPosition({c.cameraX, 0, -10});
        // The spawner alone: the tufts' own script would follow the camera as the hour moves it.
        for (const auto& component : main->kusaTemplate->components())
            if (component->typeName() == "kusaScript") component->setEnabled(false);
        world.frame(kStep);
        std::vector<engine::Vec3> tufts;
        for (const auto& o : world.objects())
            if (!o->destroyed() && o->name == "kusa(Clone)") tufts.push_back(o->position());
        ASSERT_EQ(tufts.size(), 18u);
        // The slots are 10 apart, from offset -90 to +80. The comparison relies on the world
        // listing the tufts in the order they were spawned.
        for (size_t i = 0; i < tufts.size(); ++i)
            EXPECT_EQ(tufts[i], (engine::Vec3{c.firstX + 10 * static_cast<float>(i), -31, 0})) << i;
    }
}

}  // namespace
}  // namespace core
