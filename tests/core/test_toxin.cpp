// The dog's toxin: derived constants, the floor, the catch-up with death and
// its saves, the hand-over to the death scene, the background notifications
// and the restart on coming back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <tuple>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/main_script.hpp"
#include "core/notify.hpp"
#include "core/remote_config.hpp"
#include "core/text_storage.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/render/camera.hpp"
#include "engine/save_store.hpp"

namespace fs = std::filesystem;
using engine::DateTime;
using engine::TimeSpan;
using core::Obj;

namespace {

const DateTime kStart = DateTime::make(2021, 3, 10, 9, 0, 0);
constexpr float kMaxLife = 100;

// Counts overlapping hits too, because each search resumes one character after the last hit; the
// tuning test uses it to tell one report from several.
size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// A scene object's record of the messages it answered.
struct SceneProbe : engine::Component {
    // Kept in arrival order, so a test can check that "run" came before "reset", and that nothing
    // else came.
    std::vector<std::string> got;
    void reset() { got.push_back("reset"); }
    void run() { got.push_back("run"); }
    static const engine::MessageTable table;
    const engine::MessageTable* messages() const override { return &table; }
};
const engine::MessageTable SceneProbe::table{{"reset", &SceneProbe::reset}, {"run", &SceneProbe::run}};

// Builds a small world around the script under test: one manual clock, a real save store in its
// own temporary directory and a notification service that only records. Tests set fields directly
// and call the script's methods themselves, so a result depends only on the values given, not on
// frames or real time.
class ToxinTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');  // parameterised names hold a '/'
        // The process id and the test name together keep parallel runs from sharing a save
        // directory.
        dir = fs::temp_directory_path() / ("farm-toxin-" + std::to_string(::getpid()) + "-" + name);
        // Clears what an earlier run under the same name may have left, since a stale save would
        // change what toxinStart() reads.
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        // An empty scene is enough for the restart on coming back to have something to load; that
        // test looks for its load message in the log.
        std::ofstream(dir / "scenes" / "start.json") << R"({"objects": []})";
        store = engine::SaveStore::open(dir);
        auto& s = world.services();
        // Device and trusted time share one clock, so they cannot disagree and a single advance()
        // moves both.
        s.deviceClock = &clock;
        s.trustedClock = &clock;
        s.saveStore = store.get();
        s.notifications = &notes;
        world.setDataDirectory(dir);

        engine::GameObject* kidney = world.createObject("kidney");
        kidney->tag = "Mavik";
        mavik = kidney->addComponent<dureza::mavikScript>();
        engine::GameObject* mainObject = world.createObject("main");
        mainObject->tag = "Main";
        rc = mainObject->addComponent<core::remoteConfigScript>();
        engine::GameObject* textObject = world.createObject("textStrage", mainObject);
        texts = textObject->addComponent<core::textStorage>();
        texts->notificationWeaker = {"ja weak", "", "ko weak", "en weak", "zh weak"};
        texts->notificationDying = {"ja dying", "", "ko dying", "en dying", "zh dying"};
        texts->notificationDead = {"ja dead", "", "ko dead", "en dead", "zh dead"};
        m = mainObject->addComponent<core::mainScript>();
        // The clock pass and the set-up are not under test: only the calls made here run.
        m->setEnabled(false);

        // With these values a full bar is 100 / (72 * 3600) * 1.2, about 0.000463 toxin per
        // second, and the floor settles at 100 * (1 - 24/72), about 66.7. Many expected numbers
        // below rest on them, so changing one here shifts those tests.
        rc->maxDeadTime = 72;
        rc->minDeadTime = 24;
        rc->weakerPoint = 0.7f;
        rc->toxinNeedSecond = 600;
        rc->oneBlockBreakTime = 1;
        rc->boostBlockLength = 60;
        rc->needBoostCount = 3;
        m->remoteConfig = rc;
        m->mavik = mavik;
        m->textStorageRef = texts;
        // Picks the fourth entry of each text list above, which is why the notification table
        // expects the "en" strings.
        m->languageNumber = 3;
        m->maxLife = kMaxLife;
        // The growth per second is the default power times (1.5 - curve value), the curve being
        // read at the toxin's place between floor and maximum. A linear curve therefore gives 1.5
        // times the power at the floor and 0.5 times at the top.
        m->toxinCurve = engine::AnimationCurve::linear();
        m->startDate = kStart;
        m->now = kStart;
        m->over2030 = false;
        m->debugEnabled = false;
        m->isDead = false;
        m->overEnding = false;
        m->isReward = false;
        m->isPause = false;
        // With no scenes and no camera set, a death in most tests has nothing to hand over; the
        // hand-over test fills these in itself.
        m->timeZoneObjects.clear();
        m->lastWorkObjects.clear();
        m->deadObject = {};
        m->mainCamera = {};
        m->handOver = {};
        // restart() runs this set-up again on the same recorder, which still holds its channel, so
        // it is registered only the first time.
        if (notes.channels().empty())
            core::LocalPushNotification::RegisterChannel(&notes, "rarozazarari", "mavik tolvane", "mavik tolvane");
        // A run starts from a fresh save.
        for (const char* key : {"TOXIN_VALUE", "CASH_TOXIN_UPDATE_TIME", "OVER_ENDING", "START_DATE", "DEAD"})
            store->deleteKey(key);
        clock.set(kStart);
        // Must come after the tuning values and the key deletions: it derives the powers from the
        // former and falls back to a toxin of 20 because of the latter.
        m->toxinStart();
    }
    void TearDown() override {
        // The objects go first, while the store their services point to still exists; the store is
        // then closed before its directory is deleted.
        world.destroyAll();
        store.reset();
        fs::remove_all(dir);
    }

    // The catch-up from `from` to `to` starting at toxin v.
    void catchUp(float v, DateTime from, DateTime to) {
        // Sets now directly and leaves the manual clock alone. isDead is not cleared here, so a
        // caller that has already killed the dog must reset it first or the update does nothing.
        m->toxinValue = v;
        m->cashToxinUpdateTime = from;
        m->now = to;
        m->toxinUpdate();
    }
    // Records the keys written from here on.
    void watchWrites() {
        // The observer holds its own reference to the set, so putting a new set in the member
        // later leaves no dangling pointer behind in the store.
        written = std::make_shared<std::set<std::string>>();
        store->setWriteObserver([keys = written](std::string_view key, std::string_view, std::string_view) {
            keys->emplace(key);
        });
    }
    // A fresh game for the next case of a table.
    void restart() {
        // The fixture object itself stays: the recorder keeps its counts and lists, so tests
        // compare differences, while every component pointer is replaced and older copies of them
        // become invalid.
        TearDown();
        SetUp();
    }

    fs::path dir;
    engine::World world;
    engine::ManualClock clock;
    engine::RecordingNotifications notes;
    std::unique_ptr<engine::SaveStore> store;
    // The world owns the components; these pointers are valid from SetUp() until destroyAll().
    dureza::mavikScript* mavik = nullptr;
    core::remoteConfigScript* rc = nullptr;
    core::textStorage* texts = nullptr;
    core::mainScript* m = nullptr;
    std::shared_ptr<std::set<std::string>> written;
};

TEST(LocalPushNotification, OneHighChannelAndNotificationsOnIt) {
    engine::RecordingNotifications notes;
    core::LocalPushNotification::RegisterChannel(&notes, "rarozazarari", "mavik tolvane", "mavik tolvane");
    EXPECT_EQ(notes.channels(), (std::vector<engine::NotificationChannel>{
                                    {"rarozazarari", "mavik tolvane", "mavik tolvane", engine::kImportanceHigh}}));
    engine::LogCapture log;
    core::LocalPushNotification::AddSchedule(&notes, "t", "m", 2, 90, "dying");
    EXPECT_TRUE(log.contains("Notification add schedule ----- "));
    // The arguments and the stored record differ in order: the call passes title, text, badge,
    // seconds and name, and the name comes before the title in the record.
    EXPECT_EQ(notes.pending(),
              (std::vector<engine::Notification>{{"rarozazarari", "dying", "t", "m", "icon_small", "icon_large", 2, 90}}));
    core::LocalPushNotification::AllClear(&notes);
    EXPECT_TRUE(notes.pending().empty());
    // Cancelling empties the pending list only; the full history of what was scheduled remains.
    EXPECT_EQ(notes.scheduled().size(), 1u);
    EXPECT_EQ(notes.cancelCount(), 1);
    // A build without the service: the calls do nothing.
    core::LocalPushNotification::AddSchedule(nullptr, "t", "m", 0, 1, "dead");
    core::LocalPushNotification::AllClear(nullptr);
}

// ---- derived constants and the floor

TEST_F(ToxinTest, StartDerivesGrowthAndBlockPowerFromTheTuning) {
    struct Case {
        // The block power is maximum * breakTime / (needSecond + boostLength * boostCount *
        // breakTime). First case: 100 / (600 + 60 * 3 * 1) = 100/780. Second: 100 * 2 / (300 + 10
        // * 1 * 2) = 200/320, which shows that the break time also scales the boost part of the
        // divisor.
        float maxDead, needSecond, breakTime;
        int boostLength, boostCount;
        float power, block;
    } cases[] = {
        {72, 600, 1, 60, 3, 100.0f / (72 * 3600) * 1.2f, 100.0f / 780},
        {24, 300, 2, 10, 1, 100.0f / (24 * 3600) * 1.2f, 200.0f / 320},
    };
    for (const Case& c : cases) {
        rc->maxDeadTime = c.maxDead;
        rc->toxinNeedSecond = c.needSecond;
        rc->oneBlockBreakTime = c.breakTime;
        rc->boostBlockLength = c.boostLength;
        rc->needBoostCount = c.boostCount;
        m->toxinStart();
        EXPECT_FLOAT_EQ(m->defaultToxinPower, c.power) << c.maxDead;
        EXPECT_FLOAT_EQ(m->blockPower, c.block) << c.maxDead;
    }
    // Nothing saved yet: a fifth of the maximum, computed up to the start date.
    EXPECT_FLOAT_EQ(m->toxinValue, 0.2f * kMaxLife);
    EXPECT_EQ(m->cashToxinUpdateTime, kStart);
    EXPECT_FLOAT_EQ(mavik->lifeBarWeakerLineValue, 0.7f);
}

TEST_F(ToxinTest, FloorRisesOverTheFirstWeekThenHolds) {
    // About 66.7. The floor climbs in a straight line to this over seven days, so 1.75 days give a
    // quarter, about 16.7. A time before the start counts as zero days, not as a negative floor.
    const float top = kMaxLife * (1 - 24.0f / 72);
    const struct {
        double days;
        float floor;
    } cases[] = {{-1, 0}, {0, 0}, {1.75, top / 4}, {3.5, top / 2}, {7, top}, {30, top}};
    for (const auto& c : cases)
        EXPECT_NEAR(m->toxinLifeLimitLine(kStart.addDays(c.days)), c.floor, 1e-4) << c.days << " days";
    // This flag removes the floor altogether, even at day 10, where it would otherwise be at its
    // top.
    m->over2030 = true;
    EXPECT_EQ(m->toxinLifeLimitLine(kStart.addDays(10)), 0);
}

TEST_F(ToxinTest, CatchUpLiftsToTheFloorAndSlowsTowardsTheMaximum) {
    const float p = m->defaultToxinPower;
    const DateTime week = kStart.addDays(8);
    // Eight days is past the rising week, so the floor is the same at both ends of the ten seconds
    // and only the growth shows.
    const float floor = m->toxinLifeLimitLine(week);
    // Below the floor (blocks pushed it there): lifted, then grows at 1.5 p.
    catchUp(floor - 20, week, week.addSeconds(10));
    EXPECT_NEAR(m->toxinValue, floor + 1.5f * p * 10, 1e-4);
    // Near the top the linear curve leaves half of p.
    const float v = floor + 0.99f * (kMaxLife - floor);
    catchUp(v, week, week.addSeconds(10));
    EXPECT_NEAR(m->toxinValue, v + 0.51f * p * 10, 1e-4);
    EXPECT_FALSE(m->isDead);
    EXPECT_FLOAT_EQ(store->getFloat("TOXIN_VALUE", -1), m->toxinValue);
    EXPECT_EQ(store->getDateTime("CASH_TOXIN_UPDATE_TIME", {}), week.addSeconds(10));
    // Both bar marks are fractions of the maximum, the gray one for the toxin and the black one
    // for the floor at the new time.
    EXPECT_NEAR(mavik->lifeBarGrayValue, m->toxinValue / kMaxLife, 1e-6);
    EXPECT_NEAR(mavik->lifeBarBlackValue, m->toxinLifeLimitLine(week.addSeconds(10)) / kMaxLife, 1e-6);
}

TEST_F(ToxinTest, ClockSetBackAddsNothingAndMovesTheBase) {
    const DateTime base = kStart.addHours(2);
    catchUp(50, base, base.addHours(-1));
    EXPECT_FLOAT_EQ(m->toxinValue, 50);
    // The base follows the clock back to 10:00. Had it stayed at 11:00, the hour up to then would
    // have counted as no growth at all.
    EXPECT_EQ(m->cashToxinUpdateTime, base.addHours(-1));
    EXPECT_EQ(store->getDateTime("CASH_TOXIN_UPDATE_TIME", {}), base.addHours(-1));
}

TEST_F(ToxinTest, WeaknessFromTheWeakerPointOn) {
    const struct {
        float toxin;
        bool weak;
    } cases[] = {{69.9f, false}, {70, true}, {95, true}};
    for (const auto& c : cases) {
        // An empty span adds no growth, so the weakness is judged on exactly the toxin given. The
        // limit is inclusive: 0.7 * 100 = 70 is already weak.
        catchUp(c.toxin, kStart, kStart);
        EXPECT_EQ(m->dogWeaker, c.weak) << c.toxin;
    }
}

TEST_F(ToxinTest, GrayMarkStaysWhileItShakes) {
    mavik->lifeBarGrayValue = 0.123f;
    mavik->isLifeBarEffect = true;
    catchUp(50, kStart, kStart.addSeconds(1));
    EXPECT_FLOAT_EQ(mavik->lifeBarGrayValue, 0.123f);
}

TEST_F(ToxinTest, FrozenAfterTheFarewellAndInDeveloperStandStill) {
    for (int c = 0; c < 2; ++c) {
        m->overEnding = c == 0;
        m->debugEnabled = c == 1;
        m->debugToxinValue = 0;
        catchUp(50, kStart, kStart.addDays(1));
        EXPECT_FLOAT_EQ(m->toxinValue, 50) << c;
        // The base stands still together with the toxin, which tells this freeze from an update
        // that merely added nothing.
        EXPECT_EQ(m->cashToxinUpdateTime, kStart) << c;
    }
}

// ---- death

TEST_F(ToxinTest, AStepReachingExactlyTheMaximumKills) {
    // Whole steps of exactly 5: a constant curve of 0.5 leaves p itself.
    m->toxinCurve = engine::AnimationCurve::constant(0, 1, 0.5f);
    const struct {
        float toxin;
        bool dead;
    } cases[] = {{94.5f, false}, {95, true}};
    for (const auto& c : cases) {
        m->isDead = false;
        // Replaces the derived power: 0.5 a second over one ten-second step adds exactly 5, so
        // 94.5 ends at 99.5 alive and 95 at 100 dead.
        m->defaultToxinPower = 0.5f;
        catchUp(c.toxin, kStart, kStart.addSeconds(10));
        EXPECT_EQ(m->isDead, c.dead) << c.toxin;
        EXPECT_FLOAT_EQ(m->toxinValue, c.toxin + 5) << c.toxin;
    }
    EXPECT_TRUE(mavik->isBlock);
    // Died within the day: one day lost, the saved toxin set back to 0.45 of the maximum. A start
    // moved past now would hold the day count at 0: it stops at now.
    EXPECT_FLOAT_EQ(store->getFloat("TOXIN_VALUE", -1), 0.45f * kMaxLife);
    EXPECT_EQ(store->getDateTime("START_DATE", {}), kStart.addSeconds(10));
    EXPECT_EQ(store->getInt("DEAD", 0), 1);
    // The dead dog's base stays where it was and nothing more runs.
    EXPECT_EQ(m->cashToxinUpdateTime, kStart);
    m->now = kStart.addDays(2);
    m->toxinUpdate();
    // In memory the toxin stays at the maximum that killed the dog; only the saved value went down
    // to 45.
    EXPECT_FLOAT_EQ(m->toxinValue, 100);
}

TEST_F(ToxinTest, DeathSetsTheStoryBackByTheDaysAway) {
    const struct {
        double playedDays, daysAway;  // before the last computation, and since it
        // The days since the last computation are rounded to the nearest whole, a half going to
        // the even number, and count as at least one: 0.1 and 0.4 give 1, 2.5 gives 2 and 3.5
        // gives 4. Days played before the last computation do not count.
        int lost;
        bool noSave;
    } cases[] = {{1, 0.1, 1, false}, {0, 0.4, 1, false}, {1, 2.5, 2, false},
                 {1, 3.4, 3, false}, {1, 3.5, 4, false}, {1, 3.4, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.daysAway) + (c.noSave ? " no-save" : ""));
        m->isDead = false;
        // Both flags go together: developer mode with saving off. Each case sets them afresh, so
        // the last one cannot leak into others.
        m->debugEnabled = m->debugNotSave = c.noSave;
        m->debugToxinValue = 99;  // non-zero: the developer toxin still moves
        watchWrites();
        const DateTime from = kStart.addDays(c.playedDays);
        const DateTime to = from.addDays(c.daysAway);
        engine::LogCapture log;
        catchUp(99.99f, from, to);
        ASSERT_TRUE(m->isDead);
        EXPECT_TRUE(log.contains("------------ He is dead. --------------"));
        EXPECT_TRUE(log.contains("dead : back to " + std::to_string(c.lost) + " days!! ---"));
        EXPECT_EQ(store->getInt("DEAD", 0), c.lost);
        if (c.noSave) {
            // The days lost are written even with saving off, and nothing else is. The checks
            // further down are skipped because the store still holds the values of the case
            // before.
            EXPECT_EQ(*written, std::set<std::string>{"DEAD"});
            continue;
        }
        // The zone of the base goes with it when first kept and whenever it changes.
        written->erase("CASH_TOXIN_UPDATE_UTC_OFFSET");
        EXPECT_EQ(*written, (std::set<std::string>{"TOXIN_VALUE", "CASH_TOXIN_UPDATE_TIME", "START_DATE", "DEAD"}));
        EXPECT_FLOAT_EQ(store->getFloat("TOXIN_VALUE", -1), 0.45f * kMaxLife);
        // The saved base moves to the moment of death, although the base in memory stays at the
        // last computation.
        EXPECT_EQ(store->getDateTime("CASH_TOXIN_UPDATE_TIME", {}), to);
        // Each case counts from the same start date, because a death changes the saved date and
        // not the one in memory. With 0.4 days played and one day lost, the moved start would lie
        // ahead of now, so now is saved.
        EXPECT_EQ(store->getDateTime("START_DATE", {}), std::min(kStart.addDays(c.lost), to));
        // The moved start lies ahead of now only when more days were lost than the game has run.
        EXPECT_EQ(log.contains("start is change now!!!!!!!"), to < kStart.addDays(c.lost));
    }
}

// A scene change whose first second is still hidden when the dog dies: the
// old scene goes, the new one comes.
engine::Routine sceneChange(Obj oldScene, Obj newScene) {
    co_await engine::seconds(1);
    if (oldScene) oldScene->setActive(false);
    if (newScene) {
        newScene->setActive(true);
        newScene->world().sendMessage(newScene.get(), "run");
    }
    // Keeps the routine alive after the switch, so a death at 1.5 seconds still interrupts a
    // running change.
    co_await engine::seconds(1);
}

TEST_F(ToxinTest, DeathDuringAHandOverLeavesOnlyTheDeathScene) {
    // One death on each side of the switch at one second: at 0.5 the old scene is still up, at 1.5
    // the new one is.
    for (double diesAfter : {0.5, 1.5}) {
        restart();
        SCOPED_TRACE(diesAfter);
        auto scene = [&](const char* name, bool active) {
            engine::GameObject* o = world.createObject(name);
            o->addComponent<SceneProbe>();
            o->setActive(active);
            return o;
        };
        engine::GameObject* night = scene("night", false);
        engine::GameObject* hour10 = scene("hour10", true);
        engine::GameObject* hour11 = scene("hour11", false);
        engine::GameObject* stage0 = scene("lastWork_0", false);
        engine::GameObject* deathScene = scene("dead", false);
        m->timeZoneObjects = {night, hour10, hour11};
        m->lastWorkObjects = {stage0};
        m->deadObject = deathScene;
        engine::GameObject* camera = world.createObject("camera");
        m->mainCamera = camera->addComponent<engine::Camera2D>();
        // Kept in the script's own handle, since that is how a death finds the change it has to
        // stop.
        m->handOver = m->startRoutine(sceneChange(hour10, hour11), "timeZoneChange");

        world.runFor(diesAfter, 0.05);
        // One step is enough: close to the top about half of the power is left, so ten seconds add
        // roughly 0.0023 to 99.999.
        catchUp(99.999f, kStart, kStart.addSeconds(10));
        ASSERT_TRUE(m->isDead);
        // Long enough for the stopped change to have switched scenes had it gone on, and for the
        // death scene to finish coming in.
        world.runFor(8, 0.05);

        for (engine::GameObject* o : {night, hour10, hour11, stage0})
            EXPECT_FALSE(o->activeSelf()) << o->name;
        EXPECT_TRUE(deathScene->activeSelf());
        // Exactly one message: the death scene is started once and is not swept up in the reset of
        // the others.
        EXPECT_EQ(deathScene->getComponent<SceneProbe>()->got, std::vector<std::string>{"run"});
        // The scene that was up when the dog died is reset; a stopped change never brings its new one.
        const std::vector<std::string> expected11 =
            diesAfter < 1 ? std::vector<std::string>{} : std::vector<std::string>{"run", "reset"};
        EXPECT_EQ(hour11->getComponent<SceneProbe>()->got, expected11);
        EXPECT_EQ(hour10->getComponent<SceneProbe>()->got,
                  diesAfter < 1 ? std::vector<std::string>{"reset"} : std::vector<std::string>{});
        auto* noise = camera->getComponent<engine::TvNoiseFilter>();
        ASSERT_NE(noise, nullptr);
        EXPECT_TRUE(noise->enabled());
        EXPECT_FLOAT_EQ(m->mainCamera->letterboxAmount, 0);
    }
}

// ---- forecast and notifications

struct NotificationCase {
    const char* what;
    float power;  // per second; the curve is a constant 0.5, so this is the growth itself
    float toxin;
    bool overEnding;
    // The forecast adds a minute to the death and puts "dying" half an hour before it. In the
    // first case 23.4375 / 0.078125 = 300 steps make 3000 seconds to weakness and 684 steps make
    // 6840 to death, so "dead" is at 6900, "dying" at 5040 and "dog1" midway at 4020. The badge
    // counts the warnings so far; the "dog" entries do not raise it.
    std::vector<std::tuple<std::string, int, int, std::string>> expected;  // name, seconds, badge, text
};

// Each table row gets its own fixture and so its own recorder, which means the pending list holds
// that row's notifications alone.
class ToxinNotifications : public ToxinTest, public ::testing::WithParamInterface<NotificationCase> {};

// Growth steps of 5/64 or 5/128 keep every sum exact, so the seconds are whole steps.
INSTANTIATE_TEST_SUITE_P(
    Table, ToxinNotifications,
    ::testing::Values(
        NotificationCase{"weak_in_50_minutes", 1.0f / 128, 46.5625f, false,
                         {{"weaker", 3000, 1, "en weak"},
                          {"dog1", 4020, 1, ""},
                          {"dying", 5040, 2, "en dying"},
                          {"dead", 6900, 3, "en dead"}}},
        NotificationCase{"weak_in_2_hours", 1.0f / 128, 13.75f, false,
                         {{"dog0", 3600, 0, ""},
                          {"weaker", 7200, 1, "en weak"},
                          {"dog1", 8220, 1, ""},
                          {"dying", 9240, 2, "en dying"},
                          {"dead", 11100, 3, "en dead"}}},
        NotificationCase{"already_weak", 1.0f / 256, 75, false,
                         {{"dog1", 2300, 0, ""}, {"dying", 4600, 1, "en dying"}, {"dead", 6460, 2, "en dead"}}},
        NotificationCase{"dies_in_20_minutes", 1.0f / 128, 90.625f, false, {{"dead", 1260, 1, "en dead"}}},
        NotificationCase{"after_the_farewell", 1.0f / 128, 46.5625f, true, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_P(ToxinNotifications, PauseSchedulesFromTheForecast) {
    const NotificationCase& c = GetParam();
    m->over2030 = true;  // no floor
    m->toxinCurve = engine::AnimationCurve::constant(0, 1, 0.5f);
    m->defaultToxinPower = c.power;
    m->toxinValue = c.toxin;
    m->overEnding = c.overEnding;
    m->onApplicationPause(true);

    std::vector<std::tuple<std::string, int, int, std::string>> got;
    for (const engine::Notification& n : notes.pending()) {
        got.emplace_back(n.name, n.secondsAhead, n.badge, n.text);
        EXPECT_EQ(n.title, "\xF0\x9F\x90\xB6");
        EXPECT_EQ(n.channel, "rarozazarari");
        EXPECT_EQ(n.smallIcon, "icon_small");
        EXPECT_EQ(n.largeIcon, "icon_large");
    }
    // The order counts as well: the notifications are expected from the soonest to the latest.
    EXPECT_EQ(got, c.expected);
}

TEST_F(ToxinTest, ForecastOfACurveThatNeverReachesTheMaximumStopsAtThirtyDays) {
    // Above 1.5 the curve turns the growth negative: the toxin never gets there.
    m->toxinCurve = engine::AnimationCurve::constant(0, 1, 2);
    m->toxinValue = 40;
    m->now = kStart.addDays(8);
    engine::LogCapture log;
    // Two zeros stand for "no forecast", and the pause below then schedules nothing, rather than
    // something due at once.
    EXPECT_EQ(m->deadAndWeakerSecondsGet(), (std::array<int, 2>{0, 0}));
    EXPECT_TRUE(log.contains("no death within 30 days"));
    m->onApplicationPause(true);
    EXPECT_TRUE(notes.pending().empty());
}

TEST_F(ToxinTest, ForecastAgreesWithTheCatchUp) {
    // At the usual 0.7 a toxin of 70 would be weak from the outset and the first forecast would be
    // 0; at 0.9 there is a span to measure.
    rc->weakerPoint = 0.9f;
    m->toxinValue = 70;  // above the week's floor, which the catch-up would lift it to
    m->now = kStart.addDays(8);
    // The seconds to weakness come first and those to death second, the reverse of the order in
    // the method's name.
    const auto [w, d] = m->deadAndWeakerSecondsGet();
    EXPECT_GT(w, 0);
    EXPECT_GT(d, w);
    // Forecast and catch-up both move in ten-second steps, so w - 10 and d - 10 below are the last
    // step before each event.
    EXPECT_EQ(w % 10, 0);
    EXPECT_EQ(d % 10, 0);
    // The catch-up over the forecast span must agree: alive just before, dead at the end.
    const DateTime from = m->now;
    // Every call starts again from 70 at the same moment, so the four spans are independent. The
    // deadly one has to be last, as a dead dog is no longer updated.
    catchUp(70, from, from.addSeconds(w));
    EXPECT_TRUE(m->dogWeaker);
    catchUp(70, from, from.addSeconds(w - 10));
    EXPECT_FALSE(m->dogWeaker);
    catchUp(70, from, from.addSeconds(d - 10));
    EXPECT_FALSE(m->isDead);
    catchUp(70, from, from.addSeconds(d));
    EXPECT_TRUE(m->isDead);
}

TEST_F(ToxinTest, ComingBackRestartsAfterFifteenMinutesOrAClockSetBack) {
    const struct {
        const char* what;
        // The limit is exclusive: 900 seconds away is still a short break and 901 restarts. A
        // negative span restarts too, whatever its length, while a rewarded video never does, even
        // after an hour.
        double away;  // seconds
        bool reward;
        bool restart;
    } cases[] = {{"14:59", 899, false, false},
                 {"15:00", 900, false, false},
                 {"15:01", 901, false, true},
                 {"clock set back", -60, false, true},
                 {"rewarded video", 3600, true, false}};
    for (const auto& c : cases) {
        restart();
        SCOPED_TRACE(c.what);
        m->isReward = c.reward;
        m->onApplicationPause(true);
        EXPECT_EQ(m->isPause, !c.reward);
        // Taken after the pause, and as a difference, because the recorder's count runs on across
        // the restarts of this loop.
        const int cancels = notes.cancelCount();
        clock.advance(TimeSpan::fromSeconds(c.away));
        m->onApplicationPause(false);
        EXPECT_FALSE(m->isPause);
        EXPECT_EQ(notes.cancelCount(), cancels + 1);
        engine::LogCapture log;
        // The load happens in the next frame and not inside the call, so without this frame the
        // log would hold no load message.
        world.frame(0.02);
        EXPECT_EQ(log.contains("scene \"start\" loaded"), c.restart);
    }
}

// ---- tuning values that slipped through

TEST_F(ToxinTest, UnusableTuningValuesAreReportedOnceAndNeverReachTheSave) {
    const struct {
        const char* what;
        float maxDead, minDead, needSecond;
    } cases[] = {
        {"maxDeadTime 0", 0, 24, 600},
        {"maxDeadTime negative", -72, 24, 600},
        {"maxDeadTime NaN", NAN, 24, 600},
        {"block divisor 0", 72, 24, -180},
        {"floor above the maximum", 72, -72, 600},
    };
    for (const auto& c : cases) {
        restart();
        SCOPED_TRACE(c.what);
        rc->maxDeadTime = c.maxDead;
        rc->minDeadTime = c.minDead;
        rc->toxinNeedSecond = c.needSecond;
        engine::LogCapture log;
        // Runs a second time, now with the bad values; the set-up had already derived good ones
        // from the usual tuning.
        m->toxinStart();
        EXPECT_TRUE(std::isfinite(m->defaultToxinPower));
        EXPECT_TRUE(std::isfinite(m->blockPower));
        EXPECT_GE(m->blockPower, 0);
        for (int pass = 1; pass <= 3; ++pass) {
            // The toxin carries over from pass to pass, so a bad value would spread and show in a
            // later one. Days 4, 8 and 12 cover both the rising floor and the settled one.
            catchUp(m->toxinValue, kStart.addDays(pass * 4), kStart.addDays(pass * 4).addHours(1));
            EXPECT_TRUE(std::isfinite(m->toxinValue));
            EXPECT_TRUE(std::isfinite(store->getFloat("TOXIN_VALUE", 0)));
            EXPECT_TRUE(std::isfinite(mavik->lifeBarBlackValue));
            EXPECT_TRUE(std::isfinite(mavik->lifeBarGrayValue));
        }
        const auto forecast = m->deadAndWeakerSecondsGet();
        EXPECT_GE(forecast[0], 0);
        EXPECT_GE(forecast[1], 0);
        // The one report has to cover the start, three catch-ups and the forecast together; this
        // line also prints the log when it fails.
        EXPECT_LE(count(log.text(), "unusable"), 1u) << log.text();
        EXPECT_EQ(count(log.text(), "unusable"), std::string(c.what) == "floor above the maximum" ? 0u : 1u);
    }
}

TEST_F(ToxinTest, FloorAtTheMaximumCountsAsTheTop) {
    // minDeadTime below 0 puts the floor over the maximum: no division by a
    // negative span, the dog simply dies at the first step.
    rc->minDeadTime = -72;
    // toxinStart() is not called again: the floor reads the tuning at each update, so the new
    // value counts at once and lifts the toxin from 10 past the maximum.
    catchUp(10, kStart.addDays(8), kStart.addDays(8).addSeconds(10));
    EXPECT_TRUE(m->isDead);
    EXPECT_TRUE(std::isfinite(m->toxinValue));
}

}  // namespace
