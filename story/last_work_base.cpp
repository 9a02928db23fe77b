/*
 * Keeps the lamps and the lamp-lit props of the last-work stages in step with the game hour, and
 * holds the set-up and the endless work loop that the stages share. A stage starts
 * timeColorChecker with its props; each check compares the hour with nowHour and acts only on a
 * change. lightOn remembers whether the lamps burn, and showLit reads it for props that appear
 * between two checks. A reset clears both, so that the next check starts afresh.
 */
#include "story/last_work_base.hpp"

#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "engine/random.hpp"
#include "story/machine_parts.hpp"

namespace story {

void timeZoneLastWorkScript::fields(engine::Fields& f) {
    timeZoneScript::fields(f);
    f.add("deskLight", &timeZoneLastWorkScript::deskLight)
        .add("lightRoom", &timeZoneLastWorkScript::lightRoom)
        .add("roomLightColor", &timeZoneLastWorkScript::roomLightColor);
}

void timeZoneLastWorkScript::parentStart() {
    timeZoneScript::parentStart();
    // In these stages the man's own animation replaces the robot's, and fatherAni is pointed at it
    // so that later changes, such as a slower speed, reach the figure that is seen.
    if (over2030 && main) {
        if (main->robotAnimation) main->robotAnimation->setEnabled(false);
        if (main->fatherAnimation) main->fatherAnimation->setEnabled(true);
        fatherAni = main->fatherAnimation;
    }
}

void timeZoneLastWorkScript::parentReset(bool dreamParent) {
    timeZoneScript::parentReset(dreamParent);
    lightOn = false;
    // No real hour equals -1, so the first check after a reset always runs through, even within
    // the same hour.
    nowHour = -1;
    show(lightRoom, false);
    show(deskLight, false);
}

// The list is kept in the member because timeColorCheck reads it from there. The routine never
// ends, so it has to be started beside the stage's other routines and not awaited.
Routine timeZoneLastWorkScript::timeColorChecker(std::vector<Obj> lightObjects) {
    lightColorObjects = std::move(lightObjects);
    for (;;) {
        timeColorCheck();
        co_await engine::seconds(10);
    }
}

// From 5 to 6 the lamps go out, from 19 to 20 they come on, and from 20 to 21 the props are only
// tinted again. A change within the day, such as 7 to 8, reaches just the colour zone. Without a
// main script the hour counts as 12, so the lamps stay off.
void timeZoneLastWorkScript::timeColorCheck() {
    const int h = main ? main->now.hour() : 12;
    if (h == nowHour) return;
    nowHour = h;
    const bool day = !lampsOnAt(h);
    if (day && lightOn) {
        show(deskLight, false);
        lightReflectionStop();
        show(lightRoom, false);
        lightOn = false;
    }
    if (core::ColorAdjustmentScript* zone = core::findColorAdjustment(world())) zone->timeZoneChange(h);
    if (lightOn) {
        for (const Obj& o : lightColorObjects) lightColor(o);
        return;
    }
    if (day) return;
    show(deskLight, true);
    lightReflectionRiset();
    for (const Obj& o : lightColorObjects) lightColor(o);
    show(lightRoom, true);
    lightOn = true;
}

void timeZoneLastWorkScript::lightColor(Obj obj) { tint(obj, roomLightColor); }

void timeZoneLastWorkScript::commonSetup() {
    dogPosition(473, true);
    left(dog);
    dogCross(huseUnderSleep);
    backgroundSet(true, false);
    proCameraStart(dog);
    cameraOffset(0, -3, 0);
}

// Null both when no tagged object exists, which is logged, and when the object lacks the script,
// which is not. Callers must test the result.
sleepMachinePartsScript* timeZoneLastWorkScript::parts() {
    engine::GameObject* o = world().findWithTag("SleepMachineParts");
    if (!o) {
        engine::logError(gameObject().path(), ": no object tagged \"SleepMachineParts\"");
        return nullptr;
    }
    return o->getComponent<sleepMachinePartsScript>();
}

void timeZoneLastWorkScript::stageReset() {
    parentReset(false);
    lightReflectionStop();
}

void timeZoneLastWorkScript::showLit(const Obj& o) {
    show(o, true);
    // The checker tints only when the hour changes, so a prop shown in between would otherwise
    // stay untinted until the next hour.
    if (lightOn) lightColor(o);
}

// Runs until it is stopped. The texts come by value because the routine keeps its own copies
// across the waits; a reference to a caller's temporary would be dead by then.
Routine timeZoneLastWorkScript::monitorWork(Ref<engine::SpriteAnimator> machine, Obj setumeisho,
                                             std::string readSetumeisho, bool monitor) {
    static const std::vector<std::string> kBackWork{"back_nabe_mix", "uma_setting", "back_work_middle",
                                                    "back_houtyou", "back_get_middle"};
    const std::string idleBack = idle + back;
    // Only the monitor stage walks to the machine first. Without the monitor the man must already
    // stand at 458 with his back turned, as every later cycle leaves him.
    if (monitor) {
        mark(*this, "monitorCheck 1");
        co_await fatherMove(458, 1, back);
        co_await wait(1);
        mark(*this, "monitorCheck 2");
        fatherCross(backGetMiddle);
        co_await wait(0.5f);
        mark(*this, "monitorCheck 3");
        play(machine, machine_sleep_monitor);
        co_await wait(1);
    }
    for (;;) {
        mark(*this, "monitorCheck 4");
        // The upper end is excluded, so a burst has 7 to 19 gestures, and the draw from 0 to 5
        // below stays within the five names.
        const int n = engine::random().rangeInt(7, 20);
        for (int i = 0; i < n; ++i) {
            if (monitor) play(machine, machine_sleep_monitor);
            co_await fatherCross(kBackWork[static_cast<size_t>(engine::random().rangeInt(0, 5))]);
            fatherCross(idleBack);
            co_await wait(1);
            if (monitor) play(machine, machine_sleep);
            co_await wait(engine::random().rangeFloat(0.3f, 2.f));
        }
        mark(*this, "monitorCheck 5");
        co_await fatherMove(468, 1);
        co_await wait(1);
        mark(*this, "monitorCheck 6");
        fatherCross(getOneMiddle);
        co_await wait(0.5f);
        mark(*this, "monitorCheck 7");
        // Half a second into the reach the manual vanishes from its place, as if picked up; it
        // returns in the same way when he puts it back.
        show(setumeisho, false);
        sePlay("table_knock_3", 0.5f);
        co_await wait(0.3f);
        mark(*this, "monitorCheck 8");
        // Two to six pages of 3 to 6 s each, so one reading lasts between 6 and 36 s.
        const int m = engine::random().rangeInt(2, 7);
        for (int j = 0; j < m; ++j) {
            fatherCross(readSetumeisho);
            sePlay(j % 2 == 0 ? "book_0" : "book_1");
            co_await wait(engine::random().rangeFloat(3.f, 6.f));
        }
        mark(*this, "monitorCheck 9");
        fatherCross(idleBack);
        co_await wait(0.5f);
        mark(*this, "monitorCheck 10");
        fatherCross(backGetMiddle);
        co_await wait(0.5f);
        mark(*this, "monitorCheck 11");
        showLit(setumeisho);
        sePlay("table_knock_2");
        co_await wait(1);
        mark(*this, "monitorCheck 12");
        co_await fatherMove(458, 1, back);
        co_await wait(1);
        ++monitorCycles;
    }
}

}  // namespace story
