/*
 * Plays the dog's last night as one timed routine, changes to the grave while the picture is
 * closed, and ends by loading the start scene. run places everybody, lights the room and starts
 * heIsDead. Partway through, heIsDead starts bloodBlack, which runs beside it and turns the
 * kidney's balls and blocks gray on a clock of its own.
 */
#include "story/dead.hpp"

#include <algorithm>

#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/render/components.hpp"
#include "story/machine_parts.hpp"

namespace story {

namespace {
// Uses the effect the object already has and adds one only if there is none. Saturation 0 takes
// the colour out, and kGray darkens what is left. A null object is ignored.
void gray(engine::GameObject* o) {
    if (!o) return;
    auto* effect = o->getComponent<engine::HsvEffect>();
    if (!effect) effect = o->addComponent<engine::HsvEffect>();
    effect->hue = 0;
    effect->saturation = 0;
    effect->brightness = dead::kGray;
}
}  // namespace

void dead::fields(engine::Fields& f) {
    timeZoneScript::fields(f);
    f.add("aki", &dead::aki)
        .add("kan", &dead::kan)
        .add("deskLight", &dead::deskLight)
        .add("lightRoom", &dead::lightRoom)
        .add("isu", &dead::isu)
        .add("danboll", &dead::danboll)
        .add("roomLightColor", &dead::roomLightColor);
}

const engine::MessageTable* dead::messages() const {
    static const engine::MessageTable table{{"run", &dead::run}, {"reset", &dead::reset}};
    return &table;
}

void dead::lightColor(Obj obj) { tint(obj, roomLightColor); }

// The hour is fixed at 20, so the room is a night room whatever the clock says.
void dead::timeColorCheck() {
    if (core::ColorAdjustmentScript* zone = core::findColorAdjustment(world())) zone->timeZoneChange(20);
    show(deskLight, true);
    show(lightRoom, true);
    lightColor(danboll);
    lightColor(isu);
    if (sleepMachinePartsScript* p = partsScript.get()) p->lightReflection(true);
}

void dead::run() {
    mark(*this, "run 1");
    fatherPosition(521, true);
    right(father);
    orderChange(father, 7);
    fatherCross(backNade);
    if (fatherAni) fatherAni->speed = 0.6f;
    mark(*this, "run 2");
    dogPosition(530, true);
    right(dog);
    dogCross(bedSleep);
    mark(*this, "run 3");
    // Has to come before timeColorCheck, which switches on the light reflection through the same
    // partsScript. If no such object is found, both steps are left out.
    if (engine::GameObject* o = world().findWithTag("SleepMachineParts"))
        partsScript = o->getComponent<sleepMachinePartsScript>();
    if (sleepMachinePartsScript* p = partsScript.get()) p->setup();
    mark(*this, "run 4");
    timeColorCheck();
    mark(*this, "run 5");
    backgroundSet(true, false);
    proCameraStart(dog);
    cameraOffset(0, -3, 0);
    mark(*this, "run 6");
    bgmPlay(bgm_forestNight, true, 0.3f, true);
    mark(*this, "run 7");
    startRoutine(heIsDead(), "heIsDead");
}

Routine dead::heIsDead() {
    // Hands back dogCross's handle, so that callers can wait for the movement and not just start
    // it.
    auto twitch = [this] { return dogCross(vib); };
    mark(*this, "heIsDead 1");
    co_await wait(5);
    mark(*this, "heIsDead 2");
    for (int i = 0; i < 4; ++i) co_await twitch();
    mark(*this, "heIsDead 3");
    // Here the pause comes before the twitch, so the four quick ones are followed by ever rarer
    // ones: the pauses alone add up to 6 seconds.
    for (const float pause : {1.f, 1.f, 2.f, 2.f}) {
        co_await wait(pause);
        co_await twitch();
    }
    mark(*this, "heIsDead 4");
    // Not awaited: the graying goes on while the dog's last movements play.
    startRoutine(bloodBlack(), "bloodBlack");
    co_await wait(3);
    mark(*this, "heIsDead 5");
    // The order is turned round, twitch first, so the last twitch is followed by 10 quiet seconds
    // before "dead".
    for (const float pause : {5.f, 5.f, 10.f}) {
        co_await twitch();
        co_await wait(pause);
    }
    mark(*this, "heIsDead 6");
    dogCross("dead");
    co_await wait(5);
    co_await wait(10);
    mark(*this, "heIsDead 7");
    // The close is awaited, so the man, the camera, the hour and the background change to the
    // grave before letterBoxOpen shows them.
    if (main) co_await main->letterBoxClose(3);
    mark(*this, "heIsDead 8");
    show(aki, true);
    fatherPosition(1201, false);
    fatherCross(idle + back);
    proCameraStart(kan);
    // The grave has a fixed hour too, 17 in place of the night's 20.
    if (core::ColorAdjustmentScript* zone = core::findColorAdjustment(world())) zone->timeZoneChange(17);
    bgmPlay(bgm_forest, true, 1, true);
    co_await wait(2);
    mark(*this, "heIsDead 9");
    backgroundSet(false, false);
    if (main) co_await main->letterBoxOpen(3);
    mark(*this, "heIsDead 10");
    co_await wait(10);
    left(father);
    co_await wait(1);
    mark(*this, "heIsDead 11");
    // Not awaited, so he is still free to walk while the 5 seconds pass and the picture closes.
    fatherMove(1100, 0, back);
    co_await wait(5);
    mark(*this, "heIsDead 12");
    if (main) co_await main->letterBoxClose(3);
    co_await wait(1);
    mark(*this, "heIsDead 13");
    world().loadScene("start");
}

Routine dead::bloodBlack() {
    dureza::mavikScript* k = main ? main->mavik.get() : nullptr;
    if (!k) {
        engine::logError(gameObject().path(), ": no kidney to turn gray");
        co_return;
    }
    // The reference is tested again after the waits, because the kidney may be gone by then.
    const Ref<dureza::mavikScript> kidney(k);
    // Each step aims at its time from the start, so the frame steps of 34 waits do not add up.
    const double began = world().time().time;
    double due = 0;
    // due grows by the planned step and the wait covers only what is left of it: if the step due
    // at 1.0 ends at 1.02, the next step of 0.5 waits 0.48. When the time has already passed the
    // wait is 0, not negative.
    auto until = [&](double after) {
        due += after;
        return engine::seconds(std::max(0.0, began + due - world().time().time));
    };
    // Goes from the last ball to the first. The index is signed so that it can reach -1 and end
    // the loop, which is also where it starts when there are no balls.
    for (int i = static_cast<int>(k->incodeBalls.size()) - 1; i >= 0; --i) {
        if (!kidney) co_return;
        if (engine::SpriteRenderer* ball = kidney->incodeBalls[static_cast<size_t>(i)].get()) {
            gray(&ball->gameObject());
            mark(*this, "bloodBlack ball " + std::to_string(i));
        }
        // Stands outside the test, so an empty slot takes its half second too and the rhythm
        // holds.
        co_await until(0.5);
    }
    // The kidney is tested before its block list is read, on each pass.
    for (size_t id = 0; kidney && id < kidney->blocks.size(); ++id) {
        if (dureza::bloodBlockScript* b = kidney->blocks[id].get()) {
            // Block 3 gets the number 103 and keeps its level. The grid is given the number before
            // the drawing is recorded.
            const int number = 100 + static_cast<int>(id);
            kidney->grid().setNumber(static_cast<int>(id), number, b->level());
            kidney->grid().recordDrawing(static_cast<int>(id));
            // A block without a sprite of its own in spr is grayed on its own object.
            gray(b->spr ? &b->spr->gameObject() : &b->gameObject());
            mark(*this, "bloodBlack block " + std::to_string(id));
        }
        co_await until(1);
    }
}

}  // namespace story
