/*
 * Works out how far the cold-sleep machine has been built and shows the matching props in the
 * room. setup() reads the dates from the core, turns them into a level through levelAt() and
 * eveningCount(), and hands it to partsSetup(), which looks up a table row and passes a desk
 * picture, if the row has one, to deskPartsSet(). lightReflection() acts on whatever that left
 * visible, so it has to come after a set-up.
 */
#include "story/machine_parts.hpp"

#include <algorithm>

#include "core/lights.hpp"
#include "core/main_script.hpp"

namespace story {

void sleepMachinePartsScript::fields(engine::Fields& f) {
    f.add("deskParts", &sleepMachinePartsScript::deskParts)
        .add("leftParts", &sleepMachinePartsScript::leftParts)
        .add("rightParts", &sleepMachinePartsScript::rightParts)
        .add("lastWorkParts", &sleepMachinePartsScript::lastWorkParts)
        .add("partsSprites", &sleepMachinePartsScript::partsSprites)
        .add("danboll", &sleepMachinePartsScript::danboll);
}

void sleepMachinePartsScript::awake() {
    // checked_ keeps this report to one per component, even if awake() runs again.
    if (partsSprites.size() < kDeskPictures && !checked_)
        engine::logError(gameObject().path(), ": partsSprites holds ", partsSprites.size(), " of the ", kDeskPictures,
                         " desk pictures; the missing ones are left out");
    checked_ = true;
}

int sleepMachinePartsScript::eveningCount(engine::DateTime startDate, engine::DateTime now) {
    // Starting at -1 leaves the newest evening hour out. A start at 10:00 gives 0 at 20:00
    // (counter 0, c 0), 1 at 21:00 and 2 at 22:00, where c puts the finished hour back.
    int counter = -1, lastHour = 0;
    for (engine::DateTime t = startDate; !(now < t); t = t.addHours(1)) {
        const int h = t.hour();
        if ((h == 20 || h == 21) && h != lastHour) {
            ++counter;
            lastHour = h;
        }
    }
    const int hour = now.hour();
    // The hourly steps keep the minutes of startDate, so the current hour may not have been
    // stepped on yet. From 10:30, at 20:10 the last step is 19:30: counter is still -1, lastHour
    // differs from 20 and c = 1 gives 0, the same result as at 20:40.
    const int c = (hour == 20 || hour == 21) ? (lastHour != hour ? 1 : 0) : 1;
    return counter + c;
}

int sleepMachinePartsScript::levelAt(engine::DateTime startDate, engine::DateTime now, int sinceTheDay) {
    if (sinceTheDay >= 6) return 12;
    return std::min(11, eveningCount(startDate, now));
}

void sleepMachinePartsScript::setup() {
    engine::GameObject* mainObject = world().findWithTag("Main");
    core::mainScript* m = mainObject ? mainObject->getComponent<core::mainScript>() : nullptr;
    if (!m) {
        engine::logError(gameObject().path(), ": no core tagged \"Main\"; the machine parts stay as they are");
        return;
    }
    if (m->over2030) {
        show(danboll, false);
        partsSetup(-1);
        return;
    }
    engine::logInfo("partsLevel : ", eveningCount(m->startDate, m->now));
    const int level = levelAt(m->startDate, m->now, m->sinceTheDay());
    partsSetup(level);
    engine::logInfo("level = ", level, " --------------------");
}

void sleepMachinePartsScript::partsSetup(int level) {
    if (deskParts) show(Obj(&deskParts->gameObject()), false);
    show(leftParts, false);
    show(rightParts, false);
    show(lastWorkParts, false);
    // level -> desk picture (-1 none), left, right, last-work parts
    struct Row {
        int desk;
        bool left, right, last;
    };
    static constexpr Row kRows[13] = {{-1, false, false, false}, {0, false, false, false}, {1, false, false, false},
                                      {2, false, false, false},  {-1, true, false, false}, {3, true, false, false},
                                      {4, true, false, false},   {5, true, false, false},  {6, true, false, false},
                                      {-1, true, true, false},   {7, true, true, false},   {8, true, true, false},
                                      {-1, false, false, true}};
    // Everything is already hidden here, so -1 or another level outside 0 to 12 leaves the room
    // without parts. Level 5, for example, shows desk picture 3 and the left parts.
    if (level < 0 || level > 12) return;
    const Row& r = kRows[level];
    if (r.desk >= 0) deskPartsSet(r.desk);
    show(leftParts, r.left);
    show(rightParts, r.right);
    show(lastWorkParts, r.last);
}

void sleepMachinePartsScript::deskPartsSet(int sprNum) {
    engine::SpriteRenderer* desk = deskParts.get();
    if (!desk) return;
    const std::string* sprite = at(partsSprites, sprNum);
    if (!sprite) return;  // reported at set-up
    show(Obj(&desk->gameObject()), true);
    desk->setSprite(*sprite);
}

void sleepMachinePartsScript::lightReflection(bool on) {
    const Obj desk = deskParts ? Obj(&deskParts->gameObject()) : Obj{};
    for (const Obj& part : {desk, leftParts, rightParts}) {
        if (!shown(part)) continue;  // a hidden part takes no light
        if (auto* tint = part->getComponent<core::lightReflectionScript>()) {
            if (on)
                tint->riset();
            else
                tint->stop();
        }
    }
}

}  // namespace story
