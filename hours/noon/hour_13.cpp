/*
 * Plays the hour in which the man mows a field of long grass on a riding mower. run() grows three
 * rows of blades and starts the ride out; loop() starts at the field. Both lead into the cutting,
 * a leg to the left and one back, which starts itself anew without end. After each ride the rows
 * change roles: the mowed one fades and grows again at the back while the next becomes the front
 * one. groupNumber_ names the row being mowed and ties together the rows, their colliders and the
 * turn. kusaUpdate() sways the standing blades, and reset() must clear lists and row state
 * together.
 */
#include "hours/noon/hour_13.hpp"

#include <algorithm>
#include <cmath>

#include "core/camera_target.hpp"
#include "core/main_script.hpp"
#include "engine/log.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/random.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/components.hpp"
#include "hours/morning/hour_steps.hpp"
#include "hours/morning/niwatori.hpp"
#include "hours/morning/usi.hpp"

namespace hours {

namespace {

using engine::GameObject;

// The left edge moves with addPosX while the right edge is fixed. With addPosX 0 a row runs from
// -900 to -700, and a gap of 2 gives 101 blades.
constexpr float kFieldFromAddPosX = -900, kFieldRight = -700, kBladeGap = 2;
constexpr float kRideX = -11;  // where the weak dog sits on the mower

// A random integer from lo to hi, both included.
int between(int lo, int hi) { return engine::random().rangeInt(lo, hi + 1); }

void show(const Obj& o, bool on) {
    if (GameObject* p = o.get()) p->setActive(on);
}

// One leg of the endless mowing: where the man, the dog and the mower go.
struct Leg {
    // Capitals are places, and the f before a capital marks the facing, 1 for right and -1 for
    // left. W is where the man walks to get on, C where the mower drives, D where the dog stops, G
    // where he gets off, H and T his walks for the turn; X goes to the mower's second half turn,
    // and Y is the dog's place after it.
    const char* name;
    float W;
    int fW;
    float D, C;
    int fC;
    float G;
    int fG;
    float H;
    int fT;
    float T, X, Y;
};

// The values are filled in by position, so their order must follow the struct. With addPosX 0 the
// mower drives to -950 on the left and to -650 on the right, beyond both ends of the grass from
// -900 to -700. A larger field moves the left end alone.
Leg legOf(bool leftward, float addPosX) {
    if (leftward)
        return {"left", -667, -1, addPosX - 930, addPosX - 950, -1, addPosX - 937, -1, addPosX - 968, 1,
                addPosX - 902, addPosX - 920, addPosX - 915};
    return {"right", addPosX - 933, 1, -665, -650, 1, -663, 1, -632, -1, -698, -680, -690};
}

}  // namespace

void _13::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("car", &_13::car)
        .add("carAni", &_13::carAni)
        .add("bouSet", &_13::bouSet)
        .add("usiGroup", &_13::usiGroup)
        .add("niwaGroup", &_13::niwaGroup)
        .add("kusa_naga_prefab", &_13::kusa_naga_prefab)
        .add("kusaNagaSprites", &_13::kusaNagaSprites);
}

const engine::MessageTable* _13::messages() const {
    static const engine::MessageTable table{
        {"run", &_13::run}, {"loop", &_13::loop}, {"reset", &_13::reset}, {"carryEvent", &_13::carryEvent}};
    return &table;
}

std::string _13::checkLoaded(const std::vector<GameObject*>& loaded) const {
    // Said at load; the hour still plays, a missing picture is skipped where it is read.
    const std::string at = gameObject().path();
    if (kusaNagaSprites.size() < kBladeSprites)
        engine::logError(at, ": kusaNagaSprites holds ", kusaNagaSprites.size(), " sprites, ", kBladeSprites,
                         " expected");
    for (const GameObject* o : loaded)
        if (const auto* m = o ? o->getComponent<core::mainScript>() : nullptr)
            if (m->kusaCurves.size() < kCurves)
                engine::logError(at, ": the core's kusaCurves holds ", m->kusaCurves.size(), " curves, ", kCurves,
                                 " expected");
    const engine::SpriteAnimator* ani = carAni.get();
    const engine::AnimationLibrary* library = world().services().animations;
    const engine::AnimationController* controller = ani && library ? library->find(ani->controller) : nullptr;
    // Without a controller there are no states to compare with, so the checks below are left out.
    if (!controller) {
        engine::logError(at, ": carAni plays no known controller; the mower does not move its picture");
        return {};
    }
    const auto need = [&](const char* field, const std::string& state) {
        if (!controller->state(state))
            engine::logError(at, ": ", field, " names the state \"", state, "\", which the controller \"",
                             controller->name, "\" lacks");
    };
    need("carIdle", carIdle);
    need("carIdleClose", carIdleClose);
    need("carIdleFather", carIdleFather);
    need("carIdleFatherClose", carIdleFatherClose);
    need("risein", risein);
    need("riseinClose", riseinClose);
    need("getoff", getoff);
    need("getoffClose", getoffClose);
    // The robot's states are listed by hand, because the members still hold the man's names at
    // load; robotNames() replaces them when the hour starts.
    for (const char* s : {"open", "idle_empty", "turn_1", "turn_2", "walk", "walk_close", "idle_robot",
                          "idle_close_robot", "risein_robot", "risein_close_robot", "getoff_robot",
                          "getoff_close_robot", "walk_robot", "walk_close_robot"})
        need("the mower's states", s);
    // The riding dog reads the bobbing from the number in each picture's name.
    for (const auto& [name, state] : controller->states)
        for (const engine::AnimationFrame& frame : state.frames) {
            long n = 0;
            // The first bad name ends the check, so one message stands for however many pictures
            // lack their number.
            if (!spriteNumber(frame.sprite, n)) {
                engine::logError(at, ": carAni's state \"", name, "\" shows \"", frame.sprite,
                                 "\", a name without a number as its second word; a riding dog stops there");
                return {};
            }
        }
    return {};
}

void _13::marker(const char* routine, int step) { stepMarker(gameObject(), routine, step); }

void _13::marker(const char* routine, const char* step, const char* detail) {
    stepMarker(gameObject(), routine, step, detail);
}

// ---- the long grass -----------------------------------------------------------------

void _13::bladeSprite(engine::SpriteRenderer& sprite, int num, int frame) {
    // The sprites lie variant after variant, each with kSpritesPerVariant pictures, so variant 2
    // and frame 3 give 2 * kSpritesPerVariant + 3. A miss is logged once per object, since the
    // swaying would otherwise repeat it for blade after blade.
    const size_t index = size_t(num * kSpritesPerVariant + frame);
    if (index < kusaNagaSprites.size()) {
        sprite.setSprite(kusaNagaSprites[index]);
    } else if (!spriteMissSaid_) {
        spriteMissSaid_ = true;
        engine::logError(gameObject().path(), ": kusaNagaSprites has no entry ", index, "; the blade keeps its picture");
    }
}

// Grows a row or brings it back. second[row] tells which: the first call creates the blades and
// enters them in the lists, later calls dress the same blades anew. muki of 1 or more makes the
// row face right, order is its drawing order, and gray darkens a row that stands behind.
void _13::kusaSetup(int muki, int order, int groupNum, bool gray) {
    const size_t row = size_t(kn(groupNum));
    std::vector<engine::Ref<engine::SpriteRenderer>>* list = kusaGroups[row];
    if (!list) return;
    const bool reuse = second[row];
    const bool facesRight = muki >= 1;
    int num = 0;
    size_t i = 0;
    for (float x = addPosX + kFieldFromAddPosX; x <= kFieldRight; x += kBladeGap, ++i) {
        GameObject* blade = nullptr;
        if (reuse) {
            // A reused row has as many blades as it was built with. If the field has become wider
            // since, the row ends when its list does; a blade that is gone is skipped.
            if (i >= list->size()) break;
            if (engine::SpriteRenderer* s = (*list)[i].get()) blade = &s->gameObject();
        } else {
            Obj made = prefabCreate(kusa_naga_prefab);
            blade = made.get();
        }
        if (!blade) continue;
        auto* record = blade->getComponent<kusa_nagaScript>();
        auto* sprite = blade->getComponent<engine::SpriteRenderer>();
        if (!record || !sprite) {
            engine::logError(gameObject().path(), ": kusa_naga_prefab lacks its kusa_nagaScript or sprite");
            return;
        }
        const float y = core::publicAction::random(1) < 0.5f ? -34.f : -33.f;
        // Rows that face left stand one unit further right, half the gap, so their blades fall
        // between those of a row facing right: -899 and -897 against -900 and -898.
        blade->setPosition({facesRight ? x : x + 1, y, 0});
        blade->setLocalScale({1, 1, 1});
        // The variant moves on by 1 to 4 from the blade before, so neighbours differ as long as
        // there are more than four variants. The remainder keeps it within kVariants.
        num = (num + between(1, 4)) % kVariants;
        record->num = num;
        // Back to the start, so a cut into the same variant as last time shows again.
        if (engine::SpriteAnimator* a = record->kusaAni.get()) a->playFromStart("Default");
        bladeSprite(*sprite, num, 0);
        record->groupNum = int(row);
        record->right = facesRight;
        record->alive = true;
        sprite->color = gray ? engine::Color{0.8f, 0.8f, 0.8f, 1} : engine::Color{1, 1, 1, 1};
        // A reused blade was faded out by the turn and has to fade in again. A new one is visible
        // at once and is entered in kusaList here, so reuse adds no second entry to the swaying.
        if (reuse) {
            fadeSprite(Obj(blade), 0, 1, 1);
        } else {
            list->push_back(engine::Ref<engine::SpriteRenderer>(sprite));
            kusaList.push_back(engine::Ref<kusa_nagaScript>(record));
        }
        sprite->sortingOrder = order;
        // The cutter may touch the row groupNumber_ alone, so a row grown behind it starts with
        // its colliders off and gets them when _turnKusaSetup() brings it forward.
        if (auto* collider = blade->getComponent<engine::Collider2D>()) collider->setEnabled(int(row) == groupNumber_);
    }
    second[row] = true;
}

// Only the row being mowed meets the cutter, so the physics passes over the other two.
void _13::rowColliders(int g, bool on) {
    if (auto* list = kusaGroups[size_t(kn(g))])
        for (const auto& s : *list)
            if (engine::SpriteRenderer* r = s.get())
                if (auto* collider = r->gameObject().getComponent<engine::Collider2D>()) collider->setEnabled(on);
}

// Reads a curve over time / duration and turns the value into one of kSwayFrames pictures for the
// whole field. The sprites are touched when that picture changes, not at each call. After duration
// has passed, time starts at zero with a newly drawn curve.
void _13::kusaUpdate() {
    if (kusaList.empty()) return;
    const core::mainScript* m = main.get();
    if (m && size_t(curveNumber) < m->kusaCurves.size() && duration > 0) {
        const float v = m->kusaCurves[size_t(curveNumber)].evaluate(time / duration);
        // A curve value of exactly 1 would give kSwayFrames, one past the last picture, and a
        // curve may also swing below 0; the clamp keeps both ends valid.
        const int f = std::clamp(static_cast<int>(std::floor(v * kSwayFrames)), 0, kSwayFrames - 1);
        if (f != animationNumber) {
            for (const auto& ref : kusaList)
                if (kusa_nagaScript* blade = ref.get())
                    if (blade->alive)
                        if (engine::SpriteRenderer* s = blade->kusaSprite.get()) bladeSprite(*s, blade->num, f);
            animationNumber = f;
        }
    }
    if (time > duration) {
        time = 0;
        curveNumber = between(0, int(kCurves) - 1);
    }
    time += static_cast<float>(world().time().deltaTime);
}

// Row 0 stands in front at order 3 in full colour, rows 1 and 2 wait grey at -1 and -2. The facing
// alternates from row to row, and _turnKusaSetup() carries the alternation on. groupNumber_ must
// be 0 here, or the colliders go to another row.
void _13::startRows() {
    kusaGroups = {&kusaGroup0, &kusaGroup1, &kusaGroup2};
    kusaSetup(1, 3, 0, false);
    kusaSetup(-1, -1, 1, true);
    kusaSetup(1, -2, 2, true);
}

// Reads the lists to find the blades, so it must run before they are cleared; it leaves the
// clearing to reset().
void _13::destroyBlades() {
    for (auto* list : {&kusaGroup0, &kusaGroup1, &kusaGroup2})
        for (const auto& s : *list)
            if (engine::SpriteRenderer* r = s.get()) world().destroy(&r->gameObject());
}

// Moves the three rows on by one. After the first leg groupNumber_ goes from 0 to 1: row 1
// brightens and comes to the front, row 2 moves up to -1, and row 0 fades out and grows again at
// -2.
Routine _13::_turnKusaSetup() {
    marker("turnKusaSetup", 1);
    groupNumber_ = kn(groupNumber_ + 1);
    const int mowed = kn(groupNumber_ - 1), next = kn(groupNumber_ + 1);
    rowColliders(mowed, false);
    rowColliders(groupNumber_, true);

    marker("turnKusaSetup", 2);
    if (auto* list = kusaGroups[size_t(mowed)])
        for (const auto& s : *list)
            if (engine::SpriteRenderer* r = s.get()) fadeSprite(Obj(&r->gameObject()), 1, 0, 5);

    marker("turnKusaSetup", 3);
    if (auto* list = kusaGroups[size_t(groupNumber_)])
        for (const auto& s : *list)
            if (engine::SpriteRenderer* r = s.get()) {
                coloration(Obj(&r->gameObject()), 255, 255, 255, 255, 5);
                r->sortingOrder = 3;
            }

    marker("turnKusaSetup", 4);
    if (auto* list = kusaGroups[size_t(next)])
        for (const auto& s : *list)
            if (engine::SpriteRenderer* r = s.get()) r->sortingOrder = -1;

    marker("turnKusaSetup", 5);
    // The old row is dressed anew after its 5 seconds of fading. kusaSetup() reuses the same
    // blades, and doing it earlier would move them while they are still seen.
    co_await wait(5);

    marker("turnKusaSetup", 6);
    kusaSetup(mukiSwitch ? 1 : -1, -2, mowed, true);
    mukiSwitch = !mukiSwitch;
}

// ---- the mower -----------------------------------------------------------------------

void _13::mowing(bool on) {
    // Switches the mower's cutting: its trigger colliders and its body's part in the physics.
    // Colliders that are no triggers are left as they are. reset() turns it off, and both run()
    // and loop() turn it on.
    GameObject* c = car.get();
    if (!c) return;
    for (const auto& comp : c->components()) {
        if (auto* trigger = dynamic_cast<engine::Collider2D*>(comp.get()))
            if (trigger->isTrigger) trigger->setEnabled(on);
        if (auto* body = dynamic_cast<engine::Rigidbody2D*>(comp.get())) body->simulated = on;
    }
}

void _13::robotNames() {
    // Replaces the states that show a rider; carIdle and carIdleClose show the mower alone and
    // stay. It must run before the first carCross(), and a repeated call sets the same names
    // again.
    if (!over2030) return;
    carIdleFather = "idle_robot";
    carIdleFatherClose = "idle_close_robot";
    risein = "risein_robot";
    riseinClose = "risein_close_robot";
    getoff = "getoff_robot";
    getoffClose = "getoff_close_robot";
}

void _13::startAnimals() {
    // Called by run() alone: the ride out passes the herd and the flock, and stopAnimals() hides
    // them once the cutting has begun. loop() starts at the field and does without them.
    show(usiGroup, true);
    if (GameObject* o = usiGroup.get())
        if (auto* herd = o->getComponent<usiGroupScript>()) herd->start_world();
    show(niwaGroup, true);
    if (GameObject* o = niwaGroup.get())
        if (auto* flock = o->getComponent<niwatoriGroupScript>()) flock->start_world();
}

void _13::stopAnimals() {
    show(usiGroup, false);
    show(niwaGroup, false);
}

// ---- the messages --------------------------------------------------------------------

void _13::run() {
    // The start at the parking place, with the mower at 209 between the man at 192 and the dog at
    // 224. The grass is grown now, long before the mower reaches it.
    kusaGroups = {&kusaGroup0, &kusaGroup1, &kusaGroup2};
    mowing(true);
    robotNames();
    carCross(carIdleClose);
    carPosition(209, false);
    left(car);
    orderChange(car, 0);
    fatherPosition(192, false);
    left(father);
    dogPosition(224, false);
    left(dog);
    show(bouSet, false);
    startRows();
    startAnimals();
    backgroundSet(false, false);
    proCameraStart(car);
    if (dogWeaker) {
        ready_weaker();
    } else {
        dogTargetAttention(father);
        ready();
    }
}

void _13::loop() {
    // Starts where a finished leg to the right leaves everyone: the mower at -680, the man at -667
    // and the waking dog at -690. It does not set first, which is left to the ride out and gives
    // the music its cue.
    robotNames();
    mowing(true);
    carCross(carIdle);
    carPosition(-680, false);
    left(car);
    orderChange(car, 0);
    fatherPosition(-667, false);
    left(father);
    show(bouSet, false);
    startRows();
    backgroundSet(false, false);
    proCameraStart(car);
    if (dogWeaker) {
        dogPosition(-670, false);
        left(dog);
        dogCross(huseUnderSleep);
        cutting_weaker();
    } else {
        dogPosition(-690, false);
        left(dog);
        dogCross(idleSippo);
        dogTargetAttention(father);
        cutting();
    }
}

void _13::reset() {
    show(bouSet, true);
    cart().park(kParkedX);
    dogTargetAttentionStop();
    groupNumber_ = 0;
    mukiSwitch = false;
    // No picture has the number -1, so the first kusaUpdate() of the next run repaints the blades
    // whatever the curve says.
    animationNumber = -1;
    curveNumber = 0;
    // Goes together with clearing the row lists below. A row still marked as grown but with an
    // empty list would leave kusaSetup() at the first blade, and the field would stay bare.
    second = {};
    isDogInCar = false;
    parentReset(false);
    // The blades are destroyed here when carryCleanUp() returns false. The lists are emptied in
    // both cases, so no references remain for the next run.
    if (!carryCleanUp()) destroyBlades();
    kusaList.clear();
    kusaGroup0.clear();
    kusaGroup1.clear();
    kusaGroup2.clear();
    mowing(false);
    if (GameObject* d = dog.get()) {
        // After the weak dog's ride the dog can still be a child of the mower, and would then move
        // along with it.
        d->setParent(nullptr, true);
        d->setLocalScale({1, 1, d->localScale().z});
    }
    fatherShown(true);
    orderChange(father, 1);
    orderChange(dog, 5);
}

// ---- the routines ----------------------------------------------------------------------

Routine _13::_ready(bool weaker) {
    // Both forms share the steps until the man sits on the mower. From there the weak one goes on
    // in _readyWeakerRide(), and the co_return keeps the second half, with its own start of the
    // cutting, from running after it.
    const char* form = weaker ? "ready_weaker" : "ready";
    marker(form, 0);
    fatherCross(umaSetting);
    dogCross(sitIdle);
    co_await wait(1);

    marker(form, 1);
    co_await sePlay("uma_setting_0");

    marker(form, 2);
    co_await sePlay("uma_setting_1");

    marker(form, 3);
    dogCross(sitSippo);
    co_await moveFather(222, -1);

    marker(form, 4);
    dogCross(idleSippo);
    co_await wait(1);

    marker(form, 5);
    getOn(riseinClose);
    co_await wait(0.1f);

    marker(form, 6);
    // The mower's own picture shows the rider from here on, so the man is hidden a moment after
    // the mounting state has begun. He is shown again when getOff() is done, 13 units to the right
    // of the mower.
    fatherShown(false);
    co_await wait(2);

    if (weaker) {
        co_await _readyWeakerRide();
        co_return;
    }

    marker(form, 7);
    dogFollow(-665, car);
    waitMoveDog(idleSippo, "");
    fatherPosition(-680, false);
    co_await moveCar(-680, -1, "_close");

    marker(form, 8);
    co_await getOff(getoffClose);

    marker(form, 9);
    fatherPosition(-667, false);
    fatherShown(true);
    left(father);
    carCross(carIdleClose);
    // He walks on by himself while the dog gets up; waitMoveFather() in step 11 joins the two
    // before the dog sits down.
    fatherMove(-650, -1);
    co_await wait(1);

    marker(form, 10);
    co_await dogCross(up);

    marker(form, 11);
    dogCross(idleSippo);
    co_await waitMoveFather("");

    marker(form, 12);
    co_await dogCross(sitIdle);

    marker(form, 13);
    dogCross(sitSippo);
    co_await wait(1);

    marker(form, 14);
    fatherCross(getOneMiddle);
    co_await wait(0.3f);

    marker(form, 15);
    carCross("open");
    sePlay("car_lever");
    co_await wait(2);

    marker(form, 16);
    // Set before the cutting starts, because the first leg to the left reads it to start the music
    // and clears it again.
    first = true;
    cutting();
    stopAnimals();
}

// The weak dog rides out on the mower with the man, and sleeps at the field's edge.
Routine _13::_readyWeakerRide() {
    // Breaks the drive at 0 to pick up the dog, which walks to 20 meanwhile. The dog passes from
    // the man's hands to the mower and back, and the last steps start the cutting as in the other
    // form.
    const char* form = "ready_weaker";
    marker(form, 7);
    dogMove(20, 0, false);
    fatherPosition(0, false);
    co_await moveCar(0, -1, "_close");

    marker(form, 8);
    co_await getOff(getoffClose);

    marker(form, 9);
    fatherPosition(13, false);
    fatherShown(true);
    left(father);
    carCross(carIdleClose);
    co_await wait(1);

    marker(form, 10);
    right(father);
    cameraOffset(20, 0, 5);
    while (isDogMove) co_await engine::nextFrame();

    marker(form, 11);
    co_await dogCross(sitIdle);

    marker(form, 12);
    co_await wait(1);

    marker(form, 13);
    fatherCross(getTwo);
    co_await wait(0.5f);

    marker(form, 14);
    fatherHave(dog, 0, -3);
    left(dog);
    dogCross(bedWake);
    sePlay("asi_father_kusa_0");
    co_await wait(1);

    marker(form, 15);
    left(father);
    co_await wait(1);

    marker(form, 16);
    getOn(riseinClose);
    fatherNotHave();
    // The man lets go first, then the dog becomes a child of the mower, so it travels with it and
    // the moves that follow count from the mower: kRideX, 11 units left of its centre, at a height
    // of 8.
    if (GameObject* d = dog.get()) d->setParent(car.get(), true);
    fatherShown(false);
    co_await wait(0.1f);

    marker(form, 17);
    co_await moveToLocal(dog, kRideX, 8, 0.4f, false, nomalAnimationCurve, true);

    marker(form, 18);
    co_await wait(2);

    marker(form, 19);
    cameraOffset(0, 0, 5);
    fatherPosition(-680, false);
    // The drive first, so the dog rides on its walking frames from the first one on.
    const RoutineHandle drive = moveCar(-680, -1, "_close");
    dogInCar();
    co_await drive;

    marker(form, 20);
    // Ends the dog's bobbing once the drive is over; the mower then stands idle with its rider.
    isDogInCar = false;
    carCross(carIdleFatherClose);
    co_await wait(1);

    marker(form, 21);
    getOff(getoffClose);
    co_await wait(0.65f);

    marker(form, 22);
    // Lowers the dog from 8 to 5 while the man is getting off, started 0.65 seconds into that
    // gesture, so the seat sinks as his arms leave it.
    moveToLocal(dog, kRideX, 5, 0.5f, false, nomalAnimationCurve, true);
    co_await wait(2);

    marker(form, 23);
    fatherPosition(-667, false);
    fatherShown(true);
    left(father);
    carCross(carIdleClose);
    // Takes the dog over from the mower before the gesture that sets it down, half a second later,
    // at the x it has then.
    fatherHave(dog, 0, -3);
    left(dog);
    fatherCross(getTwo);
    co_await wait(0.5f);

    marker(form, 24);
    fatherNotHave();
    if (GameObject* d = dog.get()) dogPosition(d->position().x, false);
    dogCross(huseIdle);
    sePlay("asi_father_kusa_3");
    co_await wait(1);

    marker(form, 25);
    fatherMove(-650, -1);
    co_await wait(1);

    marker(form, 26);
    co_await waitMoveFather("");

    marker(form, 27);
    co_await wait(1);

    marker(form, 28);
    fatherCross(getOneMiddle);
    co_await wait(0.3f);

    marker(form, 29);
    carCross("open");
    sePlay("car_lever");
    co_await wait(2);

    marker(form, 30);
    // The dog falls asleep here and stays: the weak form of _leg() gives it no orders.
    dogSleepHuse();
    first = true;
    cutting_weaker();
    stopAnimals();
}

// One pass is a leg out and a leg back, after which it starts a new routine of the same form. What
// lasts from pass to pass, such as the row being mowed, is kept in members.
Routine _13::_cutting(bool weaker) {
    co_await _leg(weaker, true);
    co_await _leg(weaker, false);
    if (weaker)
        cutting_weaker();
    else
        cutting();
}

// Gets the man onto the mower, drives across the field, then turns the mower for the way back.
// Both directions run the same steps a to t with the numbers of legOf(); weaker leaves out the
// dog's lines.
Routine _13::_leg(bool weaker, bool leftward) {
    const char* form = weaker ? "cutting_weaker" : "cutting";
    // The places are worked out at the start of the leg, so a change of addPosX takes effect with
    // the next one.
    const Leg l = legOf(leftward, addPosX);

    marker(form, "a", l.name);
    fatherMove(l.W, l.fW);
    co_await wait(1);

    if (!weaker) {
        marker(form, "b", l.name);
        co_await dogCross(up);
    }

    marker(form, "c", l.name);
    if (!weaker) dogCrossSet({sitIdle, sitSippo});
    co_await waitMoveFather("");

    marker(form, "d", l.name);
    co_await wait(1);

    marker(form, "e", l.name);
    getOn(risein);
    co_await wait(0.1f);

    marker(form, "f", l.name);
    fatherShown(false);
    co_await wait(2);

    marker(form, "g", l.name);
    // Lets the music begin with the first ride after the ride out; later legs find first cleared.
    if (leftward && first) {
        bgmDilay(5, bgm_am, false, 1, false);
        first = false;
    }
    if (!weaker) {
        // The dog stops short of the mower: at -930 against -950 on the left with addPosX 0, and
        // at -665 against -650 on the right.
        dogFollow(l.D, car);
        waitMoveDog(sitIdle, "");
    }
    fatherPosition(l.C, false);
    co_await moveCar(l.C, l.fC, "");  // the cutter lays down row groupNumber on the way

    marker(form, "h", l.name);
    carCross(carIdleFather);
    co_await wait(3);

    marker(form, "i", l.name);
    // Comes after the mower has stopped, because it takes the colliders from the row just mowed.
    // It is not awaited, so the 5 seconds of fading pass while he gets off and walks round the
    // mower.
    turnKusaSetup();
    co_await getOff(getoff);

    marker(form, "j", l.name);
    // He appears 13 units behind the mower's stopping place, -937 for -950 or -663 for -650, and
    // then walks past it to its front end at H.
    fatherPosition(l.G, false);
    fatherShown(true);
    if (l.fG == 1)
        right(father);
    else
        left(father);
    carCross(carIdle);
    if (!weaker) co_await dogCross(up);

    marker(form, "k", l.name);
    if (!weaker) dogCross(idleSippo);
    co_await moveFather(l.H, l.fG);

    marker(form, "l", l.name);
    co_await wait(1);

    marker(form, "m", l.name);
    sePlay("uma_setting_0");
    co_await fatherCross(umaSetting);

    marker(form, "n", l.name);
    co_await wait(1);

    marker(form, "o", l.name);
    if (l.fT == 1)
        right(father);
    else
        left(father);
    fatherCross(idle);
    co_await wait(1);

    marker(form, "p", l.name);
    // He walks while the mower turns in two halves, and the dog sets off between them. The walk is
    // joined in step r, so the leg does not end before he has arrived.
    fatherMove(l.T, l.fT);
    co_await cart().turnFirst();

    marker(form, "q", l.name);
    if (!weaker) {
        dogMove(l.Y, 0, false);
        if (!leftward) waitMoveDog(idleSippo, "");
    }
    // X and the next leg's W are 13 units apart, -920 and -933 on the left or -680 and -667 on the
    // right, so changing one place in legOf() calls for changing the other.
    co_await cart().turnSecond(l.fT, l.X);

    marker(form, "r", l.name);
    co_await waitMoveFather("");

    marker(form, "s", l.name);
    co_await wait(1);

    marker(form, "t", l.name);
    co_await fatherCross(getOneMiddle);
}

}  // namespace hours
