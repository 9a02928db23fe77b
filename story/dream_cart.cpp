#include "story/dream_cart.hpp"

#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/world.hpp"

namespace story {

namespace {
constexpr float kMusicAfter = 10;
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

std::string dream_3::checkLoaded(const std::vector<engine::GameObject*>&) const {
    // Said once at load; the dream still plays with what is there.
    const std::string where = gameObject().path();
    if (!hosikusaPrefab) engine::logError(where, ": hosikusaPrefab is not set; no hay lies on the field");
    const engine::AnimationLibrary* library = world().services().animations;
    if (const engine::SpriteAnimator* a = carAni.get(); a && library) {
        const engine::AnimationController* c = library->find(a->controller);
        std::string missing;
        for (const char* s : kCartStates)
            if (!c || !c->state(s)) missing += std::string(missing.empty() ? "" : ", ") + s;
        if (!missing.empty())
            engine::logError(where, ": carAni's controller '", a->controller, "' lacks the states ", missing);
    } else if (!carAni) {
        engine::logError(where, ": carAni is not set");
    }
    HayFly probe;
    probe.car = car;
    probe.turnPosition = turnPosition;
    probe.kusa_fryPrefab = kusa_fryPrefab;
    probe.check(*this);
    return {};
}

void dream_3::parentStart() {
    timeZoneDreamScript::parentStart();
    hay.car = car;
    hay.turnPosition = turnPosition;
    hay.kusa_fryPrefab = kusa_fryPrefab;
    hay.settings.addPosX = addPosX;
    hay.usable = hay.check(*this, true);  // said at load
}

DreamCart* dream_3::cart() {
    if (!drive) {
        drive = makeDreamCart(*this, car, carAni);
        if (!drive) engine::logError(gameObject().path(), ": no cart drive was registered; the cart stands");
    }
    return drive.get();
}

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

void dream_3::manShown(bool on) {
    if (engine::GameObject* m = father.get()) m->setLocalScale(on ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 1});
}

void dream_3::takeEffect() {
    engine::GameObject* c = car.get();
    if (!c) return;
    if (!effectTaken) {
        auto* effect = c->getComponent<engine::HsvEffect>();
        effectWasOn = effect && effect->enabled();
        tagBefore = c->tag;
        effectTaken = true;
    }
    if (auto* effect = c->getComponent<engine::HsvEffect>()) effect->setEnabled(false);
    c->tag = "Untagged";  // out of the colour zones' layer while dreamt of
}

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
    if (DreamCart* c = cart()) c->park(kParkX);
    dogTargetAttentionStop();
    if (engine::GameObject* field = hosikusa.get()) world().destroy(field);
    hosikusa = nullptr;
    hay.clear(world());
    parentReset(false);
    hay.isFlyingCheck = false;
    giveEffectBack();
    if (engine::GameObject* d = dog.get()) d->setParent(nullptr, true);
    manShown(true);  // the man is no picture of the cart's any more
}

Routine dream_3::turn() {
    const float L = addPosX;

    mark(*this, "turn 1");
    manShown(false);
    carCross("idle_father");
    cameraOffset(50, 0, 5);
    dogKusaFollow(L - 930);
    waitMoveDog(sitIdle, "");
    fatherPosition(L - 950, false);
    co_await moveCar(L - 950, -1, "");

    mark(*this, "turn 2");
    carCross("idle_father");
    cameraOffset(0, 0, 3);
    co_await wait(3);

    mark(*this, "turn 3");
    co_await carCross("getoff");

    mark(*this, "turn 4");
    manShown(true);
    fatherPosition(L - 937, false);
    left(father);
    carCross(idle);
    co_await dogCross(up);

    mark(*this, "turn 5");
    dogCross(idleSippo);
    co_await moveFather(L - 968, -1);

    mark(*this, "turn 6");
    co_await wait(1);

    mark(*this, "turn 7");
    sePlay("uma_setting_0");
    co_await fatherCross(umaSetting);

    mark(*this, "turn 8");
    co_await wait(1);

    mark(*this, "turn 9");
    right(father);
    fatherCross(idle);
    co_await wait(1);

    mark(*this, "turn 10");
    moveFather(L - 902, 1);
    co_await carCross("turn_1");

    mark(*this, "turn 11");
    DreamCart* c = cart();
    const RoutineHandle rightwards = c ? c->turnSecond(1, L - 920) : RoutineHandle{};
    moveDog(L - 915, 0, false);
    co_await rightwards;

    mark(*this, "turn 12");
    carCross(idle);
    co_await waitMoveFather("");

    mark(*this, "turn 13");
    co_await wait(1);

    mark(*this, "turn 14");
    co_await fatherCross(getOneMiddle);

    mark(*this, "turn 15");
    moveFather(L - 933, 1);
    co_await wait(1);

    mark(*this, "turn 16");
    co_await dogCross(up);

    mark(*this, "turn 17");
    dogCrossSet({sitIdle, sitSippo});
    co_await waitMoveFather("");

    mark(*this, "turn 18");
    co_await wait(1);

    mark(*this, "turn 19");
    carCross("risein");
    co_await wait(0.1f);

    mark(*this, "turn 20");
    manShown(false);
    co_await wait(2);

    mark(*this, "turn 21");
    cameraOffset(-50, 0, 5);
    dogKusaFollow(-665);
    waitMoveDog(sitIdle, "");
    fatherPosition(-650, false);
    co_await moveCar(-650, 1, "");

    mark(*this, "turn 22");
    cameraOffset(0, 0, 3);
    carCross("idle_father");
    co_await wait(3);

    mark(*this, "turn 23");
    co_await carCross("getoff");

    mark(*this, "turn 24");
    manShown(true);
    fatherPosition(-663, false);
    right(father);
    carCross(idle);
    co_await dogCross(up);

    mark(*this, "turn 25");
    dogCross(idleSippo);
    co_await moveFather(-632, 1);

    mark(*this, "turn 26");
    co_await wait(1);

    mark(*this, "turn 27");
    sePlay("uma_setting_0");
    co_await fatherCross(umaSetting);

    mark(*this, "turn 28");
    co_await wait(1);

    mark(*this, "turn 29");
    left(father);
    fatherCross(idle);
    co_await wait(1);

    mark(*this, "turn 30");
    moveFather(-698, -1);
    co_await carCross("turn_1");

    mark(*this, "turn 31");
    c = cart();
    const RoutineHandle leftwards = c ? c->turnSecond(-1, -680) : RoutineHandle{};
    moveDog(-690, 0, false);
    waitMoveDog(idleSippo, "");
    co_await leftwards;

    mark(*this, "turn 32");
    carCross(idle);
    co_await waitMoveFather("");

    mark(*this, "turn 33");
    co_await wait(1);

    mark(*this, "turn 34");
    co_await fatherCross(getOneMiddle);

    mark(*this, "turn 35");
    moveFather(-667, -1);
    co_await wait(1);

    mark(*this, "turn 36");
    co_await dogCross(up);

    mark(*this, "turn 37");
    dogCrossSet({sitIdle, sitSippo});
    co_await waitMoveFather("");

    mark(*this, "turn 38");
    co_await wait(1);

    mark(*this, "turn 39");
    carCross("risein");
    co_await wait(0.1f);

    mark(*this, "turn 40");
    manShown(false);
    startRoutine(turn(), "turn");
}

}  // namespace story
