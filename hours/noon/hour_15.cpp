/*
 * Plays the hay hour as a chain of coroutines in which each stage ends by naming its successor to
 * next(). run sets the scene and starts _ready; then come the way out, ten rounds of
 * _hosikusaAtume, the way home and _hosikusaPut, which leads back to the way out, so the ring
 * keeps turning. workPosition and workCount carry the state from one heap to the next. Within a
 * stage, a move that is not awaited runs beside the lines after it, and a later wait joins it.
 * reset puts back what a stage cut off midway may have left changed.
 */
#include "hours/noon/hour_15.hpp"

#include <string_view>
#include <utility>

#include "core/camera_target.hpp"
#include "core/main_script.hpp"
#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
// Heights of the two places the hour plays in, the yard and meadow at kFloor and the barn's inside
// at kRoom. Going from one to the other is a jump, made while the letterbox is closed.
constexpr float kFloor = -34, kRoom = 182;
constexpr float kHome = 208;          // where the wagon stands by the barn
constexpr float kCarryTo = 132;       // where each load is forked off in the barn
const engine::Color kWhite{1, 1, 1, 1};
}  // namespace

// Binds the scene's names to the members. hosikusaField is left out because run creates it from
// the prefab.
void _15::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("car", &_15::car)
        .add("carAni", &_15::carAni)
        .add("bouSet", &_15::bouSet)
        .add("soukoDoor", &_15::soukoDoor)
        .add("hosikusaFieldPrefab", &_15::hosikusaFieldPrefab)
        .add("hosikusa_carSprites", &_15::hosikusa_carSprites)
        .add("hosikusa_carrySprites", &_15::hosikusa_carrySprites)
        .add("hosikusa_car", &_15::hosikusa_car)
        .add("hosikusa_carry", &_15::hosikusa_carry)
        .add("fork", &_15::fork)
        .add("kumade", &_15::kumade)
        .add("fork_sleep", &_15::fork_sleep)
        .add("kusakakusi", &_15::kusakakusi)
        .add("houseKusaColor", &_15::houseKusaColor)
        .add("usiGroup", &_15::usiGroup)
        .add("niwaGroup", &_15::niwaGroup);
}

const engine::MessageTable* _15::messages() const {
    // No "loop": the scene data holds restartLoop false, so a restart gets "run".
    static const engine::MessageTable table{
        {"run", &_15::run}, {"reset", &_15::reset}, {"carryEvent", &_15::carryEvent}};
    return &table;
}

std::string _15::checkLoaded(const std::vector<engine::GameObject*>&) const {
    // Said at load; the scene still plays, a missing picture is skipped where it is asked for.
    if (hosikusa_carSprites.size() < kLoads)
        engine::logError(gameObject().path(), ": hosikusa_carSprites holds ", hosikusa_carSprites.size(),
                         " sprites, ", kLoads, " expected");
    if (hosikusa_carrySprites.size() < kStrokes)
        engine::logError(gameObject().path(), ": hosikusa_carrySprites holds ", hosikusa_carrySprites.size(),
                         " sprites, ", kStrokes, " expected");
    return {};
}

// ---- small helpers -------------------------------------------------------------

void _15::mark(const char* routine, int step, const std::string& detail) const {
    stepMarker(gameObject(), routine, step, detail);
}

// The name picks the maker and also goes to startRoutine as the routine's name. A name that is not
// in the table starts nothing and logs nothing, so a new stage must be added here or the chain
// stops. The ready forms are absent because run starts them directly.
void _15::next(const char* routine) {
    using Maker = Routine (_15::*)();
    static const std::pair<std::string_view, Maker> chain[] = {
        {"gotoGrass", &_15::gotoGrass},           {"gotoGrass_weaker", &_15::gotoGrass_weaker},
        {"hosikusaAtume", &_15::hosikusaAtume},   {"hosikusaAtume_weaker", &_15::hosikusaAtume_weaker},
        {"returnFarm", &_15::returnFarm},         {"returnFarm_weaker", &_15::returnFarm_weaker},
        {"hosikusaPut", &_15::hosikusaPut},       {"hosikusaPut_weaker", &_15::hosikusaPut_weaker}};
    for (const auto& [name, make] : chain)
        if (name == routine) {
            startRoutine((this->*make)(), routine);
            return;
        }
}

// An empty reference is passed over in silence, so the stages can call this for scene objects that
// may be missing.
void _15::show(const Obj& o, bool on) const {
    if (engine::GameObject* p = o.get()) p->setActive(on);
}

void _15::picture(const Obj& o, const std::vector<std::string>& list, const char* field, int index) const {
    // The lists come from the scene and checkLoaded lets short ones through, so the index is
    // tested here on each call.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        engine::logError(gameObject().path(), ": ", field, " has no entry ", index, "; the hay keeps its picture");
        return;
    }
    if (engine::GameObject* p = o.get())
        if (auto* r = p->getComponent<engine::SpriteRenderer>()) r->setSprite(list[static_cast<size_t>(index)]);
}

void _15::tint(const Obj& o, const engine::Color& c) const {
    if (engine::GameObject* p = o.get())
        if (auto* r = p->getComponent<engine::SpriteRenderer>()) r->color = c;
}

// Moves the camera's target onto another object: to the man at the first heap, and back to the
// wagon when it leaves the barn.
void _15::cameraFollow(const Obj& o) {
    if (engine::GameObject* target = cameraTarget.get())
        if (auto* follow = target->getComponent<core::cameraTargetScript>()) follow->changeParent(o, false);
}

// A missing object counts as standing at 0, so a walk to xOf(kumade) + 12 would then go to x 12.
float _15::xOf(const Obj& o) const { return o ? o->position().x : 0; }

// ---- messages ----------------------------------------------------------------------

void _15::run() {
    // This also plays on a restart and after the delivery, so it gives the wagon, man and dog
    // fixed places instead of relying on where an earlier play left them.
    carCross(idle);
    carPosition(209, false);
    left(car);
    orderChange(car, 0);
    fatherPosition(192, false);
    left(father);
    dogPosition(224, false);
    left(dog);
    show(bouSet, false);
    if (engine::GameObject* old = hosikusaField.get()) world().destroy(old);  // a second "run" makes no second meadow
    hosikusaField = prefabCreate(hosikusaFieldPrefab);
    if (!hosikusaField) engine::logError(gameObject().path(), ": no meadow template (hosikusaFieldPrefab)");
    if (usiGroupScript* herd = usiGroup.get()) {
        herd->gameObject().setActive(true);
        herd->start_world();
    }
    if (niwatoriGroupScript* flock = niwaGroup.get()) {
        flock->gameObject().setActive(true);
        flock->start_world();
    }
    show(soukoDoor, true);
    show(kusakakusi, true);
    backgroundSet(false, false);
    proCameraStart(car);
    // The two forms part here and stay apart: each weaker stage names a weaker successor. Only the
    // well dog is told to watch the man.
    if (dogWeaker) {
        startRoutine(ready_weaker(), "ready_weaker");
    } else {
        dogTargetAttention(father);
        startRoutine(ready(), "ready");
    }
}

void _15::reset() {
    show(bouSet, true);
    // In the barn fork_sleep is hidden while the man works with the fork, and the hour can end
    // just then.
    show(fork_sleep, true);
    cart().park(kHome);
    dogTargetAttentionStop();
    // _intoTheBarn lowers these drawing orders and step 21 of _hosikusaPut raises the man's and
    // the hay's again; an hour that ends in between gets them back here.
    orderChange(father, 1);
    orderChange(dog, 5);
    orderChange(hosikusa_car, -2);
    orderChange(hosikusa_carry, 2);
    parentReset(false);
    // During the delivery _carryEvent has not yet called run, so there is no meadow of this visit
    // to remove. Otherwise the meadow goes, and the cleared reference keeps the next run from
    // destroying it again.
    if (!carryCleanUp()) {
        if (engine::GameObject* field = hosikusaField.get()) world().destroy(field);
        hosikusaField = nullptr;
    }
    if (engine::GameObject* d = dog.get()) {
        d->setParent(nullptr, true);  // it may ride in the wagon
        d->setLocalScale({1, 1, d->localScale().z});
    }
    // The barn tints the hay and a fork-off fades the heap out: outdoors it is white again.
    tint(hosikusa_car, kWhite);
    tint(hosikusa_carry, kWhite);
}

// ---- the chain ---------------------------------------------------------------------

Routine _15::_ready(bool weaker) {
    // form is the name the steps are marked with, so both dogs share one body and still show up as
    // different routines in the trace.
    const char* form = weaker ? "ready_weaker" : "ready";
    mark(form, 1);
    fatherCross(umaSetting);
    if (weaker)
        dogCross(huseUnderIdle);
    else
        dogCrossSet({sitIdle, sitSippo});
    co_await wait(1);

    mark(form, 2);
    co_await sePlay("uma_setting_0");

    mark(form, 3);
    co_await sePlay("uma_setting_1");

    mark(form, 4);
    next(weaker ? "gotoGrass_weaker" : "gotoGrass");
}

Routine _15::_leaveTheYard(const char* form, bool weaker) {
    mark(form, 1);
    co_await fatherMove(209, 0);

    mark(form, 2);
    sePlay("car_lever", 0.5f);
    if (weaker) dogCross(sitSippo);
    co_await fatherCross(getOneMiddle);

    mark(form, 3);
    left(father);
    co_await wait(1);

    mark(form, 4);
    bgmDilay(10, bgm_am, false, 1, false);
    // Not awaited: the man gets one second's start, the caller then sets the wagon moving, and the
    // caller's fatherWaitMove joins him again.
    fatherMove(weaker ? 0 : -950, 0);  // the weak dog is fetched into the wagon first
    co_await wait(1);
}

Routine _15::_gotoGrass() {
    const char* form = "gotoGrass";
    co_await _leaveTheYard(form, false);

    mark(form, 5);
    // The dog's walk and its wait run on their own; this step ends when the wagon has arrived,
    // wherever the dog is by then.
    dogMove(-960, 0, false);
    dogWaitMove(idleSippo, "");
    co_await moveCar(-950, -1, "");

    mark(form, 6);
    co_await fatherWaitMove("");

    mark(form, 7);
    // addPosX is 0, so he goes to -968, which is 18 further left than the wagon's stop at -950.
    co_await fatherMove(addPosX - 968, -1);
    co_await _turnAtTheMeadow(form, false);
}

// Turns the wagon for the way back and readies the heap counters. Both forms of the way out end
// with this, so what follows finds the wagon at -920 and the man near -902.
Routine _15::_turnAtTheMeadow(const char* form, bool weaker) {
    // The weak form numbers these as its own step 24.
    auto step = [&](int n) {
        if (weaker)
            mark(form, 24, std::to_string(n));
        else
            mark(form, n);
    };
    step(8);
    co_await wait(1);

    step(9);
    sePlay("uma_setting_0");
    co_await fatherCross(umaSetting);

    step(10);
    co_await wait(1);

    step(11);
    right(father);
    fatherCross(idle);
    co_await wait(1);

    step(12);
    // He walks to -902 while both halves of the turn run; step 14 waits for him.
    fatherMove(addPosX - 902, 1);
    RoutineHandle half = cart().turnFirst();
    co_await half;

    step(13);
    // The handle is kept so that the dog can set off during the second half. Awaiting the call
    // directly would hold the dog back until the wagon had finished.
    RoutineHandle turning = cart().turnSecond(1, addPosX - 920);
    if (!weaker) dogMove(addPosX - 915, 0, false);
    co_await turning;

    step(14);
    co_await fatherWaitMove("");
    co_await wait(1);

    step(15);
    sePlay("car_lever", 0.5f);
    co_await fatherCross(getOneMiddle);
    co_await wait(1);

    step(16);
    // Set here and not in run, because the chain comes back to the meadow without passing run.
    // Each trip therefore starts again at -900 with the first picture.
    workPosition = kFirstHeap;
    workCount = 0;
    next(weaker ? "hosikusaAtume_weaker" : "hosikusaAtume");
}

Routine _15::_takeTheDog(const char* sound) {
    fatherHave(dog, 0, -1);
    left(dog);
    dogCross(bedWake);
    sePlay(sound);
    co_await wait(1);
}

Routine _15::_dogIntoTheCart(const char* form, float cartSide, int muki, const char* takeSound,
                             const char* inSound) {
    mark(form, 9);
    fatherCross(getTwo);
    co_await wait(0.5f);

    mark(form, 10);
    co_await _takeTheDog(takeSound);

    mark(form, 11);
    co_await fatherMove(cartSide, muki, carry);
    co_await wait(1);

    mark(form, 12);
    fatherCross(putMiddle);
    co_await wait(1.3f);

    mark(form, 13);
    fatherNotHave();
    // The man lets go first, then the wagon becomes the parent, so the dog travels with it from
    // here on. The -13 and 9 below are measured from the wagon, not from the world.
    if (engine::GameObject* d = dog.get()) d->setParent(car.get(), true);
    moveToLocal(dog, -13, 9, 0);
    // Places the dog between the wagon at 0 and its load at -2.
    orderChange(dog, -1);
    sePlay(inSound);
    co_await wait(2);
}

Routine _15::_dogOutOfTheCart(const char* form, int firstStep, const char* takeSound, const char* downSound) {
    mark(form, firstStep);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, firstStep + 1);
    co_await fatherCross(backWorkMiddle);

    mark(form, firstStep + 2);
    fatherHave(dog, 0, -1);
    left(dog);
    dogCross(bedWake);
    // Ends the -1 it had while riding; 5 is the order reset gives it too.
    orderChange(dog, 5);
    sePlay(takeSound);
    fatherCross(idle + carry);
    co_await wait(1);

    mark(form, firstStep + 3);
    fatherCross(getTwo);
    co_await wait(0.5f);

    mark(form, firstStep + 4);
    fatherNotHave();
    // The dog is set down at the x where he was holding it, so it does not slide sideways when he
    // lets go.
    dogPosition(xOf(dog), false);
    dogCross(huseIdle);
    sePlay(downSound);
    co_await wait(2);
}

Routine _15::_gotoGrass_weaker() {
    const char* form = "gotoGrass_weaker";
    co_await _leaveTheYard(form, true);

    mark(form, 5);
    // This trip has a stop at x 0 to load the dog: _leaveTheYard sent the man there, the dog walks
    // to 7 and the wagon halts at 0. Step 14 starts the rest of the way to -950.
    dogMove(7, 0, false);
    co_await moveCar(0, -1, "");

    mark(form, 6);
    co_await fatherWaitMove("");

    mark(form, 7);
    right(father);
    co_await dogWaitMove(sitIdle, "");

    mark(form, 8);
    co_await wait(1);

    co_await _dogIntoTheCart(form, 4, 0, "asi_father_kusa_4", "asi_dog_room_3");

    mark(form, 14);
    fatherMove(-950, 0);
    co_await wait(1);

    mark(form, 15);
    co_await moveCar(-950, -1, "");

    mark(form, 16);
    co_await fatherWaitMove("");
    co_await wait(1);

    mark(form, 17);
    co_await fatherMove(-943, 0);

    co_await _dogOutOfTheCart(form, 18, "asi_dog_room_3", "asi_father_kusa_2");

    mark(form, 23);
    // From here the dog stays behind at the meadow's edge while the man and the wagon turn.
    dogSleepHuse();
    co_await fatherMove(addPosX - 968, -1);
    co_await _turnAtTheMeadow(form, true);
}

Routine _15::_hosikusaAtume(bool weaker) {
    const char* form = weaker ? "hosikusaAtume_weaker" : "hosikusaAtume";
    // Each run of this routine handles one heap. w counts from 0 and indexes the pictures, while
    // the marks show w + 1. Heap 1 lies at -900 and heap 10 at -900 + 9 * 20 = -720.
    const float p = workPosition;
    const int w = workCount;
    const std::string heap = std::to_string(w + 1);

    mark(form, 1, heap);
    fatherMove(p + 40, 0);
    // w is 0, 3, 6 and 9 here, which means heaps 1, 4, 7 and 10. At the other heaps the weak dog
    // gets no orders and is left where it lies.
    if (weaker && w % 3 == 0) {
        // Every third heap it wakes, follows and lies down again.
        dogCross(huseIdle);
        co_await wait(0.5f);
        dogCross(sitSippo);
        co_await wait(0.5f);
    } else {
        co_await wait(1);
    }

    mark(form, 2, heap);
    if (!weaker) {
        dogMove(p + 30, 0, false);
        dogWaitMove(sitIdle, "");
    } else if (w % 3 == 0) {
        dogMove(p + 30, 0, false);
        dogWaitMove(sleepSet, "");
    }
    // The wagon halts 60 to the right of the heap, at -840 for the first, and so moves on 20 with
    // each heap.
    co_await moveCar(p + 60, 0, "");

    mark(form, 3, heap);
    co_await fatherWaitMove("");

    mark(form, 4, heap);
    if (!weaker) dogCross(sitSippo);
    co_await wait(1);

    mark(form, 5, heap);
    // The rake's place is read each time because it changes: it lies where he last put it down, or
    // has come along as a child of the wagon.
    co_await fatherMove(xOf(kumade) + 12, 0);

    mark(form, 6, heap);
    if (w == 0) {
        cameraFollow(father);
        cameraOffset(20, 0, 5);
        fatherCross(getOneMiddle);
    } else {
        fatherCross(getOne);
    }
    co_await wait(0.3f);

    mark(form, 7, heap);
    // The rake was hidden when _rakeOntoTheCart stowed it at the end of the trip before.
    if (w == 0) show(kumade, true);
    fatherHave(kumade, -11, -5);
    sePlay("uma_asi_4");
    co_await wait(2);

    mark(form, 8, heap);
    co_await fatherMove(p, 1);
    co_await wait(1);

    for (int i = 0; i < kStrokes; ++i) {
        mark(form, 9, heap + " " + std::to_string(i));
        sePlay("kumade_" + std::to_string(i), 0.1f);
        fatherCross(kumadeMotion);
        co_await wait(0.85f);
        // The first stroke brings the heap out. Its picture is set below with no wait in between,
        // so the finished heap of the round before is not seen.
        if (i == 0) {
            show(hosikusa_carry, true);
            moveTo(hosikusa_carry, p + 10, -33, 0);
        }
        picture(hosikusa_carry, hosikusa_carrySprites, "hosikusa_carrySprites", i);
        co_await wait(1);
    }

    mark(form, 10, heap);
    fatherCross(getOne);
    co_await wait(0.4f);

    mark(form, 11, heap);
    fatherNotHave();
    sePlay("uma_asi_3");
    co_await wait(1.5f);

    mark(form, 12, heap);
    co_await fatherMove(p + 5, 0);
    co_await wait(1);

    mark(form, 13, heap);
    sePlay("hosikusa_0", 0.3f);
    co_await fatherGet(2, hosikusa_carry, 2, 0);
    co_await wait(1);

    mark(form, 14, heap);
    if (!weaker) dogCross(up);
    // The tenth heap goes up from the middle of the wagon.
    const float from = w < 9 ? p + 25 + 10 * static_cast<float>(w % 3) : p + 35;
    // Measured from the wagon at p + 60, he stands 35, 25 and 15 to its left in turn: heaps 1, 2
    // and 3 go up from -875, -845 and -815. Heap 10 would fall on 35 again, so it gets p + 35 =
    // -685, the middle place.
    co_await fatherMove(from, 0, carry);

    mark(form, 15, heap);
    if (!weaker) dogCrossSet({sitIdle, sitSippo});
    fatherCross(putMiddle);
    sePlay("hosikusa_1", 1);
    co_await wait(1.3f);

    mark(form, 16, heap);
    fatherNotHave();
    // One object serves as every carried heap. It is hidden, not destroyed, and as the wagon's
    // child it rides home for the forking off.
    if (engine::GameObject* h = hosikusa_carry.get()) {
        h->setParent(car.get(), true);
        h->setActive(false);
    }
    if (w == 0) show(hosikusa_car, true);
    picture(hosikusa_car, hosikusa_carSprites, "hosikusa_carSprites", w);
    co_await wait(1);

    mark(form, 17, heap);
    workCount = w + 1;
    // The count is raised before the test: w = 9 makes it 10 and the way home starts, so pictures
    // 0 to 9 are asked for and no more. Otherwise the same form runs again, 20 further right.
    if (workCount > 9) {
        next(weaker ? "returnFarm_weaker" : "returnFarm");
    } else {
        workPosition = p + kHeapStep;
        next(form);
    }
}

Routine _15::_rakeOntoTheCart(const char* form) {
    // Still the tenth heap's place, -720, because the step to a next heap is skipped after the
    // last one.
    const float p = workPosition;
    mark(form, 1);
    co_await wait(1);

    mark(form, 2);
    co_await fatherMove(xOf(kumade) + 12, 0);

    mark(form, 3);
    fatherCross(getOne);
    co_await wait(0.3f);

    mark(form, 4);
    sePlay("uma_asi_5");
    fatherHave(kumade, -11, -5);
    co_await wait(2);

    mark(form, 5);
    co_await fatherMove(p + 25, 0);

    mark(form, 6);
    fatherCross(getOneMiddle);
    co_await wait(0.3f);

    mark(form, 7);
    sePlay("uma_asi_6");
    fatherNotHave();
    // The rake goes with the wagon out of sight, and the next trip's first heap shows it again.
    if (engine::GameObject* k = kumade.get()) {
        k->setParent(car.get(), true);
        k->setActive(false);
    }
    co_await wait(2);
}

Routine _15::_returnFarm(bool) {
    const char* form = "returnFarm";
    co_await _rakeOntoTheCart(form);

    mark(form, 8);
    cameraOffset(15, 0, 5);
    fatherMove(kHome, 0);
    co_await wait(2);

    mark(form, 9);
    dogMove(180, 0, false);
    dogWaitMove(sitIdle, "");
    co_await moveCar(kHome, 0, "");

    mark(form, 10);
    dogCross(sitSippo);
    cameraOffset(0, 0, 3);
    co_await wait(2);

    mark(form, 11);
    fatherMove(165, 0);
    co_await wait(1);

    mark(form, 12);
    dogCrossSet({up, sitIdle, sitSippo});
    co_await fatherWaitMove("");

    // Step 0 lets the shared part use its own numbers, 13 to 21.
    co_await _intoTheBarn(form, 0, false);

    mark(form, 22);
    next("hosikusaPut");
}

Routine _15::_returnFarm_weaker() {
    const char* form = "returnFarm_weaker";
    co_await _rakeOntoTheCart(form);

    mark(form, 8);
    co_await fatherMove(xOf(dog) + 7, -1);
    co_await wait(1);

    // He carries the dog to 4 left of the wagon, which is -664 while it stands at -660 by the
    // tenth heap.
    co_await _dogIntoTheCart(form, xOf(car) - 4, -1, "asi_father_kusa_6", "asi_dog_room_0");

    mark(form, 14);
    cameraOffset(14, 0, 5);
    fatherMove(kHome, 0);
    co_await wait(2);

    mark(form, 15);
    co_await moveCar(kHome, 0, "");

    mark(form, 16);
    cameraOffset(0, 0, 3);
    co_await fatherMove(201, 0);

    co_await _dogOutOfTheCart(form, 17, "asi_dog_room_5", "asi_father_kusa_1");

    mark(form, 22);
    fatherMove(165, 0);
    co_await wait(1);

    mark(form, 23);
    dogCross(sitSippo);
    co_await wait(0.5f);

    mark(form, 24);
    dogMove(134, 0, false);
    co_await fatherWaitMove("");

    co_await _intoTheBarn(form, 25, true);

    mark(form, 26);
    next("hosikusaPut_weaker");
}

Routine _15::_intoTheBarn(const char* form, int step, bool weaker) {
    // The weak form numbers these as its own step 25.
    auto at = [&](int n) {
        if (step)
            mark(form, step, std::to_string(n));
        else
            mark(form, n);
    };
    at(13);
    // All four go down together and the wagon stays above its load, -13 against -15. The man is
    // lowest at -16 until he is inside.
    orderChange(car, -13);
    orderChange(hosikusa_car, -15);
    orderChange(father, -16);
    orderChange(dog, -12);
    co_await fatherMove(214, 0);
    co_await wait(1);

    at(14);
    if (!weaker) dogMove(134, 0, true);
    fatherMove(134, 0);
    co_await wait(1);

    at(15);
    co_await backCar(135);
    co_await wait(1);

    at(16);
    if (main) co_await main->letterBoxClose(1);

    at(17);
    // The jump into the barn, which has to stay between closing and opening the letterbox. The x
    // values change as well, the wagon going from 135 to 183, because the room has its own layout.
    moveTo(father, 141, kRoom, 0);
    moveTo(car, 183, kRoom, 0);
    moveTo(dog, 132, kRoom, 0);
    show(kusakakusi, false);
    tint(hosikusa_car, houseKusaColor);
    tint(hosikusa_carry, houseKusaColor);
    orderChange(dog, 5);
    // Inside, the man at -12 is above the wagon at -13, and the forked hay at -14 fits between the
    // wagon and its load at -15.
    orderChange(father, -12);
    orderChange(hosikusa_carry, -14);
    if (weaker)
        dogSleep();
    else
        dogCross(sitSippo);
    backgroundSet(true, false);
    co_await wait(1);

    at(18);
    if (main) co_await main->letterBoxOpen(1);

    at(19);
    co_await fatherMove(113, 0);
    co_await wait(1);

    at(20);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    at(21);
    sePlay("uma_asi_0");
    // Two objects stand for one fork, fork for his hand and fork_sleep for its resting place, so
    // they are swapped in the same step.
    show(fork, true);
    show(fork_sleep, false);
    fatherHave(fork, -11, -1);
    co_await wait(1);
}

Routine _15::_hosikusaPut(bool weaker) {
    const char* form = weaker ? "hosikusaPut_weaker" : "hosikusaPut";
    // Counts the loads down from 9 to 0; it is also the number of loads that remain after the one
    // being taken.
    int count = kLoads - 1;
    mark(form, 1);
    co_await fatherMove(147, 0);

    while (true) {
        const std::string load = std::to_string(count);
        mark(form, 2, load);
        co_await wait(1);

        mark(form, 3, load);
        sePlay("fork_get", 0.7f);
        fatherCross(forkGet);
        fatherHave(hosikusa_carry, 0, 0);
        moveTo(fork, 0, 1000, 0);  // out of sight: the man's picture holds the fork now
        co_await wait(1.9f);

        mark(form, 4, load);
        show(hosikusa_carry, true);
        // Picture count - 1 is the wagon with one load less: taking load 9 shows picture 8. At 0
        // no picture is left, so the hay is hidden.
        if (count > 0)
            picture(hosikusa_car, hosikusa_carSprites, "hosikusa_carSprites", count - 1);
        else
            show(hosikusa_car, false);
        co_await wait(1);

        mark(form, 5, load);
        if (!weaker) dogCross(up);
        // The hay turns from the barn's tint to white while he walks; the call is not awaited, so
        // both go on together.
        coloration(hosikusa_carry, 255, 255, 255, 255, 2.15f);
        co_await fatherMove(kCarryTo, 0, fork_);

        mark(form, 6, load);
        if (!weaker) dogCrossSet({sitIdle, sitSippo});
        sePlay("fork_put", 0.4f);
        fatherCross(forkPut);
        co_await wait(2.15f);

        mark(form, 7, load);
        co_await fadeSprite(hosikusa_carry, 1, 0, 0.5f);

        mark(form, 8, load);
        // The fade ended at alpha 0. Setting the whole colour replaces the alpha along with the
        // white, ready for the next load, and hiding it at once keeps this from being seen.
        tint(hosikusa_carry, houseKusaColor);
        show(hosikusa_carry, false);
        co_await wait(1);

        mark(form, 9, load);
        fatherCross(idle);
        fatherHave(fork, -11, -1);
        moveTo(fork, 0, 1000, 0);
        --count;
        if (count < 0) break;
        // The three places along the wagon take turns: after the first load from 147, count 8
        // gives 136 + 22 = 158, count 7 gives 147 and count 6 gives 136.
        co_await fatherMove(136 + 11 * static_cast<float>(count % 3), 0);
    }
    // He has been holding the heap object, so it goes back to the wagon and travels out to the
    // meadow with it.
    if (engine::GameObject* h = hosikusa_carry.get()) h->setParent(car.get(), true);
    co_await fatherMove(113, 0);

    mark(form, 10);
    co_await wait(1);

    mark(form, 11);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    mark(form, 12);
    sePlay("uma_asi_4");
    fatherNotHave();
    show(fork, false);
    show(fork_sleep, true);
    if (engine::GameObject* f = fork.get()) f->setParent(car.get(), true);
    fatherMove(194, 0);
    if (weaker)
        co_await dogStand();
    else
        co_await wait(1);

    mark(form, 13);
    if (weaker) {
        dogMove(210, 0, false);
        co_await dogWaitMove("", "");
    } else {
        dogMove(210, 0, true);
        co_await fatherWaitMove("");
    }

    mark(form, 14);
    co_await wait(1);

    mark(form, 15);
    if (main) co_await main->letterBoxClose(1);

    mark(form, 16);
    // 134 and 135 are where the man and the wagon stood outdoors before the cut into the barn, so
    // the drive out begins where the backing in ended.
    moveTo(father, 134, kFloor, 0);
    moveTo(car, 135, kFloor, 0);
    show(kusakakusi, true);
    tint(hosikusa_car, kWhite);
    tint(hosikusa_carry, kWhite);
    if (weaker) {
        moveTo(dog, 195, kFloor, 0);
        left(dog);
        dogSleep();
    } else {
        moveTo(dog, 224, kFloor, 0);
        dogCross(sitSippo);
    }
    backgroundSet(false, false);
    co_await wait(1);

    mark(form, 17);
    if (main) co_await main->letterBoxOpen(1);
    co_await wait(1);

    mark(form, 18);
    fatherMove(230, 0);
    co_await wait(2);

    mark(form, 19);
    cameraFollow(car);
    cameraOffset(0, 0, 3);
    co_await moveCar(210, 0, "");

    mark(form, 20);
    co_await fatherWaitMove("");

    mark(form, 21);
    // The outdoor orders return after the drive out, so the wagon leaves the barn with the low
    // ones it went in with.
    orderChange(car, 0);
    orderChange(hosikusa_car, -2);
    orderChange(father, 1);
    orderChange(hosikusa_carry, 2);
    sePlay("uma_setting_0");
    co_await fatherCross(umaSetting);

    mark(form, 22);
    co_await wait(1);
    fatherCross(idle);
    co_await wait(0.5f);

    mark(form, 23);
    fatherMove(172, 0);
    if (!weaker) dogMove(195, 0, false);
    RoutineHandle half = cart().turnFirst();
    co_await half;

    mark(form, 24);
    // The yard's turn mirrors the meadow's, with -1 instead of 1, and ends at 180 for the way
    // left.
    half = cart().turnSecond(-1, 180);
    co_await half;

    mark(form, 25);
    co_await fatherWaitMove("");
    co_await wait(1);

    mark(form, 26);
    // The ring closes without _ready, since step 21 has already played the harnessing.
    next(weaker ? "gotoGrass_weaker" : "gotoGrass");
}

}  // namespace hours
