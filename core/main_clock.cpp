// The story's clock: one pass a second that reads the device clock, updates
// the clock and day texts, lets the toxin catch up and decides which scene
// object runs; and the hand-overs between scene objects.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "core/stand_ins.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/save_store.hpp"

namespace core {
namespace {

constexpr int kLastWorkFromHour = 144;

bool isNightHour(int hour) { return hour < 5 || hour > 21; }
bool isNoonHour(int hour) { return hour >= 12 && hour <= 15; }

Obj at(const std::vector<Obj>& objects, int index) {
    return index >= 0 && index < static_cast<int>(objects.size()) ? objects[static_cast<size_t>(index)] : Obj{};
}

bool isActive(const Obj& o) { return o && o->activeSelf(); }

void resetAndDeactivate(engine::World& world, const Obj& o) {
    if (!isActive(o)) return;
    world.sendMessage(o.get(), "reset");
    o->setActive(false);
}

void activateAndSend(engine::World& world, const Obj& o, const char* message) {
    if (!o) return;
    o->setActive(true);
    world.sendMessage(o.get(), message);
}

// A night runs from 22:00 to 4:59: its early hours belong to the day before.
int nightDay(engine::DateTime t) { return (t.hour() <= 4 ? t.addDays(-1) : t).day(); }

// The tuft's component belongs to the farm's props; it is reached through its
// scene-data field, so the core needs nothing of it but the name.
void setTruthPosition(engine::GameObject& tuft, float x) {
    const engine::Fields* fields = engine::ComponentRegistry::instance().fieldsOf("kusaScript");
    const engine::Fields::Field* field = fields ? fields->find("truthPosition") : nullptr;
    if (!field) return;
    for (const auto& c : tuft.components()) {
        if (c->typeName() != "kusaScript") continue;
        engine::LoadContext ctx;
        field->load(*c, engine::json(x), ctx);
    }
}

}  // namespace

int mainScript::zoneNumberOf(int hour) { return hour >= 5 && hour <= 21 ? hour - 4 : 0; }

int mainScript::lastWorkNumberGet(int hour) {
    if (hour < 0) return -1;
    if (hour < 20) return 0;
    return std::min(hour - 19, 4);
}

int mainScript::sinceTheDay() const { return std::max(0, static_cast<int>(std::floor((now - startDate).totalDays()))); }

float mainScript::sinceTheDayFloat() const { return std::max(0.0f, static_cast<float>((now - startDate).totalDays())); }

std::string mainScript::zeroCheck(int num) {
    std::string text = std::to_string(num);
    return text.size() == 1 ? "0" + text : text;
}

void mainScript::timeTextDisplay(int num, engine::DateTime time) {
    const auto line = static_cast<size_t>(num);
    if (num < 0 || line >= yearTexts.size() || line >= timeTexts.size()) return;
    if (engine::UiText* year = yearTexts[line].get()) {
        if (!year->gameObject().activeSelf()) year->gameObject().setActive(true);
        year->text = std::to_string(time.year());
    }
    if (engine::UiText* clock = timeTexts[line].get())
        clock->text = zeroCheck(time.hour()) + ":" + zeroCheck(time.minute()) + ":" + zeroCheck(time.second());
}

void mainScript::timeUpdate() {
    if (timeUpdateTime >= 1) {
        setDateNow(false);
        timeUpdateTime -= 1;
    }
    timeUpdateTime += static_cast<float>(world().time().deltaTime);
}

void mainScript::clockMoved(engine::TimeSpan jump) {
    // Within a run only real time raises the toxin: a clock put back for a while and
    // restored, a battery reset to 1970 or a hand-set hour must neither charge nor refund it.
    const double s = jump.totalSeconds();
    engine::logInfo("[mainScript] the device clock moved ", s < 0 ? "back" : "forward", " by ", std::fabs(s),
                    " s against the real time; the toxin's base moves with it");
    cashToxinUpdateTime = cashToxinUpdateTime + jump;
    // The floor counts days since the first start: for the toxin, real days. The story's own
    // day count follows the clock as the player set it.
    toxinClockShift = toxinClockShift + jump;
}

void mainScript::debugNowReload() {
    debugNow = debugNow.addSeconds(debugTimeScale);
    if (!debugReload) return;
    // Built in the start's own year, then moved: 29 February of a common year becomes the 28th.
    const engine::DateTime day = startDate.addDays(debugDays);
    debugNow = engine::DateTime::make(day.year(), day.month(), day.day(), debugClock, debugMinute, debugNow.second())
                   .addYears(debugYear - day.year());
    debugReload = false;
}

void mainScript::setDateNow(bool start) {
    const auto& services = world().services();
    const engine::ClockReading reading = deviceReading();
    engine::DateTime n = reading.local;
    engine::DateTime t = services.trustedClock ? services.trustedClock->now() : n;
    nowUtcOffset = reading.utcOffsetMinutes;
    if (debugEnabled) {
        debugNowReload();
        t = n = debugNow;
        nowUtcOffset = 0;
    } else if (const engine::TimeSpan jump = clockWatch.observe(reading, realSeconds()); jump != engine::TimeSpan()) {
        clockMoved(jump);
    }
    int year = 2020;
    if (over2030) {
        year = n.year();
        if (year < 2030) n = n.addYears(2030 - year);
    }
    now = n;

    const engine::TimeSpan gap = n - t, minute(60'000);
    if (gap < minute && -gap < minute) {
        timeTextDisplay(0, n);
        if (yearTexts.size() > 1 && yearTexts[1] && yearTexts[1]->gameObject().activeSelf())
            yearTexts[1]->gameObject().setActive(false);
    } else {
        timeTextDisplay(0, t);
        timeTextDisplay(1, n);
    }

    toxinUpdate();
    if (dayText) dayText->text = std::string(static_cast<size_t>(std::min(6, sinceTheDay()) + 1), '.');

    const int hour = now.hour();
    if (forceEvent || isDead) return;

    engine::SaveStore* store = save();
    if (isSleep) {
        if (now.year() >= 2030) {
            if (!isActive(wakeupObject)) activateAndSend(world(), wakeupObject, "run");
        } else if (start) {
            startRoutine(_letterBoxEffect(false, 0), "_letterBoxEffect");
            activateAndSend(world(), isSleepObject, "run");  // the cold sleep opens the bars itself
        }
        return;
    }
    if (isEndOf2030) return;
    if (over2030 && year >= 2030 && store && store->getBool("BACK_TO_THE_2030", false)) {
        if (!isActive(wakeupObject)) {
            isEndOf2030 = true;
            activateAndSend(world(), wakeupObject, "run");
        }
        store->setBool("BACK_TO_THE_2030", false);
        return;
    }
    if (!over2030 && sinceTheDay() > 5) {
        lastWorkUpdate(start);
        return;
    }

    // Only the hour and the day of the month are compared, never the month or the year.
    const engine::DateTime& changed = timeZoneChangeTime;
    auto begin = [&](bool first, bool change, bool carry, bool dream, bool firstDream) {
        handOver = startRoutine(timeZoneChange(first, change, carry, dream, firstDream), "timeZoneChange");
    };
    if (isNightHour(hour)) {
        const bool sameNight = isNightHour(changed.hour()) && nightDay(changed) == nightDay(now);
        if (!sameNight)
            begin(start, true, false, false, true);
        else if (start)
            begin(true, false, false, true, false);
        else
            return;
    } else {
        const bool change = hour != changed.hour() || now.day() != changed.day();
        bool carry = false;
        if (isNoonHour(hour) && !over2030) carry = !isNoonHour(changed.hour()) || now.day() != changed.day();
        if (change)
            begin(start, true, carry, false, false);
        else if (start)
            begin(true, false, false, false, false);
        else
            return;
    }
    if (over2030 && year < 2030 && store) store->setBool("BACK_TO_THE_2030", true);
}

Routine mainScript::timeZoneChange(bool start, bool change, bool carry, bool dream, bool firstDream) {
    const int zoneNum = zoneNumberOf(now.hour());
    const int cashNum = zoneNumberOf(timeZoneChangeTime.hour());
    if (change) {
        timeZoneChangeTime = now;
        if (engine::SaveStore* store = save()) store->setDateTime("TIME_ZONE_CHANGE_TIME", timeZoneChangeTime);
    }
    if (start) {
        co_await _letterBoxEffect(false, 0);
    } else {
        startRoutine(_letterBoxEffect(false, 1), "_letterBoxEffect");
        co_await engine::seconds(1);
        // An older hand-over still running must not bring a scene up under the death.
        if (isDead) co_return;
    }

    resetAndDeactivate(world(), at(timeZoneObjects, cashNum));
    if (isLastWork)
        for (const Obj& o : lastWorkObjects) resetAndDeactivate(world(), o);
    const Obj next = at(timeZoneObjects, zoneNum);
    if (next) next->setActive(true);
    if (colorAdjustment) colorAdjustment->timeZoneChange(now.hour());
    if (next) {
        if (firstDream) world().sendMessage(next.get(), "firstDream");
        const LoopRule rule = loopRuleOf(*next.get());
        const bool loop = !change && rule.restartLoop && (now - timeZoneChangeTime).totalSeconds() > rule.loopSecond;
        world().sendMessage(next.get(), carry ? "carryEvent" : loop ? "loop" : "run");
    }

    co_await engine::seconds(1);
    if (isDead) co_return;
    if (dream)
        startRoutine(_blueLetterBoxOpen(), "_blueLetterBoxOpen");
    else
        startRoutine(_letterBoxEffect(true, 1.5f), "_letterBoxEffect");
}

void mainScript::lastWorkUpdate(bool start) {
    const int hour = static_cast<int>(std::floor((now - startDate).totalHours())) - kLastWorkFromHour;
    const int stage = lastWorkNumberGet(hour);
    if (lastWorkNumberGet(lastWorkCashHour) == stage) return;

    bool change = false;
    engine::SaveStore* store = save();
    if (lastWorkNumberGet(store ? store->getInt("LASTWORK_HOUR", -1) : -1) != stage) {
        if (store) store->setInt("LASTWORK_HOUR", hour);
        change = true;
    }
    const int cashHour = lastWorkCashHour;
    lastWorkCashHour = hour;
    handOver = startRoutine(lastWorkChange(hour, cashHour, start, change), "lastWorkChange");
}

Routine mainScript::lastWorkChange(int hour, int cashHour, bool start, bool change) {
    isLastWork = true;
    const int stage = lastWorkNumberGet(hour);
    if (start) {
        co_await _letterBoxEffect(false, 0);
    } else {
        startRoutine(_letterBoxEffect(false, 1), "_letterBoxEffect");
        co_await engine::seconds(1);
        if (isDead) co_return;
    }

    if (cashHour != -1) {
        resetAndDeactivate(world(), at(lastWorkObjects, lastWorkNumberGet(cashHour)));
    } else if (!start) {
        // The last work begins in play. Every hour scene goes, not only the current hour's:
        // on the first second of an hour the scene still up is the previous hour's.
        for (const Obj& o : timeZoneObjects) resetAndDeactivate(world(), o);
    }
    const Obj next = at(lastWorkObjects, stage);
    if (next) next->setActive(true);
    if (colorAdjustment) colorAdjustment->timeZoneChange(now.hour());
    if (next) world().sendMessage(next.get(), !change && loopRuleOf(*next.get()).restartLoop ? "loop" : "run");

    co_await engine::seconds(1);
    if (isDead) co_return;
    startRoutine(_letterBoxEffect(true, 1.5f), "_letterBoxEffect");
}

void mainScript::kusaCreate() {
    engine::GameObject* tuftTemplate = kusaTemplate.get();
    if (!tuftTemplate) return;
    const double x = engine::roundHalfEven(mainCamera ? mainCamera->position().x : 0.0f);
    const float y = tuftTemplate->localPosition().y;
    for (int offset = -90; offset <= 80; offset += 10) {
        const double r = engine::random().rangeInt(0, 10001) / 10000.0;
        engine::GameObject* tuft = world().instantiate(tuftTemplate);
        if (!tuft) continue;
        tuft->setPosition({static_cast<float>(engine::roundHalfEven(x + offset - 5 + 10 * r)), y, 0});
        setTruthPosition(*tuft, static_cast<float>(x + offset));
    }
}

}  // namespace core
