/*
 * Plants a row point by point: at a point the man digs, sets down a plant and moves the working
 * position on, and at the row's end the horse and cart are turned and the next row runs the other
 * way. run goes through _ready first, while loop starts at the left end directly; after that a
 * point starts its successor as a new routine, either itself or through rowEnd and rowChange.
 * workPosition and naeRight carry the place and direction from one routine to the next, so they
 * must be set before startPoint is called.
 */
#include "hours/morning/hour_11.hpp"

#include "core/camera_target.hpp"
#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
constexpr float kFloor = -34;
constexpr float kTurnRight = 1560, kTurnLeft = 1060;  // where the man sets the horse round at a row end

void show(const Obj& o, bool active) {
    if (o) o->setActive(active);
}
}  // namespace

void _11::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("car", &_11::car)
        .add("carAni", &_11::carAni)
        .add("bouSet", &_11::bouSet)
        .add("tutiPrefab", &_11::tutiPrefab)
        .add("naePrefab", &_11::naePrefab)
        .add("naeGroup", &_11::naeGroup)
        .add("kiGroup", &_11::kiGroup)
        .add("kiBackGroup", &_11::kiBackGroup)
        .add("scop", &_11::scop)
        .add("tuti2Sprite", &_11::tuti2Sprite);
}

const engine::MessageTable* _11::messages() const {
    static const engine::MessageTable table{{"run", &_11::run}, {"loop", &_11::loop}, {"reset", &_11::reset}};
    return &table;
}

void _11::mark(const char* routine, int step) { stepMarker(gameObject(), routine, step); }

void _11::place(float carX, float manX, float dogX) {
    carCross(idle);
    carPosition(carX, false);
    if (car) {
        right(car);
        orderChange(car, 0);
    }
    fatherPosition(manX, false);
    right(father);
    dogPosition(dogX, false);
    right(dog);
    show(bouSet, false);
    show(naeGroup, true);
    show(kiGroup, true);
    show(kiBackGroup, true);
    backgroundSet(false, false);
    // The camera starts on the cart; step 6 of the first point hands it to the man.
    proCameraStart(car);
}

// Called as the last act of a routine, which keeps a single chain of points going; a second call
// would set two of them working at once.
void _11::startPoint(bool weaker) {
    if (weaker)
        startRoutine(naeue_weaker(), "naeue_weaker");
    else
        startRoutine(naeue(), "naeue");
}

void _11::run() {
    place(189, 209, 180);
    if (dogWeaker) {
        startRoutine(ready_weaker(), "ready_weaker");
    } else {
        dogTargetAttention(father);
        startRoutine(ready(), "ready");
    }
}

void _11::loop() {
    place(1160, 1140, 1130);
    workPosition = kRowLeft;
    if (!dogWeaker) dogTargetAttention(father);
    startPoint(dogWeaker);
}

// Entries that are already empty are passed over, and the lists are emptied so that the next row
// begins with none of the old objects.
void _11::clearRow() {
    for (auto& o : naeList)
        if (o) world().destroy(o.get());
    for (auto& o : tutiList)
        if (o) world().destroy(o.get());
    naeList.clear();
    tutiList.clear();
}

void _11::reset() {
    dogTargetAttentionStop();
    show(bouSet, true);
    cart().park(208);
    naeRight = true;
    clearRow();
    first = true;
    weakerCount = 0;
    parentReset(false);
    // The digging leaves it moved or still in the man's hold, so its place is set again here; its
    // depth is kept.
    if (scop) scop->setLocalPosition({-33, 12, scop->localPosition().z});
}

Routine _11::_ready(bool weaker) {
    const char* form = weaker ? "ready_weaker" : "ready";
    mark(form, 1);
    fatherCross(umaSetting);
    dogCross(weaker ? huseIdle : sitSippo);
    co_await wait(1);

    mark(form, 2);
    co_await sePlay("uma_setting_0");

    mark(form, 3);
    co_await sePlay("uma_setting_1");

    mark(form, 4);
    co_await moveFather(192, 0);

    mark(form, 5);
    sePlay("car_lever", 0.5f);
    co_await fatherCross(getOneMiddle);

    mark(form, 6);
    right(father);
    co_await wait(1);

    mark(form, 7);
    first = true;
    workPosition = kRowLeft;
    startPoint(weaker);
}

Routine _11::_naeue(bool weaker) {
    const char* form = weaker ? "naeue_weaker" : "naeue";
    // Copied because workPosition is moved on at the end, while the steps here go on measuring
    // from this point.
    const float w = workPosition;

    mark(form, 1);
    // Not awaited, so the man, the dog and the cart set off together; step 3 waits for him once
    // the cart has arrived.
    moveFather(w + rl(40), 0);
    if (!weaker) {
        co_await wait(1);
        mark(form, 2);
        moveDog(w + rl(30), 0, false);
        waitMoveDog(sitIdle, "");
        co_await moveCar(w + rl(60), 0);
        mark(form, 3);
        co_await waitMoveFather("");
        mark(form, 4);
        dogCross(sitSippo);
        co_await wait(1);
    } else {
        // The ill dog moves up at points 0, 5, 10 and so on of a row and sleeps through those
        // between. Its two half seconds match the single second of the other branch, so the man
        // keeps the same time.
        if (weakerCount % 5 == 0) {
            dogCross(huseIdle);
            co_await wait(0.5f);
            dogCross(sitSippo);
            co_await wait(0.5f);
            mark(form, 2);
            moveDog(w + rl(30), 0, false);
            waitMoveDog(sleepSet, "");
        } else {
            co_await wait(1);
            mark(form, 2);
        }
        co_await moveCar(w + rl(60), 0);
        mark(form, 3);
        co_await waitMoveFather("");
        mark(form, 4);
        co_await wait(1);
    }

    mark(form, 5);
    co_await moveFather((scop ? scop->position().x : w) + rl(12), 0);

    mark(form, 6);
    // Read once, since step 7 clears the flag. Only the first point starts the music, hands over
    // the camera and brings the scop into view.
    const bool firstPoint = first;
    if (firstPoint) {
        bgmPlay(bgm_am, false, 1, false);
        if (engine::GameObject* target = cameraTarget.get())
            if (auto* follow = target->getComponent<core::cameraTargetScript>()) follow->changeParent(father, false);
        cameraOffset(20, 0, 5);
        fatherCross(getOneMiddle);
    } else {
        fatherCross(getOne);
    }
    co_await wait(0.3f);

    mark(form, 7);
    if (firstPoint) {
        show(scop, true);
        first = false;
    }
    sePlay("uma_asi_4");
    fatherHave(scop, -11, -1);
    co_await wait(2);

    mark(form, 8);
    co_await moveFather(w, 1);

    mark(form, 9);
    co_await wait(1);

    mark(form, 10);
    Obj tuti;
    // Three digs of 4.9 seconds. The first creates the object 7 to the right of the man and 1
    // above him, the second changes its sprite if one is set, and the third leaves it as it is.
    for (int i = 0; i < 3; ++i) {
        sePlay(i == 1 ? "scop_dig_heavy_1" : "scop_dig_heavy_0", 0.45f);
        fatherCross(scopDig);
        co_await wait(1.9f);
        if (i == 0 && tutiPrefab && father) {
            tuti = prefabCreate(tutiPrefab);
            if (tuti) {
                const engine::Vec3 at = father->position();
                tuti->setPosition({at.x + 7, at.y + 1, tuti->position().z});
                tuti->setActive(true);
                tutiList.push_back(tuti);
            }
        } else if (i == 1 && tuti) {
            if (auto* sprite = tuti->getComponent<engine::SpriteRenderer>(); sprite && !tuti2Sprite.empty())
                sprite->setSprite(tuti2Sprite);
        }
        co_await wait(3);
    }

    mark(form, 11);
    co_await moveFather(w + rl(20), 0);

    mark(form, 12);
    co_await wait(1);

    mark(form, 13);
    fatherCross(getOne);
    co_await wait(0.4f);

    mark(form, 14);
    fatherNotHave();
    if (scop) moveBy(scop, 0, -3, 0);
    sePlay("uma_asi_" + std::to_string(randomNum(7)));
    co_await wait(1.5f);

    mark(form, 15);
    if (!weaker) dogCross(up);
    co_await moveFather(w + rl(35), 0);

    mark(form, 16);
    if (!weaker) dogCrossSet({sitIdle, sitSippo});
    fatherCross(getOneMiddle);
    co_await wait(0.55f);

    mark(form, 17);
    Obj nae = prefabCreate(naePrefab);
    if (nae) {
        nae->setActive(true);
        fatherHave(nae, -2, 0);
        // Remembered here so that clearRow can remove it when the row changes; the dug object was
        // stored the same way.
        naeList.push_back(nae);
    }
    sePlay("uma_asi_4");
    co_await wait(0.3f);

    mark(form, 18);
    fatherCross(idle + carry);
    co_await wait(1);

    mark(form, 19);
    // Without the dug object, w + 7 stands in for it: he dug at w, and it would lie 7 to his
    // right.
    co_await moveFather((tuti ? tuti->position().x : w + 7) + rl(4), 0, carry);

    mark(form, 20);
    co_await wait(1);

    mark(form, 21);
    sePlay("uma_asi_3", 0.6f);
    sePlay("umeru", 1.5f);
    fatherCross(squatPlant);
    co_await wait(1.3f);

    mark(form, 22);
    // Let go 1.3 seconds into the planting animation, then sunk by 1 at step 23 and by 1 again at
    // step 24.
    fatherNotHave();
    co_await wait(1);

    mark(form, 23);
    if (nae) moveBy(nae, 0, -1, 0);
    co_await wait(1);

    mark(form, 24);
    if (nae) moveBy(nae, 0, -1, 0);
    co_await wait(1);

    mark(form, 25);
    co_await fatherCross(squatStand);

    mark(form, 26);
    // Tested before moving on, so a point lying on the row's end is still planted, and the row is
    // over afterwards.
    if (naeRight && w < kRowRight) {
        workPosition = w + kStep;
    } else if (!naeRight && w > kRowLeft) {
        workPosition = w - kStep;
    } else {
        // Back to 0, so the ill dog moves up at the first point of the next row.
        if (weaker) weakerCount = 0;
        cameraOffset(0, 0, 2);
        co_await rowEnd(naeRight, weaker);
        // rowEnd has already started the next point through rowChange; going on from here would
        // start another.
        co_return;
    }
    if (weaker) ++weakerCount;
    startPoint(weaker);
}

// A row end: the man sets the horse round beyond the row's end, the cart turns
// in two halves onto the end's stand and the row starts again the other way.
Routine _11::rowEnd(bool atRight, bool weaker) {
    const std::string form = std::string(atRight ? "rowEndRight" : "rowEndLeft") + (weaker ? "_weaker" : "");
    const int ahead = atRight ? 1 : -1;  // the facing along the finished row
    const auto step = [&](int n) { stepMarker(gameObject(), form, n); };

    step(1);
    if (atRight)
        co_await moveFather(kTurnRight, 1);
    else
        moveFather(kTurnLeft, 0);
    co_await wait(1);

    step(2);
    if (atRight) sePlay("uma_setting_0");
    co_await fatherCross(umaSetting);

    step(3);
    co_await wait(atRight ? 2 : 1);

    step(4);
    if (atRight)
        left(father);
    else
        right(father);
    fatherCross(idle);
    co_await wait(1);

    step(5);
    // The man walks while the cart makes its first half turn, and step 7 waits for him. His goal
    // lies 8 from the cart's new stand on the side of the new direction: 1502 for 1510, 1118 for
    // 1110.
    moveFather(atRight ? 1502 : 1118, -ahead);
    co_await cart().turnFirst();

    step(6);
    if (!weaker) {
        moveDog(atRight ? 1500 : 1120, 0, false);
        if (atRight) waitMoveDog(idleSippo, "");
    }
    co_await cart().turnSecond(-ahead, atRight ? 1510 : 1110);

    step(7);
    co_await waitMoveFather("");
    co_await wait(1);

    step(8);
    co_await fatherCross(getOneMiddle);

    step(9);
    co_await rowChange(atRight ? kRowRight : kRowLeft, weaker);
}

// The new row begins at the end just reached. The direction is turned round before startPoint, or
// the next point would find the row finished again.
Routine _11::rowChange(float w, bool weaker) {
    mark(weaker ? "rowChange_weaker" : "rowChange", 1);
    workPosition = w;
    naeRight = !naeRight;
    clearRow();
    co_await wait(1);
    startPoint(weaker);
}

}  // namespace hours
