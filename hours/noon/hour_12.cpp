/*
 * Plays the lunch hour as a chain of routines that hand over to one another at their end. run()
 * sets the stage and starts the box carrying, which leads to the cooking and then to a lunch
 * without end; after 2030 it starts the drinking instead, which leads to the robot's lunch. loop()
 * skips the preparation and seats man and dog at a laid table. dogWeaker picks a quieter form of
 * the same steps, and the dog's own lunch runs beside the man's. Props change hands by position
 * and drawing order, so reset() has to put back what an interrupted routine left half done.
 */
#include "hours/noon/hour_12.hpp"

#include "core/camera_target.hpp"
#include "core/main_script.hpp"
#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/random.hpp"
#include "story/machine_parts.hpp"

namespace hours {

namespace {
// A random integer from lo to hi, both included.
int between(int lo, int hi) { return engine::random().rangeInt(lo, hi + 1); }
// A random real from lo to hi, both included.
float seconds(float lo, float hi) { return lo + core::publicAction::random(hi - lo); }
}  // namespace

void _12::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("bottle", &_12::bottle)
        .add("dish", &_12::dish)
        .add("dishPasta", &_12::dishPasta)
        .add("dishPastaSauce", &_12::dishPastaSauce)
        .add("sauceKan", &_12::sauceKan)
        .add("sauceKan_open", &_12::sauceKan_open)
        .add("cop", &_12::cop)
        .add("copSprites", &_12::copSprites)
        .add("ladle", &_12::ladle)
        .add("yuge", &_12::yuge)
        .add("dogdish", &_12::dogdish)
        .add("dogfood_food", &_12::dogfood_food)
        .add("hisyaku", &_12::hisyaku)
        .add("kamado_open", &_12::kamado_open)
        .add("danboll", &_12::danboll)
        .add("danboll_put", &_12::danboll_put)
        .add("door_myhouse_open", &_12::door_myhouse_open)
        .add("door_room_open", &_12::door_room_open);
}

// The table is built once and shared by all objects of the class. carryEvent is not declared in
// this class, so that entry reaches the inherited handler.
const engine::MessageTable* _12::messages() const {
    static const engine::MessageTable table{
        {"run", &_12::run}, {"loop", &_12::loop}, {"reset", &_12::reset}, {"carryEvent", &_12::carryEvent}};
    return &table;
}

std::string _12::checkLoaded(const std::vector<engine::GameObject*>&) const {
    // Said at load; the scene still plays, the cup just keeps its picture.
    if (copSprites.size() < 2)
        engine::logError(gameObject().path(), ": copSprites holds ", copSprites.size(), " sprites, 2 expected");
    return {};
}

// The index is tested before the list is read, so a list with one sprite still serves
// copSprite(0), while copSprite(1) logs and leaves the cup as it is. A missing cup or renderer is
// passed over in silence.
void _12::copSprite(size_t index) {
    if (index >= copSprites.size()) {
        engine::logError(gameObject().path(), ": copSprites has no entry ", index, "; the cup keeps its picture");
        return;
    }
    if (engine::GameObject* o = cop.get())
        if (auto* r = o->getComponent<engine::SpriteRenderer>()) r->setSprite(copSprites[index]);
}

void _12::show(const Obj& o, bool on) {
    if (engine::GameObject* p = o.get()) p->setActive(on);
}

void _12::camera(float x, float y, float duration) {
    if (engine::GameObject* target = cameraTarget.get())
        if (auto* follow = target->getComponent<core::cameraTargetScript>()) follow->move(x, y, duration);
}

// The food is switched both ways, so a call with false also hides what an earlier run left in the
// bowl.
void _12::bowlUnderTheTable(bool withFood) {
    moveToAndOrder(dogdish, 344, 182, 7);
    show(dogfood_food, withFood);
}

// The parts are looked up by tag at each run. A failed search is logged once per object:
// machineMissingSaid is not cleared by reset(), so later runs stay quiet.
void _12::machinePartsSetup() {
    engine::GameObject* o = world().findWithTag("SleepMachineParts");
    auto* parts = o ? o->getComponent<story::sleepMachinePartsScript>() : nullptr;
    if (parts) {
        parts->setup();
    } else if (!machineMissingSaid) {
        machineMissingSaid = true;
        engine::logError(gameObject().path(), ": no object tagged \"SleepMachineParts\"; the desk shows no parts");
    }
}

// Keeps the cup's drawing order from before the first scene, since the routines change it to 2 and
// -2 and reset() needs the old value. Without a cup or renderer copOrder stays 0.
void _12::parentStart() {
    noonHour::parentStart();
    if (engine::GameObject* o = cop.get())
        if (auto* r = o->getComponent<engine::SpriteRenderer>()) copOrder = r->sortingOrder;
}

// The full hour from its beginning. The year is tested before the dog's health, so after 2030 the
// drinking starts whatever dogWeaker says, and the doors and boxes keep the state they had.
void _12::run() {
    fatherPosition(262, true);
    right(father);
    dogPosition(288, true);
    dogCross(sitSippo);
    machinePartsSetup();
    backgroundSet(true, false);
    proCameraStart(father);
    camera(0, -3, 0);
    if (over2030) {
        bowlUnderTheTable(false);
        waterDrink_2030();
        return;
    }
    show(door_myhouse_open, true);
    show(door_room_open, true);
    show(danboll_put, false);
    bowlUnderTheTable(true);
    show(danboll, true);
    if (dogWeaker) {
        danbollCarry_weaker();
    } else {
        dogTargetAttention(father);
        danbollCarry();
    }
}

// Enters the hour at the table: man and dog sit at once and the cup is full. The places must match
// the ends of the long way round, so the cup stands at 345 as after the cooking, or at 342 as
// after the robot's drinking, and the plate at 338.
void _12::loop() {
    fatherPosition(336, true);
    right(father);
    fatherCross(isuSit);
    dogPosition(332, true);
    dogCross(sitSippo);
    backgroundSet(true, false);
    proCameraStart(father);
    camera(13, -3, 0);
    copSprite(1);
    if (over2030) {
        moveToAndOrder(cop, 342, 193, -2);
        bowlUnderTheTable(false);
        dogLunch();
        lunch_2030();
        return;
    }
    moveToAndOrder(cop, 345, 193, -2);
    moveToAndOrder(dish, 338, 193, -1);
    bowlUnderTheTable(true);
    if (dogWeaker) {
        dogLunch_weaker();
        lunch_weaker();
    } else {
        dogTargetAttention(father);
        dogLunch();
        lunch();
    }
}

// Can come in the middle of a routine, so it repairs what that routine would have restored itself.
// isKnock would stay set by a look out of the window cut short, and the dog would stay scaled to
// nothing if stopped inside _dogInHisArms(). The window states are left alone.
void _12::reset() {
    dogTargetAttentionStop();
    dogTogetherStop();
    parentReset(false);
    isKnock = false;
    carryCleanUp();
    copSprite(0);
    orderChange(cop, copOrder);
    if (dog) dog->setLocalScale({1, 1, dog->localScale().z});
    orderChange(father, 1);
    orderChange(dog, 5);
}

// One body serves both dogs: weaker changes the name in the step markers and leaves out the lines
// of the waking dog. The man's part is the same up to the walk with the box, and the last step
// starts the matching form of the cooking.
Routine _12::_danbollCarry(bool weaker) {
    const std::string form = weaker ? "danbollCarry_weaker" : "danbollCarry";
    mark(form, 1);
    fatherCross(idle);
    if (weaker) {
        dogPosition(270, true);
        left(dog);
        dogCross(huseUnderSleep);  // it sleeps through the stoking and the water
    } else {
        dogCross(sitSippo);
    }
    co_await wait(5);

    mark(form, 2);
    // The walk is started, not awaited, so the dog can set off one second later while the man is
    // still under way. Awaiting the handle further down brings the two together again before the
    // next step.
    RoutineHandle walking = fatherMove(209, 1);
    co_await wait(1);
    if (!weaker) {
        dogMove(230, 0, false);
        dogWaitMove(idleSippo, "");
    }
    co_await walking;
    co_await wait(1);

    mark(form, 3);
    co_await fatherCross(squatIdle);
    co_await wait(1);
    if (!weaker) dogSitAndSippo();
    fatherCross(squatGet);
    co_await wait(0.85f);

    mark(form, 4);
    show(kamado_open, true);
    sePlay("kamado_open");
    co_await wait(seconds(2, 3));

    for (int log = 0; log < 3; ++log) {
        mark(form, 5);
        sePlay("maki_get_" + std::to_string(between(0, 2)), 0.5f);
        sePlay("maki_put_" + std::to_string(between(0, 2)), 1.65f);
        fatherCross(squatWork);
        // The first two logs take 2 to 3 seconds each, drawn anew; the last has a fixed 3 seconds
        // before he stands up.
        co_await wait(log < 2 ? seconds(2, 3) : 3.0f);
    }

    mark(form, 6);
    co_await fatherCross(squatStand);
    co_await wait(1);

    mark(form, 7);
    walking = fatherMove(245, 0);
    co_await wait(1);
    if (!weaker) dogCross(idleSippo);
    co_await walking;
    co_await wait(1);

    mark(form, 8);
    if (!weaker) dogSitAndSippo();
    fatherCross(getOneMiddle);
    co_await wait(0.55f);
    // The dipper's place is read before it goes into his hand, because the same spot is needed
    // after the five rounds. With no dipper the zero vector is a mere filler: the put-back tests
    // the object again before using it.
    const engine::Vec3 dipperHome = hisyaku ? hisyaku->position() : engine::Vec3{};
    orderChange(hisyaku, 2);
    fatherHave(hisyaku, -7, 0);
    sePlay("table_knock_0");
    co_await wait(1);

    // Five rounds between the water at 245 and the pot at 242. The index starts at 0, so dipper ==
    // 2 is the third round, in which the dog stands up instead of wagging where it is.
    for (int dipper = 0; dipper < 5; ++dipper) {
        mark(form, 9);
        sePlay(hisyaku_get, 0.7f);
        co_await fatherCross(hisyaku_get);
        co_await wait(1);

        walking = fatherMove(242, 0);
        if (!weaker) dogCross(dipper == 2 ? up : idleSippo);
        co_await walking;

        fatherMaskVisible(11, 6, 6, {});
        sePlay(hisyaku_in, 1.4f);
        fatherCross(hisyaku_in);
        co_await wait(1);

        if (!weaker) dogSitAndSippo();
        // Together with the second before it this gives the pouring 4.5 seconds; the split lets
        // the dog sit down again while the water still runs.
        co_await wait(3.5f);

        co_await fatherMove(245, 0);
    }

    mark(form, 10);
    fatherCross(getOneMiddle);
    co_await wait(0.55f);
    fatherNotHave();
    if (engine::GameObject* d = hisyaku.get()) d->setPosition(dipperHome);
    orderChange(hisyaku, -1);
    sePlay("table_put_lite");
    co_await wait(1);

    mark(form, 11);
    co_await fatherMove(221, 0);
    co_await wait(1);
    if (main) co_await main->letterBoxClose(1);

    mark(form, 12);
    // The move to the front door happens between letterBoxClose() and letterBoxOpen(), so the jump
    // of the man and the change of background are not seen. Without a main script the jump still
    // takes place, just without the curtain.
    if (father) father->setPosition({333, -25, 0});  // the front step
    backgroundSet(false, false);
    sePlay("door_open", 0.5f);
    co_await wait(1);
    if (main) co_await main->letterBoxOpen(1);
    co_await wait(1);

    mark(form, 13);
    kaidanSe(true);
    fatherCross("walk");
    right(father);
    camera(0, 0, 1);
    co_await moveTo(father, 336, -34, 1);

    mark(form, 14);
    fatherCross(idle);
    kaidanSe(false);
    co_await wait(1);
    co_await fatherMove(350, 0);
    co_await wait(1);

    mark(form, 15);
    sePlay("danboll_get", 0.5f);
    co_await getTwoUnder(danboll, 0, 4, 1000);
    co_await wait(1);

    mark(form, 16);
    co_await fatherMove(330, 1, carry);
    co_await wait(1);

    mark(form, 17);
    kaidanSe(true);
    fatherCross("walk" + back);
    // He climbs with his back to the viewer, so the box goes to -1, below the man's 1, and is
    // drawn behind him. Once he is inside and turned to the right it returns to 2, in front of
    // him.
    orderChange(danboll, -1);
    camera(0, -3, 1);
    co_await moveTo(father, 333, -25, 1);

    mark(form, 18);
    fatherCross(idle + back);
    kaidanSe(false);
    co_await wait(1);
    if (main) co_await main->letterBoxClose(1);

    mark(form, 19);
    right(father);
    fatherCross(idle + carry);
    orderChange(danboll, 2);
    fatherPosition(221, true);
    if (!weaker) dogCross(sitIdle);
    backgroundSet(true, false);
    if (!weaker) dogPosition(215, true);
    sePlay("door_close", 0.5f);
    co_await wait(1);
    if (main) co_await main->letterBoxOpen(1);
    co_await wait(1);

    mark(form, 20);
    // The weak dog stays where it is until the man has reached 483 and then walks to 322 by
    // itself. The other dog starts to follow 3 seconds into the walk, which is why that walk is
    // kept in a handle and awaited later.
    if (weaker) {
        co_await fatherMove(483, 0, carry);
        dogMove(322, 1, false);
        dogWaitMove(sitIdle, "");
        co_await wait(1);
    } else {
        walking = fatherMove(483, 0, carry);
        co_await wait(3);
        dogTogether();
        dogTargetAttention(father);
        co_await walking;
        co_await wait(1);
    }

    mark(form, 21);
    fatherCross(getTwo);
    co_await wait(0.6f);
    // He lets go before the box gets its place on the floor, 0.6 seconds into the gesture, when
    // the hands are down.
    fatherNotHave();
    if (engine::GameObject* box = danboll.get()) box->setPosition({487, 187, 0});
    sePlay("danboll_put");
    co_await wait(1);

    mark(form, 22);
    show(yuge, true);
    if (weaker) {
        pastaCooking_weaker();
    } else {
        pastaCooking();
    }
}

// Fetches the cup from the table, fills it with the dipper and brings it back. It marks eight
// steps counted from firstStep: the cooking passes 8 and uses 8 to 15, so it goes on at 16; the
// robot passes 2 and uses 2 to 9, so it goes on at 10. Adding or dropping a step here shifts the
// numbers of both callers.
Routine _12::_fillTheCup(CupRound r) {
    int step = r.firstStep;
    mark(r.form, step++);
    co_await fatherMove(334, 0);
    co_await wait(1);
    // The three knocks are numbered from r.knock. With 0 the cup is first taken with
    // table_knock_2, the dipper with table_knock_0 and the full cup with table_knock_1; with 1
    // they are 3, 1 and 2.
    sePlay("table_knock_" + std::to_string(r.knock + 2), 0.5f);
    co_await getMiddle(cop, -1, 0, 2);
    co_await wait(1);

    mark(r.form, step++);
    co_await fatherMove(285, 0);
    co_await wait(1);
    sePlay("table_put_lite", 0.5f);
    co_await putOneMiddle(cop, 276, 195, 0);
    co_await wait(1);

    mark(r.form, step++);
    co_await fatherMove(265, 0);
    co_await wait(1);
    sePlay("table_knock_" + std::to_string(r.knock), 0.5f);
    co_await getMiddle(hisyaku, -4, -1, 2);
    co_await wait(1);

    mark(r.form, step++);
    sePlay("water_get", 0.7f);
    co_await fatherCross(hisyaku_get);
    fatherCross(idle);
    right(father);
    co_await wait(1);

    mark(r.form, step++);
    sePlay("cop_water_in", 1.4f);
    fatherMaskScale(10, 10);
    fatherMaskVisible(9, 6, 6, {});
    fatherCross(hisyaku_in);
    co_await wait(1.8f);
    // The picture changes 1.8 seconds into the pouring, and the remaining 2.7 seconds let the
    // gesture run out before he turns away with the dipper.
    copSprite(1);
    co_await wait(2.7f);

    mark(r.form, step++);
    fatherCross(idle);
    left(father);
    co_await wait(1);
    sePlay("table_put_lite", 0.5f);
    co_await putOneMiddle(hisyaku, 250, 195, -1);
    co_await wait(1);

    mark(r.form, step++);
    co_await fatherMove(267, 0);
    sePlay("table_knock_" + std::to_string(r.knock + 1), 0.5f);
    co_await getMiddle(cop, -1, 0, 2);
    co_await wait(1);

    mark(r.form, step++);
    co_await fatherMove(r.tableX, 0);
    co_await wait(1);
    sePlay(r.putSound, 0.5f);
    co_await putOneMiddle(cop, r.cupX, 193, -2);
    co_await wait(1);
}

// Cooks, serves and ends by starting the lunch. The weak form begins with a pause beside the dog
// until it sleeps, and swaps the game in the middle for quiet stroking; the cooking steps are
// shared.
Routine _12::_pastaCooking(bool weaker) {
    const std::string form = weaker ? "pastaCooking_weaker" : "pastaCooking";
    mark(form, 1);
    sePlay("nabe_gutu_0", 0, -1, true);  // the pot boils, fading in
    if (weaker) {
        co_await fatherMove(336, 0);  // beside the dog
        co_await fatherCross(squatIdle);
        dogCross(idleSippo);
        co_await wait(5);
        dogSleep();
        co_await wait(7);
        co_await fatherCross(squatStand);
        co_await wait(1);
    }
    co_await fatherMove(300, 0);
    co_await wait(1);

    mark(form, 2);
    co_await fatherCross(squatIdle);
    co_await wait(1);
    fatherCross(squatGetUnder);
    co_await wait(0.5f);
    orderChange(bottle, 2);
    fatherHave(bottle, 0, 0);
    sePlay("table_knock_2");
    co_await wait(1);

    mark(form, 3);
    co_await fatherCross(squatStand);
    co_await wait(1);
    co_await fatherMove(238, 0);
    co_await wait(1);

    mark(form, 4);
    sePlay(pastaIn, 0.45f);
    co_await fatherCross(pastaIn);

    mark(form, 5);
    // The first pot sound gives way to the second as soon as the pasta is in, and the second is
    // stopped after the serving, in step 24.
    seStop("nabe_gutu_0", 1);
    sePlay("nabe_gutu_1", 0, 1, true);
    co_await wait(1);

    mark(form, 6);
    co_await fatherMove(286, 0);
    co_await wait(1);
    co_await fatherCross(squatIdle);
    fatherCross(squatGetUnder);
    co_await wait(0.5f);
    fatherNotHave();
    moveToAndOrder(bottle, 292, 183, -1);
    sePlay("table_put_lite");
    co_await wait(1);

    mark(form, 7);
    co_await fatherCross(squatStand);
    co_await wait(1);

    const CupRound round{form, 8, 0, "table_put_heavy_1", 339, 345};
    co_await _fillTheCup(round);

    if (weaker) {
        mark(form, 16);
        co_await fatherMove(329, -1);
        co_await wait(1);
        co_await fatherCross(squatIdle);
        co_await wait(4);
        // The man stays down for a full minute here: 10 seconds with the dog as it lies, 10 with
        // it awake, 40 with it asleep again. The waits set the length, since the gesture itself is
        // not awaited.
        mark(form, 17);
        fatherCross(squatDognade);  // stroking the lying dog
        co_await wait(10);
        dogCross(huseUnderIdle);
        co_await wait(10);
        dogCross(huseUnderSleep);
        co_await wait(40);
        mark(form, 18);
        co_await fatherCross(squatStand);
        co_await wait(1);
    } else {
        mark(form, 16);
        RoutineHandle walking = fatherMove(331, -1);
        co_await wait(1);
        // Following has to end before the dog gets a goal of its own at 322, and its attention to
        // the man ends once he has arrived. Both are switched on again after the game.
        dogTogetherStop();
        dogMove(322, 1, false);
        co_await walking;
        co_await wait(1);
        dogTargetAttentionStop();
        co_await wait(1);

        // Playing with the dog: the man's picture draws the dog, which hides by its scale meanwhile.
        mark(form, 17);
        co_await fatherCross(squatIdle);
        // The three pictures last 10, 20 and 40 seconds. Between them the real dog is visible and
        // plays the change of posture, from sitting to lying to lying on its back, so that it
        // matches the picture that follows.
        co_await _dogInHisArms(squatDogMix0, 10);
        co_await dogCross(sitIdle);
        co_await _dogInHisArms(squatDogSit, 20);
        co_await dogCross(huse);
        co_await dogCross(huseUnder);
        co_await dogCross(huseOver);
        co_await _dogInHisArms(squatDogFlat, 40);
        co_await dogCross(huseOverReturn);
        dogCross(huseSippo);
        co_await wait(1);

        mark(form, 18);
        co_await fatherCross(squatStand);
        co_await wait(1);
        dogTogether();
        dogTargetAttention(father);
    }
    co_await fatherMove(286, 0);
    co_await wait(1);
    co_await fatherCross(squatIdle);
    co_await wait(1);
    fatherCross(squatGetUnder);
    co_await wait(0.5f);

    mark(form, 19);
    show(dish, true);
    orderChange(dish, 2);
    fatherHave(dish, -2, 0);
    sePlay("dish_get");
    co_await wait(1);
    co_await fatherCross(squatStand);
    co_await wait(1);

    mark(form, 20);
    fatherCross(idle + back);
    orderChange(dish, -2);
    co_await wait(1);
    // The plate leaves his hand while he reaches for the ladle and is given back in step 21. The
    // ladle on the hook stays hidden through the serving and returns in step 23.
    fatherNotHave();
    fatherCross(backGetMiddle);
    co_await wait(0.5f);
    show(ladle, false);
    sePlay("hook_0");
    co_await wait(1);

    mark(form, 21);
    fatherHave(dish, -2, 0);
    co_await fatherMove(223, 1, back);
    co_await wait(1);

    show(door_room_open, false);
    for (int serving = 0; serving < 5; ++serving) {
        mark(form, 22);
        // The pasta appears on the plate at the start of the fifth and last serving; the four
        // before it show the gesture with an empty plate.
        if (serving == 4) show(dishPasta, true);
        sePlay(pastaGet, 0.4f);
        co_await fatherCross(pastaGet);
    }

    mark(form, 23);
    co_await fatherMove(269, 1, back);
    co_await wait(1);
    fatherNotHave();
    fatherCross(backGetMiddle);
    co_await wait(0.5f);
    show(ladle, true);
    sePlay("hook_1");
    co_await wait(1);

    mark(form, 24);
    fatherHave(dish, -2, 0);
    // Plate and pasta change their order together, up to 2 while he carries them facing the viewer
    // and down to -1 on the table, so neither slips behind the other's layer.
    orderChange(dish, 2);
    orderChange(dishPasta, 2);
    seStop("nabe_gutu_1", 10);
    co_await fatherMove(332, 0);
    co_await wait(1);

    mark(form, 25);
    sePlay("table_put_heavy_0", 0.5f);
    co_await putOneMiddle(dish, 338, 193, -1);
    orderChange(dishPasta, -1);
    co_await wait(1);

    mark(form, 26);
    co_await fatherMove(281, 0);
    co_await wait(1);
    co_await fatherCross(squatIdle);
    co_await wait(1);
    fatherCross(squatGetUnder);
    co_await wait(0.5f);
    orderChange(sauceKan, 2);
    fatherHave(sauceKan, 0, 0);
    sePlay("table_knock_2");
    co_await wait(1);

    mark(form, 27);
    co_await fatherCross(squatStand);
    co_await wait(1);
    co_await fatherMove(333, 0);
    co_await wait(1);

    mark(form, 28);
    sePlay("kan_open", 0.2f);
    sePlay("kan_food", 2.55f);
    co_await fatherCross(pastaSauce);
    show(dishPastaSauce, true);
    co_await wait(1);

    mark(form, 29);
    // The following ends here so that dogLunch() can send the dog to its own place in step 32. The
    // weak dog was not following.
    if (!weaker) dogTogetherStop();
    show(sauceKan_open, true);
    co_await fatherMove(350, 1);
    sePlay("table_put_lite", 0.5f);
    co_await putOneMiddle(sauceKan, 357, 193, -1);
    co_await wait(1);

    mark(form, 30);
    fatherCross(getOneUp);
    co_await wait(0.5f);
    sePlay("radio_on");
    co_await wait(2.2f);
    bgmPlay(bgm_radio, true, 0.2f, false);
    co_await wait(1);

    mark(form, 31);
    co_await fatherMove(336, 1);
    co_await wait(1);

    mark(form, 32);
    if (!weaker) dogLunch();  // the weak dog sleeps on
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(isuSit);

    mark(form, 33);
    camera(13, -3, 5);
    co_await wait(2);
    if (weaker) {
        lunch_weaker();
    } else {
        lunch();
    }
}

// The duration, not the end of the animation, decides when the dog comes back. It is scaled to
// nothing instead of being switched off, so its object stays active. The closing squatGet is
// started without waiting and shows the man without the dog.
Routine _12::_dogInHisArms(std::string state, float duration) {
    if (dog) dog->setLocalScale({0, 0, 1});
    fatherCross(state);
    co_await wait(duration);
    if (dog) dog->setLocalScale({1, 1, 1});
    fatherCross(squatGet);
}

// A long look out of the window, knocking on the table.
Routine _12::_lookOutOfTheWindow() {
    co_await fatherCross(window);
    fatherCross(windowIdle);
    startRoutine(tableKnock(), "tableKnock");
    co_await wait(seconds(30, 60));
    isKnock = false;
    co_await fatherCross(windowReturn);
}

// Waits for the whole gesture and leaves the cup object alone, because _lunch() has hidden it for
// good; the robot's lunch hides and shows the cup around each sip instead.
Routine _12::_drink() {
    sePlay("cop_get", 0.7f);
    sePlay("table_put_lite", 3.2f);
    co_await fatherCross(water);
}

// Runs until it is stopped from outside. Both forms play alike and differ in the marker's name. A
// series is 2 or 3 bites and a drink, and after some series he looks out of the window and the
// count starts again.
Routine _12::_lunch(const char* form) {
    mark(form, 1);
    show(dish, false);
    show(cop, false);

    mark(form, 2);
    co_await _drink();

    int series = 0;
    while (true) {
        mark(form, 4);
        co_await wait(2);

        // Each bound is drawn again at every test: 2 or 3 bites, 2 to 5 series.
        for (int bite = 0; bite < between(2, 3); ++bite) {
            mark(form, 5);
            sePlay("pasta_eat", 0.5f);
            co_await fatherCross(pasta);
            fatherCross(eat);
            co_await wait(seconds(10, 15));
        }

        mark(form, 6);
        co_await _drink();
        co_await wait(seconds(1, 3));
        ++series;

        // The fresh draw favours the middle. One series is too few for any draw; after two he
        // stops when the draw is 2, a quarter of the time; after three, half; after four, three
        // quarters; after five he stops for certain.
        if (series < between(2, 5)) continue;

        mark(form, 8);
        co_await _lookOutOfTheWindow();
        series = 0;
    }
}

// Settles the dog in stages: 10 seconds sitting, 20 lying, then a restless doze. Both dogs do the
// same here, and form serves the markers.
Routine _12::_dogLunch(const char* form) {
    mark(form, 1);
    co_await dogMove(332, 0, false);

    mark(form, 2);
    dogCrossSet({sitIdle, sitSippo});
    co_await wait(10);

    mark(form, 3);
    dogCrossSet({huse, huseSippo});
    co_await wait(20);

    mark(form, 4);
    dogCross(huseUnder);
    // Waking and dozing under the table until the time is spent, then asleep.
    float budget = 45;
    // Each round takes a waking of 5 to 10 seconds and a doze of up to 1 second from the 45. With
    // 8 and 0.5 the rest after five rounds is 2.5, and the sixth brings it to -6 and ends the
    // loop. The budget is tested after the doze, so the last round may overshoot.
    float waking = seconds(5, 10);
    co_await wait(waking);
    while (true) {
        mark(form, 5);
        dogCross(huseUnderSleep);
        const float doze = seconds(0.1f, 1);
        co_await wait(doze);

        mark(form, 6);
        dogCross(huseUnderIdle);
        budget -= waking + doze;
        if (budget <= 0) break;
        waking = seconds(5, 10);
        co_await wait(waking);
    }
    dogCross(huseUnderSleep);
}

Routine _12::_waterDrink_2030() {
    const std::string form = "waterDrink_2030";
    mark(form, 1);
    dogTargetAttention(father);
    dogTogether();
    co_await wait(1);

    const CupRound round{form, 2, 1, "table_put_lite", 336, 342};
    co_await _fillTheCup(round);

    mark(form, 10);
    dogTogetherStop();
    co_await wait(1);

    mark(form, 11);
    dogLunch();
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(isuSit);

    mark(form, 12);
    camera(13, -3, 5);
    co_await wait(2);
    lunch_2030();
}

Routine _12::_lunch_2030() {
    const std::string form = "lunch_2030";
    mark(form, 1);
    // Must come before the first look out of the window: _lookOutOfTheWindow() reads these names
    // when it runs, and so plays the robot's states without knowing of the robot.
    window = isuWindow;  // for the rest of the object's life
    windowIdle = isuWindowIdle;
    windowReturn = isuWindowReturn;

    while (true) {
        for (int sip = 0; sip < between(2, 5); ++sip) {
            mark(form, 3);
            show(cop, false);
            sePlay("hera_mix_5", 1.4f);
            sePlay("table_put_lite", 3.2f);
            co_await fatherCross(water);
            show(cop, true);
            co_await wait(seconds(1, 3));
        }

        mark(form, 4);
        co_await _lookOutOfTheWindow();
    }
}

}  // namespace hours
