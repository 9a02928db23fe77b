/*
 * Plays the last scene: the man lays the dog in the machine, the end roll and title run, and the
 * cold-sleep dream takes over. run sets the stage, holds the taps and starts goodbye, which goes
 * through the scene step by step and awaits endRoll in the middle. The hold on the taps lasts
 * until goodbye's last step or a reset, whichever comes first. The text routines come from the
 * shared end-roll code and are bound here to this scene's canvas.
 */
#include "story/farewell.hpp"

#include <algorithm>

#include "core/main_script.hpp"
#include "core/text_storage.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/audio/audio.hpp"
#include "engine/save_store.hpp"
#include "story/cold_sleep.hpp"
#include "story/end_roll.hpp"
#include "story/machine_parts.hpp"

namespace story {

void lastWork_4::fields(engine::Fields& f) {
    timeZoneLastWorkScript::fields(f);
    f.add("machine", &lastWork_4::machine)
        .add("danboll", &lastWork_4::danboll)
        .add("isu", &lastWork_4::isu)
        .add("isSleepObject", &lastWork_4::isSleepObject)
        .add("endrollCanvas", &lastWork_4::endrollCanvas)
        .add("endrollText", &lastWork_4::endrollText)
        .add("titleText", &lastWork_4::titleText)
        .add("textGroup", &lastWork_4::textGroup);
}

const engine::MessageTable* lastWork_4::messages() const {
    static const engine::MessageTable table{{"run", &lastWork_4::run}, {"reset", &lastWork_4::reset}};
    return &table;
}

// The hold is filed under its own reason, Farewell, and the same reason must be used to lift it.
// Without main or mavik the call does nothing.
void lastWork_4::block(bool on) {
    if (main && main->mavik) main->mavik->setBlock(dureza::mavikScript::Reason::Farewell, on);
}

void lastWork_4::run() {
    mark(*this, "run 1");
    block(true);
    mark(*this, "run 2");
    fatherPosition(468, true);
    right(father);
    fatherCross(squatDognade);
    if (fatherAni) fatherAni->speed = 0.6f;
    dogPosition(475, true);
    left(dog);
    dogCross(huseUnderSleep);
    mark(*this, "run 3");
    if (sleepMachinePartsScript* p = parts()) p->partsSetup(-1);
    show(machine, true);
    // The list is replaced on each run, so repeated runs don't make it grow. A missing machine
    // leaves an empty entry.
    lightColorObjects = {machine ? Obj(&machine->gameObject()) : Obj{}, danboll, isu};
    timeColorCheck();
    moveToLocal(danboll, 102, -33, 0);
    mark(*this, "run 4");
    play(machine, machine_run);
    backgroundSet(true, false);
    proCameraStart(dog);
    cameraOffset(0, -3, 0);
    startRoutine(goodbye(), "goodbye");
}

void lastWork_4::reset() {
    stageReset();
    right(dog);
    show(endrollCanvas, false);
    block(false);  // the farewell's own hold on the taps ends with it
}

// Started as a routine of this object, with the text moved into it, so the caller may await the
// handle or let the typing run on.
RoutineHandle lastWork_4::textTween(Ref<engine::UiText> tweenText, std::string text, float duration) {
    return startRoutine(typeText(world(), tweenText, std::move(text), duration), "textTween");
}

Routine lastWork_4::textDisTween(Ref<engine::UiText> tweenText, float duration) {
    return eraseText(world(), tweenText, duration);
}

Routine lastWork_4::textPositionChecker() { return pinTextGroup(world(), endrollCanvas, textGroup); }

Routine lastWork_4::goodbye() {
    const std::string idleBack = idle + back;
    mark(*this, "goodbye 1");
    co_await wait(1);
    mark(*this, "goodbye 2");
    if (main) {
        // Set soon after the scene begins, so the ending counts as seen even if the player leaves
        // before the roll. With developerNoSave the flag holds for this session but isn't stored.
        main->overEnding = true;
        if (!main->developerNoSave())
            if (engine::SaveStore* store = world().services().saveStore) store->setBool("OVER_ENDING", true);
    }
    co_await wait(9);
    mark(*this, "goodbye 3");
    fatherCross(squatGetUnder);
    co_await wait(1);
    mark(*this, "goodbye 4");
    co_await fatherCross(squatStand);
    mark(*this, "goodbye 5");
    co_await wait(1);
    co_await wait(1);
    mark(*this, "goodbye 6");
    sePlay("machine_huta_open", 0.4f);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);
    mark(*this, "goodbye 7");
    play(machine, machine_run_open);
    co_await wait(1);
    mark(*this, "goodbye 8");
    co_await fatherMove(458, 1);
    co_await wait(0.5f);
    mark(*this, "goodbye 9");
    orderChange(father, 8);
    fatherCross(idleBack);
    co_await wait(0.5f);
    mark(*this, "goodbye 10");
    co_await fatherMove(472, 1, back);
    co_await wait(3);
    mark(*this, "goodbye 11");
    // The dog's own picture vanishes as the man lifts it. The zero scale stays through the rest of
    // the scene until right(dog) is called, here in step 25 or in reset.
    if (engine::GameObject* d = dog.get()) d->setLocalScale({0, 0, 0});
    sePlay("asi_dog_room_0", 1.1f);
    sePlay("asi_dog_room_1", 1.2f);
    co_await fatherCross(dogGet);
    co_await wait(5);
    mark(*this, "goodbye 12");
    sePlay("hera_mix_5", 1.5f);
    sePlay("hera_mix_2", 2.5f);
    co_await fatherCross(dogMachineIn);
    co_await wait(5);
    mark(*this, "goodbye 13");
    fatherCross(backGetMiddle);
    co_await wait(0.5f);
    mark(*this, "goodbye 14");
    sePlay("machine_huta_open");
    sePlay("machine_huta_close", 1.9f);
    play(machine, machine_run_close);
    // The wait of 2.4 covers the closing sound queued at 1.9, before the machine goes back to its
    // running state.
    co_await wait(2.4f);
    mark(*this, "goodbye 15");
    play(machine, machine_run);
    co_await wait(1);
    mark(*this, "goodbye 16");
    co_await fatherMove(466, 1, back);
    co_await wait(1);
    mark(*this, "goodbye 17");
    co_await fatherCross(backSquat);
    co_await fatherCross("back_squat_work_1");

    mark(*this, "goodbye 18");
    // The music starts here and plays on under the roll and the title; step 21 waits for this same
    // piece to end.
    bgmPlay(bgm_am, false, 1, false);
    co_await wait(20);

    mark(*this, "goodbye 19");
    co_await endRoll();

    mark(*this, "goodbye 20");
    co_await wait(3);
    co_await textTween(titleText, kTitle, 3);
    mark(*this, "goodbye 21");
    if (main && main->debugEnabled) {
        co_await wait(10);
    } else {
        // The piece plays once and the ambience follows on the same source, which so never
        // falls silent: wait for the end of the piece itself.
        const std::string piece = "bgm/" + bgm_am;
        // Sleeps for what is left of the piece, then looks again: at 150 of 180 it waits 30. A
        // missing source, a stopped one or another clip ends the wait, and a negative remainder
        // counts as 0.
        while (engine::AudioSource* a = audio.get()) {
            if (!a->isPlaying() || a->clip() != piece) break;
            co_await engine::seconds(std::max(0.0, a->clipLength() - a->time()));
        }
    }
    mark(*this, "goodbye 22");
    co_await textDisTween(titleText, 4);
    mark(*this, "goodbye 23");
    // Hiding the canvas also ends textPositionChecker, which runs for as long as it is shown.
    show(endrollCanvas, false);
    co_await wait(4);
    mark(*this, "goodbye 24");
    if (main) co_await main->blueLetterBoxClose();
    co_await wait(1);

    mark(*this, "goodbye 25");
    parentReset(true);
    lightReflectionStop();
    right(dog);
    if (sleep* cold = isSleepObject.get()) {
        cold->gameObject().setActive(true);
        // On the cold-sleep object, so that the wake-up's reset of it ends the rotation too.
        cold->startRoutine(cold->inDream(true), "inDream");
    } else {
        engine::logError(gameObject().path(), ": no cold-sleep object; no dream follows the farewell");
    }
    co_await wait(3);

    mark(*this, "goodbye 26");
    if (main && main->mavik) co_await main->mavik->sleepBlockAllChange();
    mark(*this, "goodbye 27");
    // Lifted only after sleepBlockAllChange has finished, so the taps stay held through the change
    // to the dream.
    block(false);
}

Routine lastWork_4::endRoll() {
    mark(*this, "endroll 1");
    // The canvas has to be visible before the position checker starts, since that routine stops at
    // once on a hidden one.
    show(endrollCanvas, true);
    startRoutine(textPositionChecker(), "textPositionChecker");
    std::vector<std::string> lines;
    if (main && main->textStorageRef) {
        core::textStorage& texts = *main->textStorageRef.get();
        texts.ready();
        if (const std::string* roll = at(texts.endroll, main->languageNumber)) lines = splitLines(*roll);
    }
    // With no text the loop below is skipped, and goodbye goes straight on to the title.
    if (lines.empty()) engine::logError(gameObject().path(), ": no end-roll text for this language");
    for (size_t i = 0; i < lines.size(); ++i) {
        // A line takes 1 to type, its hold, 1 to erase and half its hold as a gap. A line marked
        // with a yen sign holds 3 and so takes 1 + 3 + 1 + 1.5 = 6.5.
        const RollLine line = rollLine(lines[i], kPlainHold);
        mark(*this, "endroll line " + std::to_string(i));
        co_await textTween(endrollText, line.text, 1);
        co_await wait(line.hold);
        co_await textDisTween(endrollText, 1);
        co_await wait(line.hold * 0.5f);
    }
}

}  // namespace story
