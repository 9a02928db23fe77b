/*
 * Runs the man's endless work at the desk, or the reading that takes its place when over2030 is
 * set. seatedStart places the actors and looks up the machine's parts, then either starts the
 * reading itself and returns true, or lights the desk and returns false, which leaves the next
 * routine to the caller. The parts must be looked up before the lights, because deskLights passes
 * the light on through partsScript. Numbered sounds get their names from clip(), and an empty name
 * means that the motion plays without sound.
 */
#include "hours/evening/desk_work.hpp"

#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "core/se_name_script.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "story/machine_parts.hpp"
#include "story/story_common.hpp"

namespace hours {

namespace {
constexpr float kSeat = 475, kSeatTurned = 474, kBox = 483, kDogBed = 495, kReading = 469;

// One row for each sound array: its field name for the log and for the fallback clip names, a
// member pointer that works on whichever table is present, and the number of clips the routines
// draw from.
struct SoundArray {
    const char* field;
    std::vector<std::string> core::seNameScript::*array;
    size_t needed;
};
constexpr int kSoundArrays = 4;
// The rows stand in the order of the enum Sounds, because clip() casts the enum to the index.
// Reorder both together; k itself is not checked.
const SoundArray& soundArray(int k) {
    static const SoundArray arrays[kSoundArrays] = {{"work_Array", &core::seNameScript::work_Array, 6},
                                        {"danboll_asaru_Array", &core::seNameScript::danboll_asaru_Array, 5},
                                        {"book_Array", &core::seNameScript::book_Array, 2},
                                        {"switch_Array", &core::seNameScript::switch_Array, 1}};
    return arrays[k];
}
}  // namespace

void deskWorkScript::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("deskLight", &deskWorkScript::deskLight)
        .add("isu", &deskWorkScript::isu)
        .add("danboll", &deskWorkScript::danboll)
        .add("doorOpen_room", &deskWorkScript::doorOpen_room)
        .add("roomLightColor", &deskWorkScript::roomLightColor)
        .add("lightRoom", &deskWorkScript::lightRoom)
        .add("chair", &deskWorkScript::chair)
        .add("chairEmptySprite", &deskWorkScript::chairEmptySprite);
}

void deskWorkScript::mark(std::string marker) const { story::mark(*this, marker); }

void deskWorkScript::lightColor(Obj obj) { story::tint(obj, roomLightColor); }

// The flag is set only once a table is there, so a call that comes too early leaves the check to a
// later one. An array with 3 of its 5 clips is logged, and the hour goes on.
void deskWorkScript::checkSoundTable() {
    const core::seNameScript* table = main ? main->se.get() : nullptr;
    if (soundsChecked_ || !table) return;
    soundsChecked_ = true;
    for (int k = 0; k < kSoundArrays; ++k) {
        const SoundArray& a = soundArray(k);
        if (const size_t n = (table->*a.array).size(); n < a.needed)
            engine::logError(gameObject().path(), ": the sound table's ", a.field, " holds ", n, " of the ", a.needed,
                             " clips the desk work plays; the missing ones stay silent");
    }
}

// With a table, a k outside the array gives an empty name. Without one, the part before "_Array"
// is the stem: "danboll_asaru_Array" with k = 3 becomes "danboll_asaru_3", and k is not checked.
std::string deskWorkScript::clip(Sounds which, int k) {
    const SoundArray& a = soundArray(int(which));
    const core::seNameScript* table = main ? main->se.get() : nullptr;
    // Without the core's table the clips go by the table's own rule: the stem and the number.
    if (!table) return std::string(a.field, std::string_view(a.field).rfind("_Array")) + "_" + std::to_string(k);
    const std::vector<std::string>& names = table->*a.array;
    return k >= 0 && size_t(k) < names.size() ? names[size_t(k)] : std::string();
}

// A tagged object that lacks the script counts as missing too. partsScript is then null, which
// deskLights and deskReset both test for, and the error is logged once although the lookup is
// repeated on each call.
void deskWorkScript::partsSetup() {
    engine::GameObject* o = world().findWithTag("SleepMachineParts");
    partsScript = o ? o->getComponent<story::sleepMachinePartsScript>() : nullptr;
    if (story::sleepMachinePartsScript* parts = partsScript.get()) {
        parts->setup();
    } else if (!partsMissingSaid_) {
        partsMissingSaid_ = true;
        engine::logError(gameObject().path(), ": no machine parts tagged \"SleepMachineParts\"; the desk shows none");
    }
}

void deskWorkScript::deskLights() {
    story::show(deskLight, true);
    lightReflectionRiset();
    if (story::sleepMachinePartsScript* parts = partsScript.get()) parts->lightReflection(true);
    lightColor(isu);
    lightColor(danboll);
    story::show(lightRoom, true);
}

// Sprites are found by their colorStatus component; one without it keeps its colour whichever way
// the lamp goes.
void deskWorkScript::roomLamp(bool on) {
    for (core::colorStatus* s : world().findObjectsOfType<core::colorStatus>()) {
        const Obj o(&s->gameObject());
        if (on)
            lightColor(o);
        else
            timeZoneColorChange(o);
    }
}

bool deskWorkScript::seatedStart(const std::string& form) {
    mark(form + " 1");
    checkSoundTable();
    fatherPosition(kSeat, true);
    right(father);
    dogPosition(kDogBed, true);
    left(dog);
    backgroundSet(true, false);
    proCameraStart(father);
    cameraOffset(0, -3, 0);
    partsSetup();
    // The reading form sets its own lights and furniture, so deskLights is left out. The true
    // result tells the caller that a routine is already running.
    if (over2030) {
        mark(form + " 2");
        startRoutine(bookRead_2030(), "bookRead_2030");
        return true;
    }
    mark(form + " 3");
    deskLights();
    orderChange(isu, 3);
    return false;
}

void deskWorkScript::deskReset() {
    dogTargetAttentionStop();
    dogTogetherStop();
    parentReset(false);
    // Full scale with a positive x also undoes a dog left facing left, since facing is the sign of
    // x.
    if (engine::GameObject* d = dog.get()) d->setLocalScale({1, 1, 1});
    lightReflectionStop();
    if (story::sleepMachinePartsScript* parts = partsScript.get()) parts->lightReflection(false);
    orderChange(father, 1);
    orderChange(dog, 5);
}

// Never returns by itself; it runs until it is stopped from outside. Its counters are members, so
// two copies running at once would disturb each other's runs.
Routine deskWorkScript::machineCreate() {
    mark("machineCreate 1");
    bgmPlay(bgm_pm, false, 1, false);
    for (;;) {
        mark("machineCreate 2");
        auto& rnd = engine::random();
        length = rnd.rangeInt(30, 50);
        arrowCount = rnd.rangeInt(10, 20);
        aniNum = 0;
        for (i = 0; i < length; ++i) {
            mark("machineCreate 3a " + std::to_string(i));
            // The last motion is passed in so that the next can differ from it. The sound is a
            // separate draw, so its number does not pair with the motion's.
            aniNum = randomNoSame(aniNum, 6);
            if (const std::string s = clip(Sounds::work, randomNoSame(aniNum, 6)); !s.empty()) sePlay(s);
            co_await fatherCross(work + std::to_string(aniNum));

            mark("machineCreate 3b " + std::to_string(i));
            co_await wait(engine::random().rangeFloat(0.3f, 1.0f));

            // Tested before it is lowered: a start value of 12 lets twelve motions pass and turns
            // him after the thirteenth. A new value larger than what is left of the run means no
            // further turn in it, and the next run draws afresh.
            if (arrowCount <= 0) {
                // The turn on the chair: a quarter to the other side, the seat a pixel over.
                const bool facingLeft = father && father->localScale().x < 0;
                fatherPosition(facingLeft ? kSeat : kSeatTurned, true);
                if (facingLeft)
                    right(father);
                else
                    left(father);
                arrowCount = engine::random().rangeInt(10, 50);
            } else {
                --arrowCount;
            }
        }

        mark("machineCreate 4");
        // A run can end with him turned to the left, so he faces right before he stands up and
        // walks from the seat at 475 to the box at 483.
        right(father);
        co_await fatherCross(stand);
        mark("machineCreate 5");
        co_await wait(1);
        mark("machineCreate 6");
        co_await fatherMove(kBox, 1, back);
        mark("machineCreate 7");
        co_await wait(1);
        mark("machineCreate 8");
        if (const std::string s = clip(Sounds::danbollAsaru, randomNum(5)); !s.empty()) sePlay(s, 0.4f);
        co_await fatherCross(danbollGet);
        mark("machineCreate 9");
        co_await wait(1);
        mark("machineCreate 10");
        co_await fatherMove(kSeat, 1, back);
        mark("machineCreate 11");
        co_await wait(1);
        mark("machineCreate 12");
        sePlay("isu_hiku", 0.3f);
        co_await fatherCross(sit);
        mark("machineCreate 13");
        co_await wait(1);
    }
}

// Swaps the desk chair and the box for the robot form's chair and moves the father from the seat
// at 475, where seatedStart put him, to 469. Like the work routine, it loops until stopped.
Routine deskWorkScript::bookRead_2030() {
    mark("bookRead_2030 1");
    story::show(chair, true);
    // With no sprite name set, the chair keeps the picture it has.
    if (engine::GameObject* c = chair.get())
        if (auto* sprite = c->getComponent<engine::SpriteRenderer>(); sprite && !chairEmptySprite.empty())
            sprite->setSprite(chairEmptySprite);
    story::show(isu, false);
    story::show(lightRoom, true);
    story::show(deskLight, true);
    story::show(danboll, false);
    fatherPosition(kReading, true);
    left(father);
    fatherCross(isuBook);
    orderChange(father, 7);
    dogPosition(kDogBed, true);
    left(dog);
    dogCross(huseUnderSleep);
    lightReflectionRiset();
    for (;;) {
        mark("bookRead_2030 2");
        if (const std::string s = clip(Sounds::book, randomNum(2)); !s.empty()) sePlay(s);
        // Not awaited, so the random wait of 10 to 60 alone sets the pace between two page sounds.
        fatherCross(isuBook);
        co_await wait(engine::random().rangeFloat(10, 60));
    }
}

}  // namespace hours
