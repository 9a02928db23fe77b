/*
 * Plays an endless cycle of two drives with a turn after each, while hay flies beside it. turn
 * runs both directions through one routine, half, which takes its places and facing from a
 * TedderLeg. The cart's own movements go through cart(), which gets the registered drive when
 * first needed. run borrows the tedder and lays out the hay; reset has to follow it, to park the
 * tedder, give back its tag and effect and clear the field.
 */
#include "story/dream_cart.hpp"

#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/world.hpp"

namespace story {

namespace {
constexpr float kMusicAfter = 10;
// The eight states that checkLoaded looks for in the cart's controller.
const char* const kCartStates[] = {"idle", "idle_father", "idle_empty", "walk", "getoff", "risein", "turn_1",
                                   "turn_2"};
}  // namespace

void dream_3::fields(engine::Fields& f) {
    timeZoneDreamScript::fields(f);
    f.add("car", &dream_3::car)
        .add("carAni", &dream_3::carAni)
        .add("hosikusaPrefab", &dream_3::hosikusaPrefab)
        .add("kusa_fryPrefab", &dream_3::kusa_fryPrefab)
        .add("turnPosition", &dream_3::turnPosition);
}

const engine::MessageTable* dream_3::messages() const {
    static const engine::MessageTable table{{"run", &dream_3::run}, {"reset", &dream_3::reset}};
    return &table;
}

// Problems are logged, and the returned text stays empty in each case. Without an animation
// library the states are not checked.
std::string dream_3::checkLoaded(const std::vector<engine::GameObject*>&) const {
    // Said once at load; the dream still plays with what is there.
    const std::string where = gameObject().path();
    if (!hosikusaPrefab) engine::logError(where, ": hosikusaPrefab is not set; no hay lies on the field");
    const engine::AnimationLibrary* library = world().services().animations;
    if (const engine::SpriteAnimator* a = carAni.get(); a && library) {
        const engine::AnimationController* c = library->find(a->controller);
        std::string missing;
        // If the controller itself is not found, c is null and all eight states are listed as
        // missing.
        for (const char* s : kCartStates)
            if (!c || !c->state(s)) missing += std::string(missing.empty() ? "" : ", ") + s;
        if (!missing.empty())
            engine::logError(where, ": carAni's controller '", a->controller, "' lacks the states ", missing);
    } else if (!carAni) {
        engine::logError(where, ": carAni is not set");
    }
    // A throwaway object does the check, so the dream's own hay is not touched before parentStart
    // fills it.
    HayFly probe;
    probe.car = car;
    probe.turnPosition = turnPosition;
    probe.kusa_fryPrefab = kusa_fryPrefab;
    probe.check(*this);
    return {};
}

void dream_3::parentStart() {
    timeZoneDreamScript::parentStart();
    // The fields have to be filled before check runs, as its result is kept in usable.
    hay.car = car;
    hay.turnPosition = turnPosition;
    hay.kusa_fryPrefab = kusa_fryPrefab;
    hay.settings.addPosX = addPosX;
    hay.usable = hay.check(*this, true);  // said at load
}

// Asks for the drive on first use, so the maker can be set at any time before that. A null result
// is not final: the next call tries again, and logs again if there is still no maker.
DreamCart* dream_3::cart() {
    if (!drive) {
        drive = makeDreamCart(*this, car, carAni);
        if (!drive) engine::logError(gameObject().path(), ": no cart drive was registered; the cart stands");
    }
    return drive.get();
}

// Without a drive the caller gets an empty handle.
RoutineHandle dream_3::moveCar(float posX, int muki, const std::string& add) {
    DreamCart* c = cart();
    return c ? c->moveCar(posX, muki, add) : RoutineHandle{};
}

RoutineHandle dream_3::carCross(const std::string& name) {
    DreamCart* c = cart();
    return c ? c->carCross(name) : RoutineHandle{};
}

void dream_3::carPosition(float posX, bool room) {
    if (DreamCart* c = cart()) c->carPosition(posX, room);
}

void dream_3::takeEffect() {
    engine::GameObject* c = car.get();
    if (!c) return;
    // Saves the tag and the effect's state once only. A second run without a reset between would
    // otherwise save "Untagged" and the switched-off effect as the values to restore.
    if (!effectTaken) {
        auto* effect = c->getComponent<engine::HsvEffect>();
        effectWasOn = effect && effect->enabled();
        tagBefore = c->tag;
        effectTaken = true;
    }
    if (auto* effect = c->getComponent<engine::HsvEffect>()) effect->setEnabled(false);
    c->tag = "Untagged";  // out of the colour zones' layer while dreamt of
}

// After a run the saved values go back; if nothing was taken, the tag becomes "Back_World" and the
// effect is left alone. Clearing effectTaken lets the next run save anew.
void dream_3::giveEffectBack() {
    engine::GameObject* c = car.get();
    if (!c) return;
    // The hour's colour stays on the tedder after the night.
    c->tag = effectTaken ? tagBefore : "Back_World";
    if (auto* effect = c->getComponent<engine::HsvEffect>(); effect && effectTaken) effect->setEnabled(effectWasOn);
    effectTaken = false;
}

void dream_3::run() {
    mark(*this, "run 1");
    left(car);
    orderChange(car, 0);
    carPosition(-680, false);
    takeEffect();

    mark(*this, "run 2");
    fatherPosition(-680, false);
    left(father);
    dogPosition(-680, false);
    left(dog);

    mark(*this, "run 3");
    // A field left from an earlier run goes first, so there are not two on top of each other.
    if (engine::GameObject* old = hosikusa.get()) world().destroy(old);
    hosikusa = prefabCreate(hosikusaPrefab);

    mark(*this, "run 4");
    backgroundSet(false, false);
    proCameraStart(car);

    mark(*this, "run 5");
    dogTargetAttention(father);

    mark(*this, "run 6");
    kusaFlyingChecker();
    startRoutine(turn(), "turn");
    startRoutine(timeColorChecker(), "timeColorChecker");
    bgmDilay(kMusicAfter, bgm_pm, false, 1, false);
}

void dream_3::reset() {
    // Asks for the drive even if the dream has not used it yet, so the tedder ends up at its
    // parking place either way.
    if (DreamCart* c = cart()) c->park(kParkX);
    dogTargetAttentionStop();
    if (engine::GameObject* field = hosikusa.get()) world().destroy(field);
    hosikusa = nullptr;
    hay.clear(world());
    parentReset(false);
    hay.isFlyingCheck = false;
    giveEffectBack();
    // The dog is taken off any parent it was given during the dream.
    if (engine::GameObject* d = dog.get()) d->setParent(nullptr, true);
    fatherShown(true);  // the man is no picture of the cart's any more
}

// The halves are marked 1 to 20 and 21 to 40. Then the routine starts itself anew, which makes the
// cycle endless.
Routine dream_3::turn() {
    co_await half(tedderLeg(true), 1);
    co_await half(tedderLeg(false), 21);
    startRoutine(turn(), "turn");
}

// Steps first to first + 19 of a cycle: a drive to a field end, off, the horse set round, on again.
Routine dream_3::half(const TedderLeg& l, int first) {
    // The horse is set round to the opposite side: a leg driven facing 1 goes on facing -1.
    const int turnFacing = -l.facing;
    // Marks count on from first: step 3 of the second half is "turn 24".
    auto step = [&](int n) { mark(*this, "turn " + std::to_string(first + n)); };
    auto face = [&](int facing) {
        if (facing == 1)
            right(father);
        else
            left(father);
    };

    step(0);
    // On the cart the man is part of the cart's picture, so his own figure must be hidden or he
    // would be seen twice.
    if (l.leftward) {
        fatherShown(false);
        carCross("idle_father");
    }
    // The camera shift and the dog's chase run beside the drive; only moveCar is awaited, so step
    // 1 begins when the cart has arrived.
    cameraOffset(l.lead, 0, 5);
    dogKusaFollow(l.dogTo);
    waitMoveDog(sitIdle, "");
    fatherPosition(l.driveTo, false);
    co_await moveCar(l.driveTo, l.facing, "");

    step(1);
    carCross("idle_father");
    cameraOffset(0, 0, 3);
    co_await wait(3);

    step(2);
    co_await carCross("getoff");

    step(3);
    // The man's figure appears where he got off in the same step in which the cart changes to
    // idle, so he is neither missing nor doubled.
    fatherShown(true);
    fatherPosition(l.getOffAt, false);
    face(l.facing);
    carCross(idle);
    co_await dogCross(up);

    step(4);
    dogCross(idleSippo);
    co_await moveFather(l.horseAt, l.facing);

    step(5);
    co_await wait(1);

    step(6);
    sePlay("uma_setting_0");
    co_await fatherCross(umaSetting);

    step(7);
    co_await wait(1);

    step(8);
    face(turnFacing);
    fatherCross(idle);
    co_await wait(1);

    step(9);
    // He walks round while the cart turns; the walk is not awaited until step 11.
    moveFather(l.turnWalk, turnFacing);
    co_await carCross("turn_1");

    step(10);
    DreamCart* c = cart();
    // The handle is kept and awaited last, so the dog can set off while the second half of the
    // turn is playing.
    const RoutineHandle second = c ? c->turnSecond(turnFacing, l.turnAt) : RoutineHandle{};
    moveDog(l.dogTurnTo, 0, false);
    if (!l.leftward) waitMoveDog(idleSippo, "");  // only the right end's walk ends in a state
    co_await second;

    step(11);
    carCross(idle);
    co_await waitMoveFather("");

    step(12);
    co_await wait(1);

    step(13);
    co_await fatherCross(getOneMiddle);

    step(14);
    // Started here and awaited in step 16, so the dog gets up while he is walking back.
    moveFather(l.backTo, turnFacing);
    co_await wait(1);

    step(15);
    co_await dogCross(up);

    step(16);
    dogCrossSet({sitIdle, sitSippo});
    co_await waitMoveFather("");

    step(17);
    co_await wait(1);

    step(18);
    // The cart's picture gets a tenth of a second to start before step 19 hides the man, so there
    // is no moment without him.
    carCross("risein");
    co_await wait(0.1f);

    step(19);
    fatherShown(false);
    // The leftward leg gives the man two more seconds on the cart; the other goes straight on.
    if (l.leftward) co_await wait(2);
}

}  // namespace story
