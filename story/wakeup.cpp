/*
 * Plays the good ending as one long coroutine. The "run" message starts wake(), which closes the
 * scene still showing, puts the robot's animator in the father's place, stages the room behind a
 * closed letterbox, wakes the dog and then lets inunade() run beside endRoll(). After the roll it
 * saves the story flags and loads the start scene. The core, main, is checked before each use, so
 * without it the sequence still runs but saves nothing. "reset" hides the portrait and lifts the
 * block that wake() sets.
 */
#include "story/wakeup.hpp"

#include <algorithm>
#include <utility>

#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "core/remote_config.hpp"
#include "core/text_storage.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/save_store.hpp"
#include "story/end_roll.hpp"
#include "story/machine_parts.hpp"

namespace story {

void wakeup::fields(engine::Fields& f) {
    timeZoneScript::fields(f);
    f.add("machine", &wakeup::machine)
        .add("danboll", &wakeup::danboll)
        .add("deskLight", &wakeup::deskLight)
        .add("lightRoom", &wakeup::lightRoom)
        .add("roomLightColor", &wakeup::roomLightColor)
        .add("roomDoor", &wakeup::roomDoor)
        .add("endrollSprite", &wakeup::endrollSprite)
        .add("dogSprites", &wakeup::dogSprites)
        .add("endrollCanvas", &wakeup::endrollCanvas)
        .add("endrollText", &wakeup::endrollText)
        .add("titleText", &wakeup::titleText)
        .add("textGroup", &wakeup::textGroup)
        .add("specialThanksKeys", &wakeup::specialThanksKeys);
}

const engine::MessageTable* wakeup::messages() const {
    static const engine::MessageTable table{{"run", &wakeup::run}, {"reset", &wakeup::reset}};
    return &table;
}

void wakeup::awake() {
    // Only indices with both a key and a picture count: 5 pictures and 3 keys give 3. portraitOf()
    // stays below this number, which keeps dogSprites[k] in endRoll() within range.
    portraits_ = std::min({kPortraits, dogSprites.size(), specialThanksKeys.size()});
    if (dogSprites.size() < kPortraits || specialThanksKeys.size() < kPortraits)
        engine::logError(gameObject().path(), ": ", dogSprites.size(), " portraits and ", specialThanksKeys.size(),
                         " special-thanks keys of ", kPortraits, "; the lines without both show no portrait");
}

// wake() turns this block on and does not turn it off again; reset() releases it.
void wakeup::block(bool on) {
    if (main && main->mavik) main->mavik->setBlock(dureza::mavikScript::Reason::WakeUp, on);
}

void wakeup::run() { startRoutine(wake(), "wake"); }

void wakeup::reset() {
    parentReset(false);
    // The portrait rides with the camera, so it is hidden here rather than put back by the lists.
    if (endrollSprite) show(Obj(&endrollSprite->gameObject()), false);
    block(false);
}

void wakeup::lightColor(Obj obj) { tint(obj, roomLightColor); }

void wakeup::timeColorCheck() {
    // Without a core the hour is taken as 12, a daytime hour, so the lamps below are left alone.
    // At 20 or at 5 they are lit.
    const int h = main ? main->now.hour() : 12;
    if (core::ColorAdjustmentScript* zone = core::findColorAdjustment(world())) zone->timeZoneChange(h);
    if (!lampHour(h)) return;
    show(deskLight, true);
    lightReflectionRiset();
    if (machine) lightColor(Obj(&machine->gameObject()));
    show(lightRoom, true);
}

RoutineHandle wakeup::textTween(Ref<engine::UiText> tweenText, std::string text, float duration) {
    return startRoutine(typeText(world(), tweenText, std::move(text), duration), "textTween");
}

Routine wakeup::textDisTween(Ref<engine::UiText> tweenText, float duration) {
    return eraseText(world(), tweenText, duration);
}

Routine wakeup::textPositionChecker() { return pinTextGroup(world(), endrollCanvas, textGroup); }

int wakeup::portraitOf(const std::string& line) const {
    // The raw line is compared whole, before rollLine() takes it apart, so a key must equal the
    // stored text exactly. With duplicate keys the first one wins.
    for (size_t k = 0; k < portraits_; ++k)
        if (line == specialThanksKeys[k]) return static_cast<int>(k);
    return -1;
}

Routine wakeup::inunade() {
    auto hideDog = [this] {
        // Zero scale hides the dog while its object stays active, so later dogCross() calls still
        // have an object to animate.
        if (engine::GameObject* d = dog.get()) d->setLocalScale({0, 0, 0});
    };
    mark(*this, "inunade 1");
    fatherCross(squatDogMix0);
    hideDog();
    co_await wait(20);
    mark(*this, "inunade 2");
    fatherCross(squatDogMix1);
    co_await wait(10);
    mark(*this, "inunade 3");
    fatherCross(squatDogMix0);
    co_await wait(10);
    mark(*this, "inunade 4");
    left(dog);
    fatherCross(squatGet);
    co_await dogCross(sitIdle);
    mark(*this, "inunade 5");
    fatherCross(squatDogSit);
    hideDog();
    co_await wait(30);
    mark(*this, "inunade 6");
    left(dog);
    fatherCross(squatGet);
    co_await dogCross(huse);
    mark(*this, "inunade 7");
    co_await dogCross(huseUnder);
    mark(*this, "inunade 8");
    co_await dogCross(huseOver);
    mark(*this, "inunade 9");
    hideDog();
    fatherCross(squatDogFlat);
}

Routine wakeup::wake() {
    mark(*this, "wake 1");
    if (main && main->isEndOf2030) {
        Obj running;
        for (const Obj& o : main->timeZoneObjects)
            if (shown(o)) {
                running = o;
                break;
            }
        if (running) {
            co_await main->letterBoxClose(2);
            // The message goes out before setActive(false), so the scene handles its reset while
            // still active.
            world().sendMessage(running.get(), "reset");
            running->setActive(false);
        }
        main->isSleep = true;
        if (dureza::mavikScript* k = main->mavik.get()) {
            k->incodeColorStart();
            for (const auto& b : k->blocks)
                if (b) b->sleepBlockChange();
            float maxDead = 72, minDead = 24;
            // The configured times are taken only as a pair with max > min > 0. That keeps the
            // fraction between 0 and 1 and the divisor above zero. The defaults give (72 - 24) /
            // 72, about 0.67.
            if (const core::remoteConfigScript* rc = main->remoteConfig.get();
                rc && rc->maxDeadTime > rc->minDeadTime && rc->minDeadTime > 0) {
                maxDead = rc->maxDeadTime;
                minDead = rc->minDeadTime;
            }
            k->lifeBarBlackSet((maxDead - minDead) / maxDead);
        }
    }
    mark(*this, "wake 2");
    Obj cold = main ? main->isSleepObject : Obj{};
    if (shown(cold)) {
        if (main) co_await main->letterBoxClose(2);
        world().sendMessage(cold.get(), "reset");
        cold->setActive(false);
    } else if (main) {
        // With no sleep scene on show there is nothing to fade out, so the letterbox closes with
        // time 0 and is not waited for.
        main->letterBoxClose(0);
    }
    co_await engine::nextFrame();

    mark(*this, "wake 3");
    if (main) {
        main->over2030 = true;
        main->isSleep = false;
        main->forceEvent = true;
    }
    block(true);
    dogWeaker = false;
    over2030 = true;
    if (main) {
        if (main->fatherAnimation) main->fatherAnimation->setEnabled(false);
        if (main->robotAnimation) main->robotAnimation->setEnabled(true);
        // From here on fatherAni is the robot's animator, so this swap has to come before
        // fatherCross(idle) and the staging after it.
        fatherAni = main->robotAnimation;
    }
    fatherCross(idle);

    mark(*this, "wake 4");
    show(roomDoor, true);
    fatherPosition(336, true);
    right(father);
    fatherCross(isuWindowIdle);
    dogPosition(530, true);
    right(dog);
    dogCross(bedSleep);
    if (engine::GameObject* o = world().findWithTag("SleepMachineParts"))
        if (auto* parts = o->getComponent<sleepMachinePartsScript>()) parts->partsSetup(-1);
    show(machine, true);
    play(machine, machine_sleep_open);
    show(danboll, false);
    timeColorCheck();
    backgroundSet(true, false);
    proCameraStart(dog);
    cameraOffset(0, -3, 0);
    co_await wait(1);

    mark(*this, "wake 5");
    // The staging in step 4 happened behind the closed letterbox. Opening it earlier would show
    // the props and figures being put in place.
    if (main) co_await main->letterBoxOpen(3);
    co_await wait(10);

    mark(*this, "wake 6");
    if (main && main->mavik) {
        dureza::mavikScript* k = main->mavik.get();
        co_await k->startRoutine(k->sleepBlockAllRepair(), "sleepBlockAllRepair");
    }
    co_await wait(5);

    mark(*this, "wake 7");
    // The seven stirs last 15.1 s together and end on bedWake, from which bedWakeup follows. The
    // dogCross() calls in the loop are not awaited: the listed seconds set the pace, not the
    // length of the animation.
    const std::pair<std::string, float> stirs[] = {{bedWake, 3},    {bedSleep, 0.7f}, {bedWake, 2}, {bedSleep, 0.7f},
                                                   {bedWake, 2},    {bedSleep, 0.7f}, {bedWake, 6}};
    for (const auto& [state, seconds] : stirs) {
        dogCross(state);
        co_await wait(seconds);
    }
    mark(*this, "wake 8");
    co_await dogCross(bedWakeup);
    co_await wait(1);
    co_await dogCross(bedShake);
    co_await wait(1);
    co_await dogCross(bedShake);
    co_await wait(3);
    co_await dogCross(bedShake);
    co_await wait(7);
    co_await dogCross(bedStand);
    co_await wait(3);

    mark(*this, "wake 9");
    co_await dogMove(359, 0, false);

    mark(*this, "wake 10");
    fatherCross(isuWindowIdle);
    // The knocking is started, not awaited, so it runs beside the camera move and the dog's
    // sniffing. isKnock is cleared in step 12, before the robot turns from the window.
    startRoutine(tableKnock(), "tableKnock");
    co_await wait(1);
    co_await cameraOffset(-5, -3, 2);

    mark(*this, "wake 11");
    co_await dogCross(smell);
    dogCross(idleSippo);
    co_await wait(1);
    dogCross(idle);
    co_await wait(3);
    co_await dogCross(smell);
    dogCross(idle);
    co_await wait(2);

    mark(*this, "wake 12");
    isKnock = false;
    co_await fatherCross(isuWindowReturn);
    co_await wait(1);
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(isuStand);
    co_await wait(1);

    mark(*this, "wake 13");
    co_await fatherMove(350, 1);
    co_await cameraOffset(0, -3, 2);
    co_await wait(1);
    co_await fatherCross(squatIdle);

    mark(*this, "wake 14");
    // inunade() runs beside the rest of this routine. Its first hold is 20 s, like the wait below,
    // so the roll begins about when inunade() reaches its second step. Its waits alone add up to
    // 70 s.
    startRoutine(inunade(), "inunade");
    bgmPlay(bgm_am, false, 1, false);
    co_await wait(20);

    mark(*this, "wake 15");
    co_await endRoll();

    mark(*this, "wake 16");
    co_await wait(3);
    co_await textTween(titleText, "_ mavik _\ntolvane", 3);
    co_await wait(10);
    co_await textDisTween(titleText, 4);

    mark(*this, "wake 17");
    show(endrollCanvas, false);
    co_await wait(4);

    mark(*this, "wake 18");
    // The flags are stored only once the whole ending has played, so leaving earlier keeps the
    // stored ones as this routine found them. main has held the same values since step 3.
    if (main && !main->developerNoSave())
        if (engine::SaveStore* store = world().services().saveStore) {
            store->setBool("OVER_2030", true);
            store->setBool("IS_SLEEP", false);
        }
    if (main) co_await main->letterBoxClose(3);
    co_await wait(1);

    mark(*this, "wake 19");
    world().loadScene("start");
}

Routine wakeup::endRoll() {
    mark(*this, "trueEndroll 1");
    show(endrollCanvas, true);
    startRoutine(textPositionChecker(), "textPositionChecker");
    const Obj portrait = endrollSprite ? Obj(&endrollSprite->gameObject()) : Obj{};
    show(portrait, true);
    // The portrait is switched on but fully transparent; a line with a portrait fades it in.
    if (engine::SpriteRenderer* s = endrollSprite.get()) s->color.a = 0;
    std::vector<std::string> lines;
    if (main && main->textStorageRef) {
        core::textStorage& texts = *main->textStorageRef.get();
        texts.ready();
        // splitLines() never returns an empty list, so lines stays empty only when the storage or
        // the entry for this language is missing. The roll is then skipped and wake() goes on to
        // the title.
        if (const std::string* roll = at(texts.trueEndroll, main->languageNumber)) lines = splitLines(*roll);
    }
    if (lines.empty()) engine::logError(gameObject().path(), ": no true end-roll text for this language");
    for (size_t i = 0; i < lines.size(); ++i) {
        const RollLine line = rollLine(lines[i], kPlainHold);
        const int k = portraitOf(lines[i]);
        mark(*this, "trueEndroll line " + std::to_string(i) + (k >= 0 ? " portrait " + std::to_string(k) : ""));
        if (k >= 0) {
            if (engine::SpriteRenderer* s = endrollSprite.get()) s->setSprite(dogSprites[static_cast<size_t>(k)]);
            fadeSprite(portrait, 0, 1, 0.5f);
        }
        // A line held for kPlainHold takes 1 + 8 + 1 + 4 = 14 s. The portrait fades are not
        // awaited: 0.5 s fits into the typing and 0.7 s into the erasing, so the portrait has
        // faded before the next line can change its picture.
        co_await textTween(endrollText, line.text, 1);
        co_await wait(line.hold);
        if (k >= 0) fadeSprite(portrait, 1, 0, 0.7f);
        co_await textDisTween(endrollText, 1);
        co_await wait(line.hold * 0.5f);
    }
}

}  // namespace story
