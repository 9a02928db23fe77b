// The core's field list and its set-up, start and per-frame steps.
#include "core/main_script.hpp"
#include "core/notify.hpp"

#include <string>

#include "core/color_adjustment.hpp"
#include "core/remote_config.hpp"
#include "core/text_storage.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/platform/notifications.hpp"
#include "engine/save_store.hpp"

namespace core {

// Sets the core up from scene data and the save, then drives it frame by frame. The field list
// ties names in the scene data to members. On awake the saved story state is restored, developer
// values may replace part of it, the partner components are looked up and at most one of the two
// opening notices is chosen. The start step builds on that state, and each update runs the clock
// before the screen. Saved dates pass through storyDate, which gives nullopt for missing and
// unusable ones alike, so each caller picks its own fallback.
void mainScript::fields(engine::Fields& f) {
    publicAction::fields(f);
    using M = mainScript;
    f.add("startDate", &M::startDate)
        .add("now", &M::now)
        .add("timeZoneChangeTime", &M::timeZoneChangeTime)
        .add("timeUpdateTime", &M::timeUpdateTime)
        .add("isSleep", &M::isSleep)
        .add("over2030", &M::over2030)
        .add("isEndOf2030", &M::isEndOf2030)
        .add("forceEvent", &M::forceEvent)
        .add("isDead", &M::isDead)
        .add("isLastWork", &M::isLastWork)
        .add("lastWorkCashHour", &M::lastWorkCashHour)
        .add("overEnding", &M::overEnding)
        .add("timeZoneObjects", &M::timeZoneObjects)
        .add("lastWorkObjects", &M::lastWorkObjects)
        .add("isSleepObject", &M::isSleepObject)
        .add("wakeupObject", &M::wakeupObject)
        .add("deadObject", &M::deadObject)
        .add("colorAdjustment", &M::colorAdjustment)
        .add("yearTexts", &M::yearTexts)
        .add("timeTexts", &M::timeTexts)
        .add("dayText", &M::dayText)
        .add("kusaTemplate", &M::kusaTemplate)
        .add("mavik", &M::mavik)
        .add("textStorageRef", &M::textStorageRef)
        .add("remoteConfig", &M::remoteConfig)
        .add("mainCamera", &M::mainCamera)
        .add("debugEnabled", &M::debugEnabled)
        .add("debugTimeScale", &M::debugTimeScale)
        .add("debugYear", &M::debugYear)
        .add("debugDays", &M::debugDays)
        .add("debugClock", &M::debugClock)
        .add("debugMinute", &M::debugMinute)
        .add("debugToxinValue", &M::debugToxinValue)
        .add("debugNotSave", &M::debugNotSave)
        .add("debugOver2030", &M::debugOver2030)
        .add("debugIsSleep", &M::debugIsSleep)
        .add("debugReload", &M::debugReload)
        .add("debugNow", &M::debugNow)
        .add("fatherAnimation", &M::fatherAnimation)
        .add("robotAnimation", &M::robotAnimation)
        .add("kusaSprites", &M::kusaSprites)
        .add("kusaCurves", &M::kusaCurves)
        .add("kusaNumberList", &M::kusaNumberList)
        .add("zenkeiSprites", &M::zenkeiSprites)
        .add("zenkeiNextNumber", &M::zenkeiNextNumber)
        .add("exhibitionBuild", &M::exhibitionBuild)
        .add("dayTextBack", &M::dayTextBack)
        .add("portraitMukiButton", &M::portraitMukiButton)
        .add("landscapeMukiButton", &M::landscapeMukiButton)
        .add("maxLife", &M::maxLife)
        .add("toxinCurve", &M::toxinCurve)
        .add("toxinValue", &M::toxinValue)
        .add("cashToxinUpdateTime", &M::cashToxinUpdateTime)
        .add("defaultToxinPower", &M::defaultToxinPower)
        .add("blockPower", &M::blockPower)
        .add("dogWeaker", &M::dogWeaker)
        .add("isReward", &M::isReward)
        .add("isPause", &M::isPause)
        .add("pauseTime", &M::pauseTime)
        .add("deadTimeReported", &M::deadTimeReported)
        .add("blockPowerReported", &M::blockPowerReported)
        .add("languageNumber", &M::languageNumber)
        .add("alertTextKorea", &M::alertTextKorea)
        .add("menuInfomationTextsKorea", &M::menuInfomationTextsKorea)
        .add("seAudio", &M::seAudio)
        .add("isPortrait", &M::isPortrait);
    screenAndSoundFields(f);
    // handOver is a running routine's id: it has no meaning outside this run.
}

engine::SaveStore* mainScript::save() const { return world().services().saveStore; }

// Local time and UTC offset come from one reading, so they belong to the same moment; spans
// measured on UTC need that pair. Without a clock service the system clock is read.
engine::ClockReading mainScript::deviceReading() const {
    const engine::Clock* clock = world().services().deviceClock;
    return clock ? clock->read() : engine::SystemClock().read();
}

engine::DateTime mainScript::deviceNow() const { return deviceReading().local; }

double mainScript::realSeconds() const {
    const auto& real = world().services().realSeconds;
    // The fallback is unscaled time, so a changed game speed does not stretch it.
    return real ? real() : world().time().unscaledTime;
}

bool mainScript::storyDateUsable(engine::DateTime t) {
    static const engine::DateTime first = engine::DateTime::make(1970, 1, 1);
    return t >= first;  // the calendar itself ends with 9999
}

std::optional<engine::DateTime> mainScript::storyDate(const std::string& key, bool& unreadable) const {
    // Cleared first because awake passes the same flag for several keys: it tells about the latest
    // call only.
    unreadable = false;
    const engine::SaveStore* store = save();
    // A missing key leaves the flag false. toxinStart depends on the difference: a missing toxin
    // time falls back to startDate, an unreadable one to the device clock.
    if (!store || !store->hasKey(key)) return std::nullopt;
    // Year 1 is what a text, a number or a bad write reads as; 1970 on is a real clock.
    const engine::DateTime t = store->getDateTime(key, engine::DateTime());
    if (storyDateUsable(t)) return t;
    unreadable = true;
    engine::logError("[mainScript] the saved \"", key, "\" is not a usable date (", t.toString(),
                     " or unreadable); treated as missing");
    return std::nullopt;
}

void mainScript::awake() {
    engine::SaveStore* store = save();
    bool unreadable = false;
    // The first run has no date, so the story starts now and the date is saved at once for later
    // launches to count from. An unusable date is overwritten in the same way.
    if (auto saved = storyDate("START_DATE", unreadable)) {
        startDate = *saved;
    } else {
        startDate = deviceNow();
        if (store) store->setDateTime("START_DATE", startDate);
    }
    const engine::DateTime neverChanged = engine::DateTime::make(2020, 5, 25, 11, 20, 56);
    // Unlike the start date, the fallback is not written back here.
    timeZoneChangeTime = storyDate("TIME_ZONE_CHANGE_TIME", unreadable).value_or(neverChanged);
    // Without a store both flags are false.
    isSleep = store && store->getBool("IS_SLEEP", false);
    over2030 = store && store->getBool("OVER_2030", false);

    // Has to come after the saved flags are read, since it replaces them. debugEnabled alone
    // leaves them as saved; debugNotSave must be set too.
    if (debugEnabled) {
        debugNowReload();
        if (developerNoSave()) {
            over2030 = debugOver2030;
            isSleep = debugIsSleep;
        }
    }

    // If no tagged object or child is found, the reference stays as the scene data left it.
    // remoteConfig below is overwritten in any case, with null when the component is missing, so
    // users of these references test them first.
    if (engine::GameObject* kidney = world().findWithTag("Mavik")) mavik = kidney->getComponent<dureza::mavikScript>();
    if (engine::GameObject* texts = gameObject().findChild("textStrage"))
        textStorageRef = texts->getComponent<textStorage>();
    remoteConfig = gameObject().getComponent<remoteConfigScript>();

    checkLanguage();

    engine::Notifications* notes = world().services().notifications;
    LocalPushNotification::RegisterChannel(notes, LocalPushNotification::channelId, "mavik tolvane", "mavik tolvane");
    // Also done on resume: the notices scheduled by onApplicationPause are meant for the time
    // away, which ends with a launch too.
    LocalPushNotification::AllClear(notes);

    // dead() stores at least 1 here, so a value above 0 means a death whose notice has not been
    // given yet.
    const int daysLost = store ? store->getInt("DEAD", 0) : 0;
    if (daysLost > 0) {
        info(textStorageRef ? textStorageRef->deadInfomationFor(daysLost) : std::vector<std::string>{}, 3, {}, "");
        // Reset so that the notice comes once per death. On such a launch the first-time notice is
        // skipped and its count does not move.
        store->setInt("DEAD", 0);
    } else if (store) {
        const int shown = store->getInt("FIRST_INFOMATION_COUNT", 0);
        // The counts 0, 1 and 2 each show the notice and add one, so it appears three times and
        // the count then rests at 3.
        if (shown <= 2) {
            firstInfomation();
            store->setInt("FIRST_INFOMATION_COUNT", shown + 1);
        }
    }
}

// The order matters: toxinStart uses the start date and tuning component found in awake, and sets
// the toxin's value, base time and growth that the first clock pass, made by setDateNow, works
// from.
void mainScript::start() {
    toxinStart();
    kusaCreate();
    setDateNow(true);
}

void mainScript::update() {
    timeUpdate();
    screenUpdate();
}

}  // namespace core
