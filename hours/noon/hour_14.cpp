/*
 * Plays the hay tedding hour as timed scenes made of awaited coroutines. run starts in the yard
 * and goes through an opening that harnesses the horse and drives to x -680, while loop places
 * everyone at the field and goes straight to the cycle. One cycle is a leftward and a rightward
 * leg, after which it starts its successor and ends. The dogWeaker flag picks the variant: the dog
 * either follows on foot or is lifted onto the tedder and later laid down at the field. reset
 * returns the scene to its parked state and clears what the openings left attached.
 */
#include "hours/noon/hour_14.hpp"

#include <cmath>

#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/world.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
constexpr float kFloor = -34;

// An unset or destroyed reference is skipped, so callers need no check of their own.
void show(const Obj& o, bool on) {
    if (engine::GameObject* p = o.get()) p->setActive(on);
}
}  // namespace

void _14::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("car", &_14::car)
        .add("carAni", &_14::carAni)
        .add("bouSet", &_14::bouSet)
        .add("hosikusaPrefab", &_14::hosikusaPrefab)
        .add("kusa_fryPrefab", &_14::kusa_fryPrefab)
        .add("usiGroup", &_14::usiGroup)
        .add("niwaGroup", &_14::niwaGroup)
        .add("turnPosition", &_14::turnPosition);
}

const engine::MessageTable* _14::messages() const {
    // Built once and shared by all instances, since it holds member pointers and nothing of one
    // object.
    static const engine::MessageTable table{
        {"run", &_14::run}, {"loop", &_14::loop}, {"reset", &_14::reset}, {"carryEvent", &_14::carryEvent}};
    return &table;
}

std::string _14::checkLoaded(const std::vector<engine::GameObject*>&) const {
    // Said at load; the hour still plays, only what the miss concerns is skipped.
    const std::string where = gameObject().path();
    if (!car) engine::logError(where, ": car is not set");
    if (!carAni) engine::logError(where, ": carAni is not set");
    if (!hosikusaPrefab) engine::logError(where, ": hosikusaPrefab is not set; no hay lies on the field");
    // A throwaway copy takes the check because this method is const and must leave the member hay
    // alone.
    story::HayFly probe;
    probe.car = car;
    probe.turnPosition = turnPosition;
    probe.kusa_fryPrefab = kusa_fryPrefab;
    probe.check(*this);
    return {};
}

void _14::legMark(const char* routine, char step, const char* legName) const {
    // The view points at the parameter itself, so it is valid only until legMark returns.
    stepMarker(gameObject(), routine, std::string_view(&step, 1), legName);
}

void _14::bindHay() {
    hay.car = car;
    hay.turnPosition = turnPosition;
    hay.kusa_fryPrefab = kusa_fryPrefab;
    hay.settings.addPosX = addPosX;
    hay.usable = hay.check(*this, true);  // said at load
}

// Plain assignments, so calling it from both run and loop does no harm, and reset does not bring
// the old names back. It has to come before the first use of these states, which in loop is the
// very next line.
void _14::robotNames() {
    carIdleFather = "idle_robot";
    carIdleFatherClose = "idle_close_robot";
    risein = "risein_robot";
    getoff = "getoff_robot";
    open = "open_robot";
}

void _14::newField() {
    // The old field goes before its reference is overwritten; otherwise a second start without a
    // reset would leave two fields in the world.
    if (engine::GameObject* old = hosikusa.get()) world().destroy(old);
    hosikusa = prefabCreate(hosikusaPrefab);
}

// What run and loop both do once the figures stand: the field, the camera on the tedder, the hay.
void _14::openField() {
    show(bouSet, false);
    newField();
    backgroundSet(false, false);
    proCameraStart(car);
    // The hay gets its references, offset and usable flag before kusaFlyingChecker is started.
    bindHay();
    kusaFlyingChecker();
}

// Switching on also starts the herd and the flock; switching off just deactivates them. A missing
// group is skipped.
void _14::animals(bool on) {
    if (usiGroupScript* herd = usiGroup.get()) {
        herd->gameObject().setActive(on);
        if (on) herd->start_world();
    }
    if (niwatoriGroupScript* flock = niwaGroup.get()) {
        flock->gameObject().setActive(on);
        if (on) flock->start_world();
    }
}

void _14::run() {
    if (over2030) robotNames();
    carCross("idle_close");
    carPosition(209, false);
    left(car);
    orderChange(car, 0);
    fatherPosition(192, false);
    left(father);
    dogPosition(224, false);
    left(dog);
    // The herd and the chickens graze while he harnesses; the drive out sends them in.
    animals(true);
    openField();
    if (dogWeaker) {
        ready_weaker();
    } else {
        dogTargetAttention(father);
        ready();
    }
}

void _14::loop() {
    if (over2030) robotNames();
    carCross(carIdleFather);
    carPosition(-680, false);
    left(car);
    orderChange(car, 0);
    fatherPosition(-667, false);
    left(father);
    // He is placed but hidden, because in this start he is already riding and the car's state
    // shows him.
    fatherShown(false);
    openField();
    if (dogWeaker) {
        dogPosition(-670, false);
        left(dog);
        dogCross(huseUnderSleep);
        turn_weaker();
    } else {
        dogPosition(-690, false);
        left(dog);
        dogCross(idleSippo);
        dogTargetAttention(father);
        turn();
    }
}

void _14::reset() {
    show(bouSet, true);
    cart().park(kParkX);
    dogTargetAttentionStop();
    parentReset(false);
    isDogInCar = false;
    fatherShown(true);
    // When carryCleanUp returns true, the field and the hay are not destroyed here. The lists and
    // flags below are emptied in both cases, and after clear, so no old entries reach the next
    // start.
    if (!carryCleanUp()) {
        if (engine::GameObject* field = hosikusa.get()) world().destroy(field);
        hosikusa = nullptr;
        hay.clear(world());
    }
    hay.kusaList = {};
    hay.kusaCheckList = {};
    hay.isFlyingCheck = false;
    hay.isFlying = false;
    if (engine::GameObject* d = dog.get()) {
        // The weak opening makes the dog a child of the car. It is detached here, and its x and y
        // scale go back to 1 while z is kept.
        d->setParent(nullptr, true);
        d->setLocalScale({1, 1, d->localScale().z});
    }
}

Routine _14::followThen(float x) {
    // Runs as its own routine so the tail-wagging pose comes when the dog arrives, without holding
    // up the drive.
    co_await dogFollow(x, car);
    dogCross(idleSippo);
}

// Steps 0 to 6 of both openings: the horse harnessed, the man up on the tedder.
Routine _14::harness(const char* form) {
    // The caller's name goes into the markers, so these shared steps show up under ready or
    // ready_weaker.
    mark(form, 0);
    fatherCross(umaSetting);
    dogCross(sitIdle);
    co_await wait(1);

    mark(form, 1);
    co_await sePlay("uma_setting_0");

    mark(form, 2);
    co_await sePlay("uma_setting_1");

    mark(form, 3);
    dogCross(sitSippo);
    co_await moveFather(222, -1);

    mark(form, 4);
    dogCross(idleSippo);
    co_await wait(1);

    mark(form, 5);
    getOn(risein);
    fatherShown(false);
    co_await wait(0.1f);

    mark(form, 6);
    co_await wait(2);
}

Routine _14::_ready() {
    const char* form = "ready";
    co_await harness(form);

    mark(form, 7);
    startRoutine(followThen(-680), "dogFollow");
    // He is hidden while riding, so he can be put at the destination before the car sets off.
    fatherPosition(-680, false);
    co_await moveCar(-680, -1, "_close");

    mark(form, 8);
    carCross(carIdleFatherClose);
    co_await wait(3);

    mark(form, 9);
    sePlay("car_lever", 0.45f);
    carCross(open);
    co_await wait(2);

    mark(form, 10);
    first = true;
    turn();
    // turn is not awaited, so this runs at once: the animals stay active through the whole drive
    // and vanish when the man is already at the field.
    animals(false);
}

Routine _14::_ready_weaker() {
    const char* form = "ready_weaker";
    co_await harness(form);

    mark(form, 7);
    // Not awaited: the dog walks to 20 while the car drives to 0, and step 10 waits for whichever
    // part of the walk is left.
    dogMove(20, 0, false);
    co_await moveCar(0, -1, "_close");

    mark(form, 8);
    co_await getOff(getoff);

    mark(form, 9);
    fatherPosition(13, false);
    fatherShown(true);
    left(father);
    carCross("idle_close");
    co_await wait(1);

    mark(form, 10);
    right(father);
    cameraOffset(20, 0, 5);
    co_await waitMoveDog("", "");

    mark(form, 11);
    co_await dogCross(sitIdle);

    mark(form, 12);
    co_await wait(1);

    mark(form, 13);
    fatherCross(getTwo);
    co_await wait(0.5f);

    mark(form, 14);
    fatherHave(dog, 0, -3);
    left(dog);
    dogCross(bedWake);
    sePlay("asi_father_kusa_4");
    co_await wait(1);

    mark(form, 15);
    left(father);
    co_await wait(1);

    mark(form, 16);
    getOn(risein);
    // He lets go before the dog is parented to the car. The parenting must precede step 17, whose
    // target of -12, 8 is meant relative to the car.
    fatherNotHave();
    if (engine::GameObject* d = dog.get()) d->setParent(car.get(), true);
    fatherShown(false);
    co_await wait(0.1f);

    mark(form, 17);
    co_await moveToLocal(dog, -12, 8, 0.4f, false, nomalAnimationCurve, true);

    mark(form, 18);
    co_await wait(2);

    mark(form, 19);
    cameraOffset(0, 0, 5);
    fatherPosition(-680, false);
    // Runs beside the drive; the flag is cleared once the car has arrived.
    dogInCar();
    co_await moveCar(-680, -1, "_close");

    mark(form, 20);
    isDogInCar = false;
    carCross(carIdleFatherClose);
    co_await wait(1);

    mark(form, 21);
    getOff(getoff);
    co_await wait(0.65f);

    mark(form, 22);
    moveToLocal(dog, -11, 5, 0.5f, false, nomalAnimationCurve, true);
    co_await wait(2);

    mark(form, 23);
    fatherPosition(-667, false);
    fatherShown(true);
    left(father);
    carCross("idle_close");
    fatherHave(dog, 0, -3);
    left(dog);
    fatherCross(getTwo);
    co_await wait(0.5f);

    mark(form, 24);
    fatherNotHave();
    // Passing the dog's present x leaves it where he put it down along the field.
    if (engine::GameObject* d = dog.get()) dogPosition(d->position().x, false);
    dogCross(huseIdle);
    sePlay("asi_father_kusa_6");
    co_await wait(2);

    mark(form, 25);
    getOn(risein);
    fatherShown(false);
    co_await wait(0.1f);

    mark(form, 26);
    co_await wait(3);

    mark(form, 27);
    sePlay("car_lever", 0.45f);
    carCross(open);
    co_await wait(2);

    mark(form, 28);
    dogSleepHuse();
    first = true;
    turn_weaker();
    animals(false);
}

// Each cycle is a fresh routine started by the last one, not a loop inside a single routine.
Routine _14::_turn(bool weaker) {
    const char* form = weaker ? "turn_weaker" : "turn";
    mark(form, 0);
    co_await wait(2);
    co_await leg(story::tedderLeg(true), weaker);
    co_await leg(story::tedderLeg(false), weaker);
    // The next cycle's first 2 s end this leg.
    if (weaker)
        turn_weaker();
    else
        turn();
}

Routine _14::leg(const story::TedderLeg& l, bool weaker) {
    const char* form = weaker ? "turn_weaker" : "turn";
    // The side faced after the turn: a leg with facing -1 gives 1, so he ends up facing right.
    const int turnFacing = -l.facing;

    legMark(form, 'a', l.name);
    // Both openings set first, and the first leftward leg clears it, so later cycles do not
    // restart the music.
    if (l.leftward && first) {
        bgmDilay(5, bgm_am, false, 1, false);
        first = false;
    }
    cameraOffset(weaker ? l.weakLead : l.lead, 0, 5);
    if (!weaker) {
        // Neither call is awaited: the dog follows and sits down on its own while the car is still
        // driving.
        dogKusaFollow(l.dogTo);
        waitMoveDog(sitIdle, "");
    }
    fatherPosition(l.driveTo, false);
    co_await moveCar(l.driveTo, l.facing, "");

    legMark(form, 'b', l.name);
    carCross(carIdleFather);
    cameraOffset(0, 0, 3);
    co_await wait(3);

    legMark(form, 'c', l.name);
    co_await getOff(getoff);

    legMark(form, 'd', l.name);
    // Moved while still hidden, so he appears at the getting-off spot and not at the end of the
    // drive.
    fatherPosition(l.getOffAt, false);
    fatherShown(true);
    if (l.facing == 1)
        right(father);
    else
        left(father);
    carCross(idle);
    // The weak dog takes no part in the leg, so steps e and p never appear in the turn_weaker
    // markers.
    if (weaker) {
        co_await moveFather(l.horseAt, l.facing);
    } else {
        co_await dogCross(up);

        legMark(form, 'e', l.name);
        dogCross(idleSippo);
        co_await moveFather(l.horseAt, l.facing);
    }

    legMark(form, 'f', l.name);
    co_await wait(1);

    legMark(form, 'g', l.name);
    sePlay("uma_setting_0");
    co_await fatherCross(umaSetting);

    legMark(form, 'h', l.name);
    co_await wait(1);

    legMark(form, 'i', l.name);
    if (turnFacing == 1)
        right(father);
    else
        left(father);
    fatherCross(idle);
    co_await wait(1);

    legMark(form, 'j', l.name);
    // He walks while the tedder makes both halves of its turn; step l waits for him if the turn
    // finishes first.
    moveFather(l.turnWalk, turnFacing);
    co_await cart().turnFirst();

    legMark(form, 'k', l.name);
    // The handle is kept so the dog can set off during the second half, which is awaited
    // afterwards.
    const RoutineHandle second = cart().turnSecond(turnFacing, l.turnAt);
    if (!weaker) {
        dogMove(l.dogTurnTo, 0, false);
        if (!l.leftward) waitMoveDog(idleSippo, "");
    }
    co_await second;

    legMark(form, 'l', l.name);
    carCross(idle);
    co_await waitMoveFather("");

    legMark(form, 'm', l.name);
    co_await wait(1);

    legMark(form, 'n', l.name);
    co_await fatherCross(getOneMiddle);

    legMark(form, 'o', l.name);
    // Started without waiting, so the dog gets up after 1 s while he is walking; step q joins the
    // walk.
    moveFather(l.backTo, turnFacing);
    co_await wait(1);

    if (!weaker) {
        legMark(form, 'p', l.name);
        co_await dogCross(up);
    }

    legMark(form, 'q', l.name);
    if (!weaker) dogCrossSet({sitIdle, sitSippo});
    co_await waitMoveFather("");

    legMark(form, 'r', l.name);
    co_await wait(1);

    legMark(form, 's', l.name);
    getOn(risein);
    fatherShown(false);
    co_await wait(0.1f);
    // Keeps the pauses equal: 0.1 s plus 2 s here, and after the rightward leg 0.1 s plus the 2 s
    // that open the next cycle, 2.1 s each.
    if (l.leftward) co_await wait(2);
}

}  // namespace hours
