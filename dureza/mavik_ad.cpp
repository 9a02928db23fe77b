// The ad block's interval, its question, the newspaper and the festival.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/main_script.hpp"
#include "core/remote_config.hpp"
#include "core/se_name_script.hpp"
#include "core/text_storage.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

constexpr const char* kCycleKey = "AD_CYCLE_TIME";
// Serves twice: its value is the day number of the last newspaper, and its mere presence tells
// adChecker that one was opened before.
constexpr const char* kCashDayKey = "ZOZEREVEROD_CASHDAY";
constexpr float kTvFade = 0.4f;
constexpr double kFestivalSeconds = 30;
// The panel's resting place. The festival shakes the panel around this point and puts it back
// here, so the two must agree.
constexpr float kPanelX = 0, kPanelY = 64;

// The interval's tuning, checked once where it is used: a tuning set the remote
// service refused can still come from scene data.
struct CycleTuning {
    // Seconds, used as they stand without a remote config. The change is what adScore adds to the
    // interval after an ad is declined or cancelled.
    float base = 120, low = 60, high = 300, change = 10;
};

CycleTuning cycleTuning(const core::mainScript* m) {
    CycleTuning t;
    const core::remoteConfigScript* rc = m ? m->remoteConfig.get() : nullptr;
    if (!rc) return t;
    const CycleTuning fallback = t;
    // The limits are taken or refused as a pair, because mixing one remote limit with one default
    // could put low above high, and std::clamp is undefined then.
    if (std::isfinite(rc->adCycleTimeLimitLow) && std::isfinite(rc->adCycleTimeLimitHigh) &&
        rc->adCycleTimeLimitLow > 0 && rc->adCycleTimeLimitLow <= rc->adCycleTimeLimitHigh) {
        t.low = rc->adCycleTimeLimitLow;
        t.high = rc->adCycleTimeLimitHigh;
    } else {
        engine::logWarning("ad cycle: unusable limits ", rc->adCycleTimeLimitLow, " .. ", rc->adCycleTimeLimitHigh,
                           "; ", fallback.low, " .. ", fallback.high, " are used");
    }
    if (std::isfinite(rc->adCycleChangeValue)) {
        t.change = rc->adCycleChangeValue;
    } else {
        engine::logWarning("ad cycle: unusable change value ", rc->adCycleChangeValue, "; ", fallback.change,
                           " is used");
    }
    // Copied unchecked; adChecker passes it through clampCycle before use.
    t.base = rc->adCycleTime;
    return t;
}

// A value outside the limits is clamped, one that is no number is replaced by the low limit.
float clampCycle(float value, const CycleTuning& t, const char* what) {
    // Needed before the clamp: NaN compares false with both limits, so std::clamp would return it
    // unchanged.
    if (!std::isfinite(value)) {
        engine::logWarning("ad cycle: ", what, " ", value, " is no number; ", t.low, " is used");
        return t.low;
    }
    const float clamped = std::clamp(value, t.low, t.high);
    if (clamped != value) engine::logWarning("ad cycle: ", what, " ", value, " is clamped to ", clamped);
    return clamped;
}

// The newspaper's day: the days since the first start, at most 6.
int todaysPaper(const core::mainScript* m) { return std::clamp(m ? m->sinceTheDay() : 0, 0, 6); }

// The bars close on the core; without one the same time still passes.
Routine closeBars(Ref<core::mainScript> m, float duration) {
    RoutineHandle bars;
    if (core::mainScript* c = m.get()) bars = c->letterBoxClose(duration);
    // The handle is empty without a core or when letterBoxClose returns none; both cases take the
    // timed wait.
    if (bars)
        co_await bars;
    else
        co_await engine::seconds(duration);
}

void show(const Obj& object, bool on) {
    if (object) object->setActive(on);
}

}  // namespace

// Sets up the first ad block of the session and then counts seconds towards the next for as long
// as the routine runs. In the cold sleep or after the wake-up it ends at once, so no interval runs
// at all.
Routine mavikScript::adChecker() {
    engine::SaveStore* store = world().services().saveStore;
    // Only a player who has opened a newspaper before may say no.
    batuVisibled = store && store->hasKey(kCashDayKey);
    const core::mainScript* m = core();
    if (m && (m->isSleep || m->over2030)) {
        adEnabled = false;
        co_return;
    }
    co_await engine::seconds(1);
    const CycleTuning tuning = cycleTuning(core());
    // The remote value is cleaned first because it is the default for a missing saved one. The
    // saved interval is clamped again, as the limits may have changed since adScore stored it.
    const float base = clampCycle(tuning.base, tuning, "the remote interval");
    adCycleTime = clampCycle(store ? store->getFloat(kCycleKey, base) : base, tuning, "the saved interval");

    // With a first price of 30 the wait ends at 10 EXP, looked at every three seconds.
    if (parameterLevels <= 0) {
        // The first ad block waits until a third of the first price is earned (compared as floats).
        while (static_cast<float>(blockPlaceGet(0)) / 3.0f > static_cast<float>(exp)) co_await engine::seconds(3);
        adEnabled = true;
        isAdBlock = true;
    } else {
        const int slot = engine::random().rangeInt(0, IncomingQueue::size);
        // Writes the ad block straight into one of the ten slots, front included. That is why
        // adEnabled is false in this branch, while isAdBlock is true and keeps the counter still.
        queue().set(slot, {IncomingQueue::adColor, blockLevelGet()});
        // The tube's ball already shows the slot's old colour, so its sprite is redrawn to match.
        if (static_cast<size_t>(slot) < incodeBalls.size())
            if (engine::SpriteRenderer* ball = incodeBalls[static_cast<size_t>(slot)].get())
                incodeBallChengeSprite(*ball, slot);
        adEnabled = false;
        isAdBlock = true;
    }

    int counter = 0;
    for (;;) {
        // A second counts only when it began with no ad on its way.
        const bool counting = !isAdBlock;
        co_await engine::seconds(1);
        if (counting) ++counter;
        // The comparison is strict: at an interval of 120 the ad comes on the 121st counted
        // second. While isAdBlock is set the counter keeps its value and does not start over.
        if (static_cast<float>(counter) > adCycleTime) {
            adEnabled = true;
            isAdBlock = true;
            counter = 0;
        }
    }
}

void mavikScript::adAlert() {
    core::mainScript* m = core();
    // Treated as a no so that isAdBlock is cleared; otherwise the counter in adChecker would stay
    // stopped.
    if (!m) {
        engine::logError("mavikScript: no core to ask about the ad block; taken as a no");
        adSelectFalse();
        return;
    }
    std::vector<std::string> texts;
    if (core::textStorage* t = m->textStorageRef.get()) {
        t->ready();
        texts = t->adSelect;
    } else {
        engine::logError("mavikScript: no textStorage on the core; the ad question has no words");
    }
    // The answers are given as method names in text, so renaming adSelectTrue or adSelectFalse
    // means changing these strings as well. batuVisibled is passed before it is set, so a
    // newcomer's first question uses the old value and later ones allow a no.
    m->alert(std::move(texts), 0, Obj(&gameObject()), "adSelectTrue", "adSelectFalse", batuVisibled);
    batuVisibled = true;
}

// isAdBlock stays set through the newspaper and the festival, which clears it at its end.
void mavikScript::adSelectTrue() { startRoutine(adStart(false), "adStart"); }

// Restarts the interval counter and moves the interval by the tuned change, from 120 to 130 with
// the defaults.
void mavikScript::adSelectFalse() {
    isAdBlock = false;
    adScore();
}

Routine mavikScript::adStart(bool sleepBlock) {
    const core::mainScript* m = core();
    int day = todaysPaper(m);
    // Stores today's number before a sleep block swaps in another paper, so
    // zozereverodEnabledCheck still compares real days. The first sleep block shows paper 6, later
    // ones a random 0..6.
    if (engine::SaveStore* store = world().services().saveStore)
        if (store->getInt(kCashDayKey, -1) != day) store->setInt(kCashDayKey, day);
    if (sleepBlock) {
        day = firstSleepBlock ? 6 : engine::random().rangeInt(0, 7);
        firstSleepBlock = false;
    }
    co_await adInEffect(true);
    startRoutine(zozereverodView(day, sleepBlock), "zozereverodView");
}

Routine mavikScript::adInEffect(bool) {
    engine::OldTvFilter* tv = oldTvFilter.get();
    if (tv) tv->setEnabled(true);
    // Raises the fade from 0 to kTvFade over one second. The value is set before the exit test, so
    // the last pass lands exactly on the full fade, and the filter is fetched anew each frame
    // because it may go away during the wait.
    for (double t = 0;; t += world().time().deltaTime) {
        if ((tv = oldTvFilter.get())) tv->fade = static_cast<float>(kTvFade * std::min(1.0, t));
        if (t >= 1) break;
        co_await engine::nextFrame();
    }
    co_await closeBars(core(), 1);
    // Not awaited: the newspaper is started while the bars are still opening.
    if (core::mainScript* m = core()) m->letterBoxOpen(0.6f);
}

Routine mavikScript::adOutEffect(bool) {
    if (core::mainScript* m = core()) m->letterBoxOpen(1);
    // Starts from the present fade instead of kTvFade, so an effect that was cut short fades out
    // without a jump.
    const float from = oldTvFilter ? oldTvFilter->fade : 0;
    for (double t = 0;; t += world().time().deltaTime) {
        if (engine::OldTvFilter* tv = oldTvFilter.get()) tv->fade = static_cast<float>(from * std::max(0.0, 1 - t));
        if (t >= 1) break;
        co_await engine::nextFrame();
    }
    if (engine::OldTvFilter* tv = oldTvFilter.get()) {
        tv->fade = 0;
        tv->setEnabled(false);
    }
    // A sleep block's burst holds the taps until its newspaper has faded out.
    setBlock(Reason::Kidney, false);
    if (const core::mainScript* m = core(); m && m->isSleep) setBlock(Reason::Newspaper, false);
}

Routine mavikScript::zozereverodView(int day, bool) {
    // Set for the opening second, during which adCountDownButton ignores presses.
    isZozereverod = true;
    setBlock(Reason::Newspaper, true);
    core::mainScript* m = core();
    if (m) {
        const std::string sound =
            m->se && m->se->book_Array.size() > 1 ? m->se->book_Array[1] : core::seNameScript::clipNames("book", 2)[1];
        m->sePlay(sound, 0, 1, false);
    }
    // The animation state is named group-day: day 3 is "0-3" for language 0 and "1-3" for every
    // other language.
    const int group = m && m->languageNumber != 0 ? 1 : 0;
    if (engine::SpriteAnimator* paper = zozereverod.get()) {
        paper->gameObject().setActive(true);
        paper->play(std::to_string(group) + "-" + std::to_string(std::clamp(day, 0, 6)));
    } else {
        engine::logError("mavikScript: no newspaper view (zozereverod); the newspaper is not shown");
    }
    if (group != 0) {
        show(zozereverodMask, true);
        show(zozereverodOverrideCanvas, true);
    }
    co_await engine::seconds(1);
    if (engine::SpriteAnimator* button = adCountdown.get()) {
        engine::GameObject& o = button->gameObject();
        o.setActive(true);
        button->setEnabled(false);  // the close mark stays
        // The button may be drawn by either component, so whichever exists gets the close mark.
        if (auto* image = o.getComponent<engine::UiImage>()) image->spriteName = adCountDownBatuSptire;
        if (auto* sprite = o.getComponent<engine::SpriteRenderer>()) sprite->setSprite(adCountDownBatuSptire);
    } else {
        engine::logError("mavikScript: no close button (adCountdown); the newspaper cannot be closed");
    }
    isZozereverod = false;
}

void mavikScript::adCountDownButton() {
    // Ignores a press while the newspaper is still opening or already closing, which would
    // otherwise run the closing twice.
    if (isZozereverod || newspaperClosing_) return;
    startRoutine(_adCountDownButton(), "_adCountDownButton");
}

Routine mavikScript::_adCountDownButton() {
    newspaperClosing_ = true;
    vibrationTouch();
    // The view is taken away once the bars have closed, out of the player's sight; adOutEffect
    // opens them again.
    co_await closeBars(core(), 0.7f);
    show(zozereverodMask, false);
    show(zozereverodOverrideCanvas, false);
    if (adCountdown) show(Obj(&adCountdown->gameObject()), false);
    if (zozereverod) show(Obj(&zozereverod->gameObject()), false);
    newspaperClosing_ = false;
    // During the cold sleep the newspaper's hold ends with the fade-out, and no festival follows.
    if (const core::mainScript* c = core(); !(c && c->isSleep)) {
        // Releases the newspaper's hold alone; the Kidney hold lasts until adOutEffect has
        // finished. The festival's 0.3 s lead-in runs alongside that one-second fade.
        setBlock(Reason::Newspaper, false);
        adComplete(false);
    }
    startRoutine(adOutEffect(false), "adOutEffect");
}

void mavikScript::adComplete(bool adSuccess) { startRoutine(_adComplete(adSuccess), "_adComplete"); }

Routine mavikScript::_adComplete(bool adSuccess) {
    // With true the effect is faded out here before the festival. The newspaper passes false
    // because it starts adOutEffect itself.
    if (adSuccess) co_await adOutEffect(true);
    startRoutine(festival(), "festival");
}

// Counts like a no for the interval; adFiled also undoes the screen effect.
void mavikScript::adCancel(bool adFiled) {
    isAdBlock = false;
    adScore();
    if (adFiled) startRoutine(adOutEffect(false), "adOutEffect");
}

void mavikScript::adScore() {
    const CycleTuning tuning = cycleTuning(core());
    // Stays within the limits: 295 plus 10 gives 300. A negative change shortens the interval
    // instead.
    adCycleTime = std::clamp(adCycleTime + tuning.change, tuning.low, tuning.high);
    // Tested after the clamp because NaN passes through it.
    if (!std::isfinite(adCycleTime)) adCycleTime = tuning.low;
    if (engine::SaveStore* store = world().services().saveStore) store->setFloat(kCycleKey, adCycleTime);
}

bool mavikScript::zozereverodEnabledCheck() const {
    const engine::SaveStore* store = world().services().saveStore;
    const core::mainScript* m = main.get();
    // The default -1 matches no paper, so a first visit gives true. Papers stop at day 6, so once
    // 6 is stored the answer stays false from then on.
    return !store || store->getInt(kCashDayKey, -1) != todaysPaper(m);
}

Routine mavikScript::festival() {
    engine::logInfo("festival!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
    // Holds the interval counter for the whole festival, also when the festival was not started by
    // an ad block.
    isAdBlock = true;
    co_await engine::seconds(0.3);
    isBoost = true;
    const double began = world().time().time;
    while (world().time().time - began < kFestivalSeconds) {
        if (engine::GameObject* p = panel.get()) {
            // The upper bounds are excluded, so x is -1, 0 or 1 and y is 63 or 64, close around
            // the resting place.
            const float x = static_cast<float>(engine::random().rangeInt(-1, 2));
            const float y = static_cast<float>(engine::random().rangeInt(63, 65));
            p->setLocalPosition({x, y, p->localPosition().z});
        }
        // At least 0.05 s between moves keeps the shake to about 20 a second at high frame rates.
        co_await engine::seconds(std::max(world().time().deltaTime, 0.05));
    }
    // The last shake may have left the panel a unit off, so it is put back; z is kept throughout.
    if (engine::GameObject* p = panel.get()) p->setLocalPosition({kPanelX, kPanelY, p->localPosition().z});
    isBoost = false;
    isAdBlock = false;
}

}  // namespace dureza
