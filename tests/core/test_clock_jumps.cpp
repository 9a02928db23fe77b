// The device clock as a phone's really is: set back and forth by hand, reset to
// 1970 by a battery change, moved by time zones and daylight saving, at the
// ends of the calendar. Whole runs of the shipped farm on one save: no run may
// throw, only real time may raise the toxin, and the story's dates stay usable.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/register.hpp"
#include "core/main_script.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/platform/platform.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"
#include "tests/support/shipped_farm.hpp"

namespace {

namespace fs = std::filesystem;
using engine::DateTime;
using engine::TimeSpan;

size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The device clock of one run: the true local time running with the frames, or what the
// player (or a battery reset) set it to, running on from there.
struct DeviceClock : engine::Clock {
    const engine::World* world = nullptr;
    DateTime rightAtStart;  // the true local time when the run began
    int rightOffset = 0;    // the true zone, minutes from UTC
    std::optional<DateTime> setTo;
    double setAt = 0;
    TimeSpan shift;
    int offset = 0;

    double t() const { return world ? world->time().unscaledTime : 0; }
    DateTime right() const { return rightAtStart.addSeconds(t()); }
    DateTime now() const override { return setTo ? setTo->addSeconds(t() - setAt) : right() + shift; }
    engine::ClockReading read() const override { return {now(), offset}; }

    void set(DateTime at, int minutesFromUtc = 0) {
        setTo = at;
        setAt = t();
        offset = minutesFromUtc;
    }
    // Local time and zone move together: daylight saving or a flight, no real time lost.
    void moveZone(int byMinutes) {
        shift = shift + TimeSpan(int64_t{byMinutes} * 60'000);
        offset += byMinutes;
    }
    void putRight() {
        setTo.reset();
        shift = {};
        offset = rightOffset;
    }
};

// One start of the game on the save in `dir`.
struct GameRun {
    engine::LogCapture log;
    DeviceClock device;
    engine::ManualClock trusted;
    engine::RecordingNotifications notes;
    engine::World world;
    std::unique_ptr<engine::SaveStore> store;
    std::unique_ptr<engine::Platform> platform;
    core::mainScript* main = nullptr;

    GameRun(const fs::path& dir, DateTime right, int offset, std::function<double()> realSeconds = {}) {
        farm::registerGameComponents();
        device.world = &world;
        device.rightAtStart = right;
        device.rightOffset = device.offset = offset;
        trusted.set(right);
        store = engine::SaveStore::open(dir);
        auto& s = world.services();
        s.deviceClock = &device;
        s.trustedClock = &trusted;
        s.saveStore = store.get();
        s.notifications = &notes;
        s.realSeconds = std::move(realSeconds);
        world.setDataDirectory(FARM_DATA_DIR);
        engine::PlatformOptions po;
        po.dataDir = FARM_DATA_DIR;
        platform = std::make_unique<engine::Platform>(world, po);
        EXPECT_TRUE(world.loadSceneNow("farm"));
        if (engine::GameObject* o = world.findWithTag("Main")) main = o->getComponent<core::mainScript>();
    }
    ~GameRun() {
        world.destroyAll();
        platform.reset();
        world.services() = {};
        store.reset();
    }
    // Tenth-second frames: a clock pass a second either way, at a sixth of the cost.
    static constexpr double kStep = 0.1;
    void play(double seconds) {
        for (long n = std::lround(seconds / kStep); n > 0; --n) world.frame(kStep);
    }
};

struct Move {
    double at;  // seconds into the run
    std::function<void(DeviceClock&)> apply;
};

struct Scenario {
    const char* name;
    std::vector<Move> moves;
    int jumps;  // how many moves are the clock being set (zones and daylight saving are not)
};

const DateTime kFirstStart = DateTime::make(2027, 1, 3, 10, 30, 0);
constexpr int kZone = 60;  // UTC+1
constexpr double kRunSeconds = 20;

auto setTo(DateTime t, int zone = 0) {
    return [t, zone](DeviceClock& c) { c.set(t, zone); };
}
auto shiftBy(TimeSpan s) {
    return [s](DeviceClock& c) { c.shift = s; };
}
auto zoneBy(int minutes) {
    return [minutes](DeviceClock& c) { c.moveZone(minutes); };
}
void putRight(DeviceClock& c) { c.putRight(); }

TEST(ClockScenarios, OneSaveThroughEveryKindOfClockChange) {
    const fs::path dir = fs::temp_directory_path() / ("farm-clock-jumps-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const TimeSpan tenYears = kFirstStart.addYears(10) - kFirstStart;
    const Scenario scenarios[] = {
        {"a quiet run", {}, 0},
        {"back a day and back", {{6, shiftBy(TimeSpan::fromDays(-1))}, {13, putRight}}, 2},
        {"back eight days and back", {{6, shiftBy(TimeSpan::fromDays(-8))}, {13, putRight}}, 2},
        {"forward ten years", {{6, shiftBy(tenYears)}}, 1},
        {"spring forward", {{6, zoneBy(60)}}, 0},
        {"fall back", {{6, zoneBy(-60)}}, 0},
        {"reset to 1970 and put right", {{6, setTo(DateTime::make(1970, 1, 1))}, {13, putRight}}, 2},
        {"UTC+14 to UTC-11 and back", {{6, zoneBy(14 * 60 - kZone)}, {10, zoneBy(-25 * 60)}, {15, putRight}}, 0},
        {"a leap day", {{6, setTo(DateTime::make(2028, 2, 29, 23, 59, 55), kZone)}, {13, putRight}}, 2},
        {"into 2100", {{6, setTo(DateTime::make(2100, 2, 28, 23, 59, 55), kZone)}, {13, putRight}}, 2},
        {"to the end of 9999", {{6, setTo(DateTime::make(9999, 12, 31, 23, 59, 53), kZone)}, {13, putRight}}, 2},
        {"year 1", {{6, setTo(DateTime::make(1, 1, 1))}, {13, putRight}}, 2},
    };
    DateTime right = kFirstStart;
    float quietGrowth = 0;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        {
            // A clock set years ahead carries the story on to the farewell, after which no toxin
            // grows; each scenario starts from the same point of the story, whatever came before.
            auto store = engine::SaveStore::open(dir);
            for (const char* key : {"OVER_ENDING", "IS_SLEEP", "OVER_2030", "BACK_TO_THE_2030"}) store->setBool(key, false);
            store->setInt("LASTWORK_HOUR", -1);
        }
        GameRun run(dir, right, kZone);
        ASSERT_NE(run.main, nullptr);
        run.play(GameRun::kStep);  // the start and its first pass
        const float before = run.main->toxinValue;
        double t = 0;
        for (const Move& m : s.moves) {
            run.play(m.at - t);
            m.apply(run.device);
            t = m.at;
        }
        run.play(kRunSeconds - t);
        const float growth = run.main->toxinValue - before;
        right = run.device.right();

        EXPECT_EQ(count(run.log.text(), "exception"), 0u) << run.log.text();
        EXPECT_FALSE(run.main->isDead);
        EXPECT_EQ(count(run.log.text(), "the device clock moved"), static_cast<size_t>(s.jumps)) << run.log.text();
        if (quietGrowth == 0) {
            quietGrowth = growth;
            ASSERT_GT(quietGrowth, 0);
        }
        // Twenty real seconds, whatever the clock said meanwhile (within a second and a half: a
        // clock set to the calendar's very first moment has no room before it for the base).
        if (!run.main->overEnding) {
            EXPECT_NEAR(growth, quietGrowth, quietGrowth * 1.5f / static_cast<float>(kRunSeconds));
        } else {
            // A clock set years ahead carries the story into the farewell, which stops the toxin:
            // until then only real time counted, and the jump charged nothing.
            EXPECT_GE(growth, 0);
            EXPECT_LE(growth, quietGrowth * (1 + 1.5f / static_cast<float>(kRunSeconds)));
        }
        const DateTime start = run.store->getDateTime("START_DATE", {});
        EXPECT_EQ(start, kFirstStart);
        EXPECT_LE(start, right);
        EXPECT_EQ(run.store->getInt("DEAD", 0), 0);
    }
    fs::remove_all(dir);
}

TEST(ClockScenarios, TimeAwayCountsAcrossRunsButAZoneChangeNeitherChargesNorRefunds) {
    const fs::path dir = fs::temp_directory_path() / ("farm-clock-zones-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    float toxin = 0;
    {
        GameRun run(dir, kFirstStart, 14 * 60);
        run.play(2);
        toxin = run.main->toxinValue;
    }
    {
        // An hour later, flown to UTC-11: the local clock reads 24 hours earlier.
        GameRun run(dir, kFirstStart + TimeSpan::fromHours(1) - TimeSpan::fromHours(25), -11 * 60);
        run.play(GameRun::kStep);
        const float hour = run.main->toxinValue - toxin;
        EXPECT_GT(hour, 0.1f);  // an hour's growth, not nothing
        EXPECT_LT(hour, 5.0f);  // and not a day's
        run.play(1);
    }
    fs::remove_all(dir);
}

TEST(ClockScenarios, FiveSwingsOfFourHoursInAWindowAddOnlyTheRealTime) {
    // In a window the real time comes from the machine, not from the frames.
    double machine = 1000;
    const fs::path dir = fs::temp_directory_path() / ("farm-clock-swings-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    GameRun run(dir, kFirstStart, 0, [&] { return machine; });
    auto play = [&](double seconds) {
        for (long n = std::lround(seconds / GameRun::kStep); n > 0; --n) {
            machine += GameRun::kStep;
            run.world.frame(GameRun::kStep);
        }
    };
    play(GameRun::kStep);
    const float before = run.main->toxinValue;
    for (int swing = 0; swing < 5; ++swing) {
        run.device.shift = TimeSpan::fromHours(-4);
        play(3);
        run.device.shift = {};
        play(3);
    }
    const float perSecond = run.main->defaultToxinPower * 1.5f;
    EXPECT_LT(run.main->toxinValue - before, perSecond * 31) << run.main->toxinValue;
    EXPECT_EQ(count(run.log.text(), "the device clock moved"), 10u);
    run.world.destroyAll();
    fs::remove_all(dir);
}

// ---- story dates the save cannot give

void writeRaw(const fs::path& db, const std::string& key, const std::string& sqlValue) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    const std::string sql = "INSERT INTO save(key, type, value) VALUES('" + key + "', 'datetime', " + sqlValue +
                            ") ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

struct BadDate {
    const char* key;
    const char* value;  // SQL
};

class UnreadableStoryDate : public ::testing::TestWithParam<BadDate> {};

TEST_P(UnreadableStoryDate, IsTreatedAsMissingWithItsFallbackAndLoggedOnce) {
    const DateTime at = DateTime::make(2027, 1, 3, 10, 30, 0);
    const DateTime firstStart = at.addDays(-2);
    const std::string key = GetParam().key;
    core::ShippedFarm farm("farm-bad-date", at, [&](engine::SaveStore& s) {
        s.setDateTime("START_DATE", firstStart);
        s.setDateTime("TIME_ZONE_CHANGE_TIME", at.addMinutes(-5));
        s.setDateTime("CASH_TOXIN_UPDATE_TIME", at.addMinutes(-1));
        s.setFloat("TOXIN_VALUE", 30);
        writeRaw(s.path(), key, GetParam().value);
    });
    ASSERT_TRUE(farm.loaded);
    farm.frames(3);
    auto* main = farm.world.findWithTag("Main")->getComponent<core::mainScript>();
    EXPECT_EQ(count(farm.log.text(), "\"" + key + "\" is not a usable date"), 1u) << farm.log.text();
    EXPECT_EQ(count(farm.log.text(), "exception"), 0u);
    EXPECT_FALSE(main->isDead);
    EXPECT_EQ(farm.store->getInt("DEAD", 0), 0);
    EXPECT_EQ(farm.store->getInt("LASTWORK_HOUR", -1), -1);
    if (key == "START_DATE") {
        // The first start's rule: the device time now, saved.
        EXPECT_EQ(main->startDate, at);
        EXPECT_EQ(farm.store->getDateTime("START_DATE", {}), at);
    } else {
        EXPECT_EQ(main->startDate, firstStart);
    }
    if (key == "CASH_TOXIN_UPDATE_TIME") {
        // Counted from now: nothing to catch up.
        EXPECT_NEAR(main->toxinValue, 30, 0.01);
    }
    if (key == "TIME_ZONE_CHANGE_TIME") {
        // Its default lies years back: this start is a change, saved.
        EXPECT_EQ(farm.store->getDateTime("TIME_ZONE_CHANGE_TIME", {}), at);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UnreadableStoryDate,
    ::testing::Values(BadDate{"START_DATE", "'tomorrow'"}, BadDate{"START_DATE", "12345"},
                      BadDate{"START_DATE", "'0001-01-01 00:00:00.000'"},
                      BadDate{"START_DATE", "'1969-12-31 23:59:59.000'"},
                      BadDate{"TIME_ZONE_CHANGE_TIME", "'tomorrow'"},
                      BadDate{"TIME_ZONE_CHANGE_TIME", "'0001-01-01 00:00:00.000'"},
                      BadDate{"CASH_TOXIN_UPDATE_TIME", "'tomorrow'"}, BadDate{"CASH_TOXIN_UPDATE_TIME", "12345"},
                      BadDate{"CASH_TOXIN_UPDATE_TIME", "'0001-01-01 00:00:00.000'"}),
    [](const auto& info) { return std::string(info.param.key) + "_" + std::to_string(info.index); });

TEST(ClockScenarios, ADeathAfterAClockResetNeverMovesTheStartPastNow) {
    // A run at 1970 left the toxin's base there; the clock put right finds 57 years away.
    const DateTime at = DateTime::make(2027, 1, 3, 10, 30, 0);
    core::ShippedFarm farm("farm-reset-death", at, [&](engine::SaveStore& s) {
        s.setDateTime("START_DATE", at.addDays(-1));
        s.setDateTime("CASH_TOXIN_UPDATE_TIME", DateTime::make(1970, 1, 1));
    });
    farm.frames(2);
    EXPECT_EQ(count(farm.log.text(), "exception"), 0u);
    EXPECT_GT(farm.store->getInt("DEAD", 0), 20000);
    EXPECT_LE(farm.store->getDateTime("START_DATE", {}), at);
}

}  // namespace
