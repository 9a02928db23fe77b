// The dog's toxin: its catch-up on every clock pass, the floor that rises over
// the first week, death, and the notifications left behind on going to the
// background.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/main_script.hpp"
#include "core/notify.hpp"
#include "core/remote_config.hpp"
#include "core/text_storage.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/render/camera.hpp"
#include "engine/save_store.hpp"

namespace core {

namespace {

constexpr int kStepSeconds = 10;
constexpr double kMsPerWeek = 7.0 * 86'400'000;
// A forecast looks no further ahead: a curve that leaves 0..1 may never bring the maximum.
constexpr int64_t kForecastSeconds = 30LL * 24 * 60 * 60;
constexpr double kRestartAfterSeconds = 15 * 60;
// A longer absence is cut short: any usable tuning has the dog dead long before, and a
// clock that jumped millennia must not hold the first pass for minutes.
constexpr int64_t kCatchUpLimitSeconds = 366LL * 24 * 60 * 60;
const char* const kDogFace = "\xF0\x9F\x90\xB6";

bool usable(float v) { return std::isfinite(v); }

// maxDeadTime and minDeadTime make both the floor and the growth; bad ones
// (a tuning set that slipped past its checks, or broken scene data) give
// neither, so the toxin stands still rather than turning into NaN.
bool deadTimesUsable(const mainScript& m) {
    const remoteConfigScript* rc = m.remoteConfig.get();
    const float maxDead = rc ? rc->maxDeadTime : 0, minDead = rc ? rc->minDeadTime : 0;
    const bool ok = maxDead > 0 && usable(maxDead) && usable(minDead) && m.maxLife > 0 && usable(m.maxLife);
    if (!ok && !m.deadTimeReported) {
        m.deadTimeReported = true;
        engine::logError("[mainScript] unusable toxin tuning (maxDeadTime ", maxDead, ", minDeadTime ", minDead,
                         ", maxLife ", m.maxLife, "): the toxin neither grows nor has a floor");
    }
    return ok;
}

// The floor from the seventh day on.
float floorTopOf(const mainScript& m) {
    if (m.over2030 || !deadTimesUsable(m)) return 0;
    const float maxDead = m.remoteConfig->maxDeadTime;
    return m.maxLife / maxDead * (maxDead - m.remoteConfig->minDeadTime);
}

float weakerPointOf(const mainScript& m) { return m.remoteConfig ? m.remoteConfig->weakerPoint : 1; }

float lifeFraction(const mainScript& m, float v) { return m.maxLife > 0 ? v / m.maxLife : 1; }

// What a run of the model reads, gathered once so the step loop stays tight.
struct Model {
    const engine::AnimationCurve& curve;
    float maxLife;
    float power;     // growth per second before the curve's slowing
    float floorTop;  // the floor from the seventh day on
    int64_t startMs;

    float floorAt(int64_t ms) const {
        const double f = std::clamp(static_cast<double>(ms - startMs) / kMsPerWeek, 0.0, 1.0);
        return static_cast<float>(f) * floorTop;
    }
    // A floor at or above the maximum leaves no span to place the toxin in: it counts as at the top.
    float rate(float v, float floor) const {
        const float span = maxLife - floor;
        return power * (1.5f - curve.evaluate(span > 0 ? (v - floor) / span : 1.0f));
    }
};

Model modelOf(const mainScript& m) {
    // Summed unclamped: a clock set to year 1 moves the floor's start before the calendar.
    return {m.toxinCurve, m.maxLife, m.defaultToxinPower, floorTopOf(m),
            m.startDate.ticksMs() + m.toxinClockShift.milliseconds()};
}

const std::string& textOf(const std::vector<std::string>& table, int language) {
    static const std::string none;
    return language >= 0 && static_cast<size_t>(language) < table.size() ? table[static_cast<size_t>(language)]
                                                                            : none;
}

}  // namespace

float mainScript::toxinLifeLimitLine(engine::DateTime time) const { return modelOf(*this).floorAt(time.ticksMs()); }

void mainScript::toxinStart() {
    engine::SaveStore* store = save();
    const float defaultToxin = 0.2f * maxLife;
    toxinValue = store ? store->getFloat("TOXIN_VALUE", defaultToxin) : defaultToxin;
    bool unreadable = false;
    const engine::ClockReading device = deviceReading();
    cashToxinUpdateTime = storyDate("CASH_TOXIN_UPDATE_TIME", unreadable).value_or(unreadable ? device.local : startDate);
    // Saves from before the zone was kept were taken in the zone of today.
    cashOffsetStored_ = store && store->hasKey("CASH_TOXIN_UPDATE_UTC_OFFSET");
    cashToxinUpdateUtcOffset = cashOffsetStored_ ? store->getInt("CASH_TOXIN_UPDATE_UTC_OFFSET", device.utcOffsetMinutes)
                                                 : device.utcOffsetMinutes;
    savedCashOffset_ = cashToxinUpdateUtcOffset;
    clockWatch.restart();
    toxinClockShift = {};
    overEnding = store && store->getBool("OVER_ENDING", false);
    if (debugEnabled) {
        toxinValue = debugToxinValue;
        if (developerNoSave()) overEnding = debugIsSleep || debugOver2030;
    }
    if (!usable(toxinValue)) {
        engine::logError("[mainScript] unusable toxin value ", toxinValue, "; starting from ", defaultToxin);
        toxinValue = defaultToxin;
    }

    if (mavik) {
        mavik->lifeBarBlackSet(lifeFraction(*this, toxinLifeLimitLine(now)));
        mavik->lifeBarGraySet(lifeFraction(*this, toxinValue));
        mavik->lifeBarWeakerLineSet(weakerPointOf(*this));
    }

    const remoteConfigScript* rc = remoteConfig.get();
    defaultToxinPower = deadTimesUsable(*this) ? maxLife / (rc->maxDeadTime * 60 * 60) * 1.2f : 0;

    blockPower = 0;
    const float breakTime = rc ? rc->oneBlockBreakTime : 0;
    const float denominator =
        rc ? rc->toxinNeedSecond +
                 breakTime * static_cast<float>(rc->boostBlockLength) * static_cast<float>(rc->needBoostCount)
           : 0;
    const float power = denominator > 0 ? maxLife * breakTime / denominator : 0;
    if (denominator > 0 && usable(denominator) && power >= 0 && usable(power)) {
        blockPower = power;
    } else if (!blockPowerReported) {
        blockPowerReported = true;
        engine::logError("[mainScript] unusable block tuning (toxinNeedSecond ", rc ? rc->toxinNeedSecond : 0,
                         ", oneBlockBreakTime ", breakTime, ", boostBlockLength ", rc ? rc->boostBlockLength : 0,
                         ", needBoostCount ", rc ? rc->needBoostCount : 0, "): a block removes no toxin");
    }
}

void mainScript::toxinUpdate() {
    if (overEnding || isDead || (debugEnabled && debugToxinValue == 0)) return;
    const Model model = modelOf(*this);
    const int64_t cashMs = cashToxinUpdateTime.ticksMs();
    // Blocks may have pushed it under the floor since the last pass. A base ahead of now (a clock
    // set back since) lifts it no higher than the floor now: a clock set back adds nothing.
    float v = std::max(model.floorAt(std::min(cashMs, now.ticksMs())), toxinValue);

    // A clock set back gives a negative span: nothing is added and the base simply moves on.
    auto total = static_cast<int64_t>(engine::roundHalfEven(sinceToxinUpdate().totalSeconds()));
    if (total > kCatchUpLimitSeconds) {
        engine::logWarning("[mainScript] ", total / 86400, " days away; the toxin catches up ",
                           kCatchUpLimitSeconds / 86400, " of them");
        total = kCatchUpLimitSeconds;
    }
    if (!(model.power > 0)) total = 0;  // nothing grows: no steps to take
    const double began = engine::steadySeconds();
    int64_t ms = cashMs;
    for (int64_t n = total; n > 0;) {
        const int64_t s = std::min<int64_t>(n, kStepSeconds);
        v += model.rate(v, model.floorAt(ms)) * static_cast<float>(s);
        if (v >= maxLife) {
            toxinValue = v;
            engine::logInfo("------------ He is dead. --------------");
            isDead = true;
            dead();
            break;
        }
        ms += s * 1000;
        n -= s;
    }
    toxinValue = v;
    if (total >= 60) engine::logInfo("toxinLoopTime : ", engine::steadySeconds() - began);

    dogWeaker = weakerPointOf(*this) <= lifeFraction(*this, toxinValue);
    if (mavik) {
        mavik->lifeBarBlackSet(lifeFraction(*this, model.floorAt(now.ticksMs())));
        if (!mavik->isLifeBarEffect) mavik->lifeBarGraySet(lifeFraction(*this, toxinValue));
    }
    if (isDead) return;
    cashToxinUpdateTime = now;
    cashToxinUpdateUtcOffset = nowUtcOffset;
    if (engine::SaveStore* store = save()) {
        store->setFloat("TOXIN_VALUE", toxinValue);
        store->setDateTime("CASH_TOXIN_UPDATE_TIME", cashToxinUpdateTime);
        saveCashOffset(*store);
    }
}

engine::TimeSpan mainScript::sinceToxinUpdate() const {
    return engine::realSpan({cashToxinUpdateTime, cashToxinUpdateUtcOffset}, {now, nowUtcOffset});
}

void mainScript::saveCashOffset(engine::SaveStore& store) {
    // Written only when the zone changes: a pass already writes two keys.
    if (cashOffsetStored_ && savedCashOffset_ == cashToxinUpdateUtcOffset) return;
    store.setInt("CASH_TOXIN_UPDATE_UTC_OFFSET", cashToxinUpdateUtcOffset);
    savedCashOffset_ = cashToxinUpdateUtcOffset;
    cashOffsetStored_ = true;
}

void mainScript::dead() {
    // Its own reason: a plain write while the newspaper blocks too would go unseen.
    if (mavik) mavik->setBlock(dureza::mavikScript::Reason::Death, true);
    const int lost = std::max(1, engine::roundToInt(sinceToxinUpdate().totalDays()));
    engine::DateTime movedStart = startDate.addDays(lost);
    if (now < movedStart) {
        engine::logInfo("start is change now!!!!!!! ------------------------");
        // A start ahead of the clock would hold the day count at 0 until the clock caught up
        // (a clock put right after a reset to 1970 would move it decades ahead).
        movedStart = now;
    }
    engine::logInfo("dead : back to ", lost, " days!! ---------------------------------");
    // The running values stay as they are: the death scene restarts the game from the saved ones.
    if (engine::SaveStore* store = save()) {
        if (!developerNoSave()) {
            store->setFloat("TOXIN_VALUE", 0.45f * maxLife);
            store->setDateTime("CASH_TOXIN_UPDATE_TIME", now);
            cashToxinUpdateUtcOffset = nowUtcOffset;
            saveCashOffset(*store);
            store->setDateTime("START_DATE", movedStart);
        }
        store->setInt("DEAD", lost);
    }
    startRoutine(_dead(), "_dead");
}

Routine mainScript::_dead() {
    // A hand-over left running would go on to bring its new scene up under the
    // death scene, so it is stopped before the running scenes are collected.
    if (handOver) {
        stopRoutine(handOver);
        handOver = {};
    }
    std::vector<Obj> running;
    for (const std::vector<Obj>* list : {&timeZoneObjects, &lastWorkObjects})
        for (const Obj& o : *list)
            if (o && o->activeSelf()) running.push_back(o);

    co_await _letterBoxEffect(false, running.empty() ? 0.0f : 2.0f);
    for (const Obj& o : running) {
        if (!o) continue;
        world().sendMessage(o.get(), "reset");
        o->setActive(false);
    }
    co_await engine::seconds(1);

    if (mainCamera) {
        engine::GameObject& camera = mainCamera->gameObject();
        auto* noise = camera.getComponent<engine::TvNoiseFilter>();
        if (!noise) noise = camera.addComponent<engine::TvNoiseFilter>();
        noise->setEnabled(true);
    }
    if (deadObject) {
        deadObject->setActive(true);
        world().sendMessage(deadObject.get(), "run");
    }
    co_await engine::seconds(1);
    co_await _letterBoxEffect(true, 3);
}

std::array<int, 2> mainScript::deadAndWeakerSecondsGet() {
    std::array<int, 2> r{0, 0};
    const Model model = modelOf(*this);
    if (!(model.power > 0)) return r;

    const float weakerPoint = weakerPointOf(*this);
    float v = toxinValue;
    bool weak = weakerPoint <= lifeFraction(*this, v);
    int64_t elapsed = 0;
    const int64_t nowMs = now.ticksMs();
    if (v < maxLife) {
        do {
            if (!weak && weakerPoint <= lifeFraction(*this, v)) {
                weak = true;
                r[0] = static_cast<int>(elapsed);
            }
            v += model.rate(v, model.floorAt(nowMs + elapsed * 1000)) * kStepSeconds;
            elapsed += kStepSeconds;
        } while (v < maxLife && elapsed < kForecastSeconds);
    }
    if (v < maxLife) {
        // Never reaching the maximum is no death to announce.
        engine::logWarning("[mainScript] the toxin forecast found no death within ", kForecastSeconds / 86400,
                           " days");
    } else {
        r[1] = static_cast<int>(elapsed);
    }
    engine::logInfo("weakerSecond : ", r[0], " --------------------------------------");
    engine::logInfo("deadSecond : ", r[1], " --------------------------------------");
    return r;
}

void mainScript::onApplicationPause(bool pause) {
    engine::Notifications* service = world().services().notifications;
    const engine::ClockReading device = deviceReading();

    if (!pause) {
        if (isPause) {
            // Long away, or the clock went back: start afresh from the boot scene. Measured on
            // UTC, so a flight across zones is neither a long absence nor a clock set back.
            const double away = engine::realSpan({pauseTime, pauseUtcOffset}, device).totalSeconds();
            if (away > kRestartAfterSeconds || away < 0) world().loadScene("start");
            isPause = false;
        }
        // The time away was not watched: like a closed game, it counts as the device clock says.
        clockWatch.restart();
        LocalPushNotification::AllClear(service);
        engine::logInfo("resume!!!!!!!!------------------------------------------------------");
        return;
    }

    engine::logInfo("pause!!!!!!!!------------------------------------------------------");
    // A rewarded video sends the game to the background too; that pause is not timed.
    isPause = !isReward;
    if (!isReward) {
        pauseTime = device.local;
        pauseUtcOffset = device.utcOffsetMinutes;
    }
    if (overEnding || isDead) return;

    const auto [w, d] = deadAndWeakerSecondsGet();
    const int b = w > 0 ? 1 : 0;
    const textStorage* texts = textStorageRef.get();
    auto text = [&](const std::vector<std::string> textStorage::*table) -> std::string {
        return texts ? textOf(texts->*table, languageNumber) : std::string();
    };
    auto add = [&](const char* name, int seconds, const std::string& message, int badge) {
        LocalPushNotification::AddSchedule(service, kDogFace, message, badge, seconds, name);
    };
    // The two empty ones fall half-way to the weakness and half-way from it to the last half hour.
    if (w > 3600) add("dog0", w / 2, {}, 0);
    if (w > 0) add("weaker", w, text(&textStorage::notificationWeaker), 1);
    const int dying = d - 1800;
    if (dying > 3600) add("dog1", w + (dying - w) / 2, {}, b);
    if (dying > 0) add("dying", dying, text(&textStorage::notificationDying), b + 1);
    if (d > 0) add("dead", d + 60, text(&textStorage::notificationDead), dying > 0 ? b + 2 : b + 1);
}

}  // namespace core
