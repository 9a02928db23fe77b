/*
 * Plays the evening in the house as a chain of routines, each starting the next. _ready feeds the
 * stove, fills the pot and fetches the vegetables, _cooking cuts them into the pot, and _bookRead
 * takes turns between reading and stirring. run enters at the beginning and loop at the reading,
 * while over2030 leads straight to the reading from either. The weaker flag selects the dog's part
 * and the next routine. Props are shown, hidden, held and reordered in place, so a step relies on
 * the state in which earlier steps left them.
 */
#include "hours/evening/hour_18.hpp"

#include <string>

#include "core/main_script.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
// kFloor is a height, the rest are x positions. House and yard share one range of numbers: 330 is
// a spot outside as kBackIn and a spot in the room as kLoopDog. Which is meant depends on the bool
// given to fatherPosition and dogPosition, true for inside, and on the background shown.
constexpr float kFloor = 182;
constexpr float kStart = 262, kDogStart = 288, kStove = 209, kDogStove = 230, kBarrel = 245, kPot = 242;
constexpr float kBasket = 284, kDoor = 221, kGardenIn = 531, kGardenBed = 511, kDogGarden = 520, kBackIn = 330;
constexpr float kDogHome = 340, kDogWork = 278, kWashBarrel = 265, kWashTub = 274, kStir = 237;
constexpr float kRadio = 351, kChair = 364, kDogTable = 346, kDish = 321;
constexpr float kRobot = 320, kRobotDog = 310, kLoopDog = 330, kLoopWeakDog = 320;

float between(float low, float high) { return engine::random().rangeFloat(low, high); }
}  // namespace

void _18::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("hisyaku", &_18::hisyaku)
        .add("houtyou", &_18::houtyou)
        .add("book", &_18::book)
        .add("kamado_open", &_18::kamado_open)
        .add("reizouko_open", &_18::reizouko_open)
        .add("kyabetu_body", &_18::kyabetu_body)
        .add("manaita_put", &_18::manaita_put)
        .add("manaita_use", &_18::manaita_use)
        .add("manaita_kyabetu", &_18::manaita_kyabetu)
        .add("manaita_potato_carrot", &_18::manaita_potato_carrot)
        .add("kago", &_18::kago)
        .add("kago_poteto_carrot", &_18::kago_poteto_carrot)
        .add("yuge", &_18::yuge)
        .add("door_myhouse_open", &_18::door_myhouse_open)
        .add("dogdish", &_18::dogdish)
        .add("dogfood_food", &_18::dogfood_food);
}

const engine::MessageTable* _18::messages() const {
    static const engine::MessageTable table{{"run", &_18::run}, {"loop", &_18::loop}, {"reset", &_18::reset}};
    return &table;
}

void _18::mark(const char* form, int step) { stepMarker(gameObject(), form, step); }

namespace {
void show(const Obj& o, bool on) {
    if (engine::GameObject* g = o.get()) g->setActive(on);
}
engine::Vec3 placeOf(const Obj& o) { return o ? o->position() : engine::Vec3{}; }
}  // namespace

// Only the dish is moved here; the food is just shown or hidden. With food, its order of -2 comes
// one below the dish's -1.
void _18::placeDish(bool withFood) {
    moveTo(dogdish, kDish, kFloor, 0);
    show(dogfood_food, withFood);
    orderChange(dogdish, -1);
    if (withFood) orderChange(dogfood_food, -2);
}

void _18::run() {
    fatherPosition(kStart, true);
    right(father);
    dogPosition(kDogStart, true);
    dogCross(sitSippo);
    backgroundSet(true, false);
    show(book, true);
    proCameraStart(father);
    cameraOffset(0, -3, 0);
    // This form overrides the places set above and returns before the house door and the filled
    // dish are set up, since it goes directly to the book without garden or cooking.
    if (over2030) {
        placeDish(false);
        fatherPosition(kRobot, true);
        dogPosition(kRobotDog, true);
        right(dog);
        startRoutine(bookRead_2030(), "bookRead_2030");
        return;
    }
    // Shown open from the start although he stands before it only in step 27 of _ready; step 31
    // hides it when he closes the door behind him.
    show(door_myhouse_open, true);
    timeZoneHsvChange(door_myhouse_open);
    placeDish(true);
    if (dogWeaker) {
        startRoutine(ready_weaker(), "ready_weaker");
    } else {
        dogTargetAttention(father);
        startRoutine(ready(), "ready");
    }
}

void _18::loop() {
    fatherPosition(kRadio, true);
    right(father);
    backgroundSet(true, false);
    show(book, true);
    proCameraStart(father);
    cameraOffset(0, -3, 0);
    moveTo(dogdish, kDish, kFloor, 0);
    if (over2030) {
        placeDish(false);
        fatherPosition(kRobot, true);
        dogPosition(kRobotDog, true);
        right(dog);
        startRoutine(bookRead_2030(), "bookRead_2030");
        return;
    }
    placeDish(true);
    // The reading follows the cooking, so the steam that _ready switches on in step 49 has to be
    // switched on here.
    show(yuge, true);
    if (dogWeaker) {
        dogPosition(kLoopWeakDog, true);
        right(dog);
        dogCross(huseUnderSleep);
        startRoutine(bookReadAndNabe_weaker(), "bookReadAndNabe_weaker");
    } else {
        dogPosition(kLoopDog, true);
        right(dog);
        dogCross(sitSippo);
        dogTargetAttention(father);
        startRoutine(bookReadAndNabe(), "bookReadAndNabe");
    }
}

void _18::reset() {
    dogTargetAttentionStop();
    backgroundSet(false, false);
    parentReset(false);
    // The basket goes under the man's picture at the worktop; the lists give back only its place.
    if (engine::GameObject* k = kago.get())
        if (auto* s = k->getComponent<engine::SpriteRenderer>()) s->color.a = 1;
}

// The clip is started but not awaited: the routine returns after 0.55, so that the caller's next
// line can change the prop during the reach. Awaiting fatherCross here would delay the change
// until the clip is over.
Routine _18::backReach() {
    fatherCross(backGetMiddle);
    co_await wait(0.55f);
}

Routine _18::frontReach() {
    fatherCross(getOneMiddle);
    co_await wait(0.55f);
}

// Both forms share the steps up to 52, and dogActs guards the dog's part in them. The weak dog is
// sent to the stove in step 3 to sleep and gets no further order in this routine; _cooking makes
// it stand up again.
Routine _18::_ready(bool weaker) {
    const char* form = weaker ? "ready_weaker" : "ready";
    const bool dogActs = !weaker;

    mark(form, 1);
    co_await wait(5);

    mark(form, 2);
    fatherMove(kStove, 1);
    co_await wait(1);

    mark(form, 3);
    dogMove(kDogStove, 0, false);
    if (weaker)
        dogWaitMove(sleepSet, "");
    else
        dogWaitMove(idleSippo, "");
    co_await fatherWaitMove("");

    mark(form, 4);
    co_await wait(1);

    mark(form, 5);
    co_await fatherCross(squatIdle);

    mark(form, 6);
    co_await wait(1);

    mark(form, 7);
    if (dogActs) dogSitAndSippo();
    fatherCross(squatGet);
    sePlay("kamado_open", 0.5f);
    co_await wait(0.85f);

    mark(form, 8);
    show(kamado_open, true);
    co_await wait(between(2, 3));

    mark(form, 9);
    // The pause after the first two logs varies between 2 and 3; the third gets a fixed 3 before
    // he stands up.
    for (int log = 0; log < 3; ++log) {
        sePlay("maki_get_" + std::to_string(randomNum(3)), 0.5f);
        sePlay("maki_put_" + std::to_string(randomNum(3)), 1.65f);
        fatherCross(squatWork);
        co_await wait(log < 2 ? between(2, 3) : 3.0f);
    }

    mark(form, 10);
    co_await fatherCross(squatStand);

    mark(form, 11);
    co_await wait(1);

    mark(form, 12);
    fatherMove(kBarrel, 0);
    co_await wait(1);

    mark(form, 13);
    if (dogActs) dogCross(idleSippo);
    co_await fatherWaitMove("");

    mark(form, 14);
    co_await wait(1);

    mark(form, 15);
    if (dogActs) dogSitAndSippo();
    co_await frontReach();

    mark(form, 16);
    // Noted before he takes hisyaku in hand, because it moves with him afterwards; step 19 needs
    // this spot to put it back.
    const engine::Vec3 hisyakuPos = placeOf(hisyaku);
    orderChange(hisyaku, 2);
    fatherHave(hisyaku, -7, 0);
    sePlay("table_knock_3");
    co_await wait(1);

    mark(form, 17);
    // Five rounds from the barrel at 245 to the pot at 242. Each ends back at the barrel, where
    // step 19 puts hisyaku down. The strong dog plays "up" in the third round (i == 2) and
    // idleSippo in the other four.
    for (int i = 0; i < 5; ++i) {
        sePlay("hisyaku_get", 0.7f);
        co_await fatherCross(hisyaku_get);
        co_await wait(1);
        fatherMove(kPot, 0);
        if (dogActs) dogCross(i == 2 ? std::string("up") : idleSippo);
        co_await fatherWaitMove("");
        sePlay("hisyaku_in", 1.4f);
        fatherMaskVisible(11, 6, 6, {});
        fatherCross(hisyaku_in);
        co_await wait(1);
        if (dogActs) dogSitAndSippo();
        co_await wait(2.5f);
        co_await fatherMove(kBarrel, 0);
    }

    mark(form, 18);
    co_await frontReach();

    mark(form, 19);
    fatherNotHave();
    moveTo(hisyaku, hisyakuPos.x, hisyakuPos.y, 0);
    orderChange(hisyaku, -1);
    sePlay("table_put_lite");
    co_await wait(1);

    mark(form, 20);
    co_await fatherMove(kBasket, 0);

    mark(form, 21);
    co_await wait(1);

    mark(form, 22);
    sePlay("kago_get", 0.5f);
    orderChange(kago, 2);
    co_await fatherGetMiddle(kago, -5, 0);

    mark(form, 23);
    co_await wait(1);

    mark(form, 24);
    co_await fatherMove(kDoor, 0);

    mark(form, 25);
    co_await wait(1);

    mark(form, 26);
    if (main) co_await main->letterBoxClose(1);

    // Outside the house door, on the top step.
    mark(form, 27);
    // moveTo is used because the top step has a height of its own. From here step 32 takes him 3
    // across and 9 down, from -25 to -34, and step 44 brings him back up to this same point.
    moveTo(father, 333, -25, 0);
    if (dogActs) {
        dogPosition(309, false);
        dogCross(sitIdle);
    }
    backgroundSet(false, false);
    sePlay("door_open", 0.5f);
    co_await wait(1);

    mark(form, 28);
    if (main) co_await main->letterBoxOpen(1);

    mark(form, 29);
    co_await wait(1);

    mark(form, 30);
    // He lets go of the basket for the reach to the door and holds it again from step 32. Coming
    // home the same pair stands in steps 46 and 49.
    fatherNotHave();
    fatherCross(getOneMiddle);
    co_await wait(0.65f);

    mark(form, 31);
    show(door_myhouse_open, false);
    sePlay("door_close");
    co_await wait(1);

    mark(form, 32);
    fatherCross(idle);
    fatherHave(kago, -5, 1);
    kaidanSe(true);
    fatherCross(std::string("walk"));
    right(father);
    cameraOffset(0, 0, 1);
    co_await moveTo(father, 336, -34, 1);

    mark(form, 33);
    fatherCross(idle);
    kaidanSe(false);
    co_await wait(1);

    mark(form, 34);
    fatherMove(kGardenIn, -1);
    if (dogActs) dogMove(kDogGarden, 0, false);
    co_await fatherWaitMove("");

    mark(form, 35);
    co_await wait(1);

    mark(form, 36);
    // Order -11 applies only while he is at the garden bed; step 40 gives him back 1 after he has
    // returned to kGardenIn.
    orderChange(father, -11);
    co_await fatherMove(kGardenBed, 0);

    mark(form, 37);
    if (dogActs) dogSitAndSippo();
    co_await wait(1);

    mark(form, 38);
    // Each number is passed to the next randomNoSame as the one not to repeat. The sound itself is
    // awaited, so a handful lasts as long as its sound and 0.3 more.
    int kagoNumber = 0;
    for (int handful = 0; handful < 7; ++handful) {
        kagoNumber = randomNoSame(kagoNumber, 3);
        co_await sePlay("kago_in_" + std::to_string(kagoNumber));
        co_await wait(0.3f);
    }

    mark(form, 39);
    show(kago_poteto_carrot, true);
    orderChange(kago_poteto_carrot, 3);
    co_await fatherMove(kGardenIn, -1, carry);

    mark(form, 40);
    orderChange(father, 1);
    co_await wait(1);

    mark(form, 41);
    // Not awaited, so that he has a lead of 3 before the strong dog follows; step 42 then waits
    // for his arrival.
    fatherMove(kBackIn, 1, carry);
    co_await wait(3);

    mark(form, 42);
    if (dogActs) dogMove(kDogHome, 0, false);
    co_await fatherWaitMove("");

    mark(form, 43);
    co_await wait(1);

    mark(form, 44);
    fatherCross(std::string("walk") + back);
    orderChange(kago, -1);
    orderChange(kago_poteto_carrot, -1);
    cameraOffset(0, -3, 1);
    kaidanSe(true);
    co_await moveTo(father, 333, -25, 1);

    mark(form, 45);
    kaidanSe(false);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, 46);
    fatherNotHave();
    fatherCross(backGetMiddle);
    co_await wait(0.65f);

    mark(form, 47);
    show(door_myhouse_open, true);
    sePlay("door_open");
    co_await wait(1);

    mark(form, 48);
    if (main) co_await main->letterBoxClose(1);

    // Back in the house; the pot already steams.
    mark(form, 49);
    fatherCross(idle + carry);
    // Taken up again before he is placed at the door, so the basket is in his hands by the time
    // the bars open.
    fatherHave(kago, -5, 1);
    orderChange(kago, 2);
    orderChange(kago_poteto_carrot, 2);
    fatherPosition(kDoor, true);
    if (dogActs) dogCross(sitIdle);
    backgroundSet(true, false);
    show(yuge, true);
    if (engine::GameObject* steam = yuge.get())
        if (auto* player = steam->getComponent<engine::SpriteAnimator>()) player->crossFade("Default", 0);
    // Only the strong form starts the sound of the pot, and step 25 of _cooking exchanges it under
    // the same test. The two conditions have to stay alike, or a sound would be stopped that was
    // not started.
    if (!weaker) sePlay("nabe_gutu_0", 0.5f, 1, true);
    if (dogActs) dogPosition(215, true);
    sePlay("door_close", 0.5f);
    co_await wait(1);

    mark(form, 50);
    if (main) co_await main->letterBoxOpen(1);

    mark(form, 51);
    co_await wait(1);

    mark(form, 52);
    // The weak form ends here. With the strong dog this routine runs on beside _cooking: that one
    // moves the man and gives the strong dog no orders, while steps 53 and 54 bring the dog to its
    // place.
    if (weaker) {
        startRoutine(cooking_weaker(), "cooking_weaker");
        co_return;
    }
    startRoutine(cooking(), "cooking");
    co_await wait(1);

    mark(form, 53);
    co_await dogMove(kDogWork, 0, false);

    mark(form, 54);
    dogSitAndSippo();
}

// f takes the values 0, 0.6, 1.2 and so on up to 4.8, which gives nine strokes and about 5.4 in
// time. houtyouNum is a member, so the last sound of one call is still known at the first stroke
// of the next.
Routine _18::cuts(const char* clip) {
    for (float f = 0; f <= 5; f += 0.6f) {
        houtyouNum = randomNoSame(houtyouNum, 5);
        sePlay(std::string(clip) + std::to_string(houtyouNum), 0.36f);
        co_await wait(0.6f);
    }
}

// Expects what _ready leaves behind: the basket in his hands, its filling shown, and hisyaku on
// its place by the barrel.
Routine _18::_cooking(bool weaker) {
    const char* form = weaker ? "cooking_weaker" : "cooking";

    mark(form, 1);
    co_await fatherMove(273, 0, carry);

    mark(form, 2);
    co_await wait(1);

    mark(form, 3);
    fatherCross(putMiddle);
    co_await wait(0.4f);

    mark(form, 4);
    fatherMaskScale(10, 2);
    fatherMaskVisible(1, 11, 0.9f, kago);
    co_await wait(0.9f);

    // The basket sinks under the man's picture of it.
    mark(form, 5);
    fatherNotHave();
    moveBy(kago, 0, -1, 0);
    orderChange(kago_poteto_carrot, -1);
    // kago is faded to alpha 0 and not switched off, so the object stays active. This lasts beyond
    // the routine, which is why reset sets the alpha back to 1.
    fadeSprite(kago, 1, 0, 0);
    fatherMaskScale(10, 10);
    sePlay("kago_in_2");
    // For the weak dog, standing up takes the place of the pause. It has been asleep by the stove
    // since _ready and has to be on its feet before the dogMove in step 6.
    if (weaker)
        co_await dogStand();
    else
        co_await wait(1);

    mark(form, 6);
    if (weaker) {
        dogMove(kDogWork, 0, false);
        dogWaitMove(sleepSet, "");
    }
    // Awaited one by one, because each wash takes hisyaku from its place and puts it back there;
    // two at once would both move the man.
    for (int i = 0; i < 3; ++i) co_await startRoutine(hisyaku_wash(), "hisyaku_wash");

    mark(form, 7);
    left(father);
    co_await wait(1);

    mark(form, 8);
    co_await backReach();

    mark(form, 9);
    sePlay("table_knock_1");
    // The board is two objects: manaita_put vanishes here, manaita_use appears in step 12, and
    // step 72 changes them back.
    show(manaita_put, false);
    co_await wait(1);

    mark(form, 10);
    co_await fatherMove(283, 0);

    mark(form, 11);
    co_await frontReach();

    mark(form, 12);
    show(manaita_use, true);
    sePlay("table_put_heavy_1");
    co_await wait(1);

    mark(form, 13);
    co_await fatherMove(290, 0);

    mark(form, 14);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, 15);
    left(father);
    co_await backReach();

    mark(form, 16);
    show(houtyou, false);
    sePlay("houtyou_get");
    co_await wait(1);
    houtyouNum = 0;

    mark(form, 17);
    // Eight rounds of nine strokes, 72 in all. The basket's filling disappears in the seventh
    // round (i == 6) as he reaches behind him, and the cut pile appears on the board after the
    // strokes of the fourth (i == 3).
    for (int i = 0; i < 8; ++i) {
        left(father);
        co_await fatherCross(backGetMiddle);
        if (i == 6) show(kago_poteto_carrot, false);
        right(father);
        co_await wait(1);
        fatherCross(backHoutyou);
        co_await startRoutine(cuts("houtyou_cut_potato_"), "cuts");
        if (i == 3) show(manaita_potato_carrot, true);
        fatherCross(idle + back);
        co_await wait(1);
    }

    mark(form, 18);
    left(father);
    co_await backReach();

    mark(form, 19);
    show(houtyou, true);
    sePlay("houtyou_put");
    co_await wait(1);

    mark(form, 20);
    right(father);
    co_await backReach();

    mark(form, 21);
    // Noted before he lifts the board. Step 28 puts it back on this spot, while step 67 keeps only
    // the height and sets it down at x 272.
    const engine::Vec3 manaitaPos = placeOf(manaita_use);
    fatherHave(manaita_use, -5, 1);
    sePlay("table_knock_3", 0.5f);
    co_await wait(1);

    mark(form, 22);
    // boardIntoPot marks steps 23 and 24 itself, so the count here goes on at 25. In the same way
    // the call in step 61 covers 62 and 63.
    co_await startRoutine(boardIntoPot(form, 22, manaita_potato_carrot), "boardIntoPot");

    mark(form, 25);
    // boardIntoPot returns only after the tipping clip has ended, so the pile stays on the board
    // until then.
    show(manaita_potato_carrot, false);
    orderChange(manaita_use, 2);
    if (!weaker) {
        seStop("nabe_gutu_0", 1);
        sePlay("nabe_gutu_1", 0, 1, true);
    }
    co_await fatherMove(283, 0);

    mark(form, 26);
    co_await wait(1);

    mark(form, 27);
    co_await frontReach();

    mark(form, 28);
    fatherNotHave();
    moveTo(manaita_use, manaitaPos.x, manaitaPos.y, 0);
    orderChange(manaita_use, -1);
    sePlay("table_put_lite");
    co_await wait(1);

    mark(form, 29);
    co_await fatherMove(310, 0);

    mark(form, 30);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, 31);
    co_await backReach();

    mark(form, 32);
    show(reizouko_open, true);
    sePlay("reizouko_open");
    co_await wait(1);

    mark(form, 33);
    co_await backReach();

    mark(form, 34);
    show(kyabetu_body, true);
    fatherHave(kyabetu_body, -3, 1);
    sePlay("table_knock_0");
    co_await wait(1);

    mark(form, 35);
    // He lets go of kyabetu_body to shut the door; it stays shown where it is until step 37 puts
    // it in his hands again.
    fatherNotHave();
    co_await backReach();

    mark(form, 36);
    show(reizouko_open, false);
    sePlay("reizouko_close");
    co_await wait(1);

    mark(form, 37);
    fatherHave(kyabetu_body, -4, 1);
    orderChange(kyabetu_body, 2);
    co_await fatherMove(303, 0, carry);

    mark(form, 38);
    orderChange(kyabetu_body, -1);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, 39);
    co_await backReach();

    mark(form, 40);
    fatherNotHave();
    moveTo(kyabetu_body, 291, 196, 0);
    right(kyabetu_body);
    sePlay("put_heavy_0");
    co_await wait(1);

    mark(form, 41);
    co_await fatherMove(291, 0, back);

    mark(form, 42);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, 43);
    left(father);
    co_await backReach();

    mark(form, 44);
    show(houtyou, false);
    sePlay("houtyou_get");
    co_await wait(1);

    mark(form, 45);
    right(father);
    fatherCross(backWorkMiddle);
    co_await wait(2);

    // Eighteen strokes; half way the cut cabbage lies on the board and goes with it.
    mark(form, 46);
    fatherCross(backHoutyou);
    co_await startRoutine(cuts("houtyou_cut_cabbage_"), "cuts");
    if (engine::GameObject* cut = manaita_kyabetu.get()) {
        cut->setActive(true);
        // Hung on the board's object so that it travels along: boardIntoPot changes the order of
        // the pile but never its place.
        cut->setParent(nullptr, true);
        cut->setParent(manaita_use.get(), true);
    }
    co_await startRoutine(cuts("houtyou_cut_cabbage_"), "cuts");

    mark(form, 47);
    left(father);
    co_await backReach();

    mark(form, 48);
    show(houtyou, true);
    sePlay("houtyou_put");
    co_await wait(1);

    mark(form, 49);
    fatherHave(kyabetu_body, -3, 1);
    co_await fatherMove(310, 0, back);

    mark(form, 50);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, 51);
    fatherNotHave();
    co_await backReach();

    mark(form, 52);
    show(reizouko_open, true);
    sePlay("reizouko_open");
    co_await wait(1);

    mark(form, 53);
    fatherHave(kyabetu_body, -3, 1);
    co_await backReach();

    mark(form, 54);
    fatherNotHave();
    // Hidden while reizouko_open is still shown, so that it is gone before the door closes in step
    // 56.
    show(kyabetu_body, false);
    sePlay("put_heavy_0");
    co_await wait(1);

    mark(form, 55);
    left(father);
    co_await backReach();

    mark(form, 56);
    show(reizouko_open, false);
    sePlay("reizouko_close");
    co_await wait(1);

    mark(form, 57);
    co_await fatherMove(303, 0, back);

    mark(form, 58);
    co_await wait(1);

    mark(form, 59);
    co_await backReach();

    mark(form, 60);
    fatherHave(manaita_use, -5, 1);
    sePlay("table_knock_3");
    co_await wait(1);

    mark(form, 61);
    co_await startRoutine(boardIntoPot(form, 61, manaita_kyabetu), "boardIntoPot");

    mark(form, 64);
    show(manaita_kyabetu, false);
    orderChange(manaita_use, 2);
    co_await fatherMove(270, 0);

    mark(form, 65);
    co_await wait(1);

    mark(form, 66);
    co_await frontReach();

    mark(form, 67);
    fatherNotHave();
    moveTo(manaita_use, 272, manaitaPos.y, 0);
    orderChange(manaita_use, -1);
    sePlay("table_put_lite");
    co_await wait(1);

    mark(form, 68);
    co_await startRoutine(hisyaku_wash(), "hisyaku_wash");

    mark(form, 69);
    co_await fatherMove(kDogWork, -1, back);

    mark(form, 70);
    co_await wait(1);

    mark(form, 71);
    co_await backReach();

    mark(form, 72);
    show(manaita_put, true);
    show(manaita_use, false);
    sePlay("table_put_lite");
    co_await wait(1);

    mark(form, 73);
    co_await fatherMove(310, 0);

    mark(form, 74);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, 75);
    co_await backReach();

    mark(form, 76);
    show(reizouko_open, true);
    sePlay("reizouko_open");
    co_await wait(1);

    mark(form, 77);
    co_await backReach();

    mark(form, 78);
    sePlay("table_knock_3");
    co_await wait(1);

    mark(form, 79);
    left(father);
    co_await backReach();

    mark(form, 80);
    show(reizouko_open, false);
    sePlay("reizouko_close");
    co_await wait(1);

    mark(form, 81);
    co_await startRoutine(nabeMix(), "nabeMix");

    mark(form, 82);
    // Not awaited: this routine ends here and the reading goes on by itself.
    startRoutine(weaker ? bookReadAndNabe_weaker() : bookReadAndNabe(),
                 weaker ? "bookReadAndNabe_weaker" : "bookReadAndNabe");
}

// The board carried to the pot and tipped in, the cut pile on it: three steps from `step`.
Routine _18::boardIntoPot(const char* form, int step, Obj cut) {
    // The board must already be in his hands; both callers see to that with fatherHave. Order 2
    // puts board and pile above the man's 1 during the walk, and -1 puts them below it at the pot,
    // where he turns his back.
    fatherCross(idle + carry);
    left(father);
    orderChange(manaita_use, 2);
    orderChange(cut, 2);
    co_await fatherMove(239, 0, carry);

    mark(form, step + 1);
    fatherCross(idle + back);
    orderChange(manaita_use, -1);
    orderChange(cut, -1);
    co_await wait(1);

    mark(form, step + 2);
    sePlay("nabe_in", 0.7f);
    co_await fatherCross(backManaitaIn);
}

// Leaves hisyaku where it was found and the man at the tub, his back turned. The marks run from 1
// to 15 under the routine's own name, not the caller's. Called again, it first walks him from 274
// back to the barrel at 265.
Routine _18::hisyaku_wash() {
    const char* form = "hisyaku_wash";
    mark(form, 1);
    co_await fatherMove(kWashBarrel, 0);

    mark(form, 2);
    const engine::Vec3 hisyakuPos = placeOf(hisyaku);
    orderChange(hisyaku, 2);
    sePlay("table_knock_2", 0.5f);
    co_await fatherGetMiddle(hisyaku, -7, 0);

    mark(form, 3);
    co_await wait(1);

    mark(form, 4);
    sePlay("water_get", 0.7f);
    co_await fatherCross(hisyaku_get);

    mark(form, 5);
    co_await wait(0.5f);

    mark(form, 6);
    right(father);
    co_await wait(0.5f);

    mark(form, 7);
    fatherMaskVisible(12, 3, 6, {});
    sePlay("hisyaku_wash", 1.4f);
    co_await fatherCross(hisyaku_in);

    mark(form, 8);
    co_await wait(0.5f);

    mark(form, 9);
    left(father);
    co_await wait(0.5f);

    mark(form, 10);
    co_await frontReach();

    mark(form, 11);
    fatherNotHave();
    moveTo(hisyaku, hisyakuPos.x, hisyakuPos.y, 0);
    orderChange(hisyaku, -1);
    // He turned right in step 6 and left in step 9 with hisyaku in hand, so its direction is set
    // anew when it is put down.
    right(hisyaku);
    sePlay("table_put_lite");
    co_await wait(1);

    mark(form, 12);
    co_await fatherMove(kWashTub, 0);

    mark(form, 13);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, 14);
    fatherCross(backWorkMiddle);
    // The sound is awaited and the clip is not, so the length of the sound decides how long he
    // washes.
    co_await sePlay("yasai_wash");

    mark(form, 15);
    fatherCross(idle + back);
    co_await wait(1);
}

Routine _18::nabeMix() {
    const char* form = "nabeMix";
    mark(form, 1);
    co_await fatherMove(kStir, 0);

    mark(form, 2);
    fatherCross(idle + back);
    co_await wait(1);

    mark(form, 3);
    sePlay("nabe_mix_2");
    co_await fatherCross(backNabeMix);

    mark(form, 4);
    fatherCross(idle + back);
    co_await wait(2);

    mark(form, 5);
    fatherCross(backNabeMix);
    // i % 3 plays the sounds 0, 1, 2, 0, 1, each after the one before has ended, while the clip is
    // started only once.
    for (int i = 0; i < 5; ++i) co_await sePlay("nabe_mix_" + std::to_string(i % 3));

    mark(form, 6);
    fatherCross(idle + back);
    co_await wait(1);
}

Routine _18::dogDelayMove(float posX, float waitDuration) {
    co_await wait(waitDuration);
    co_await dogMove(posX, 0, false);
    dogSitAndSippo();
}

// Turns pages until time reaches 300, or without end if endless is set. The limit is tested only
// between pages, so the last one may run past it: a page of 60 begun at 290 ends the reading at
// 350.
Routine _18::pages(Reading form, bool endless) {
    float time = 0;
    int inuCount = 0;
    while (endless || time < 300) {
        sePlay("book_" + std::to_string(randomNum(2)));
        fatherCross(isuBook);
        const float duration = between(10, 60);
        // The weak dog is already asleep or on its way to sleep at the table, so its state is left
        // alone.
        if (form != Reading::weaker) {
            // The dog settles by stages; the short pauses count as reading.
            struct Stage {
                float after;
                std::vector<std::string> states;
            };
            const Stage stages[] = {{100, {huse, huseSippo}}, {150, {huseUnder, huseUnderIdle}}, {200, {huseUnderSleep}}};
            for (int k = 0; k < 3; ++k) {
                // inuCount is the number of stages done, so each comes once per reading and in
                // order. time includes the pause just made, so two stages can fall on one page: at
                // 153 the first pauses for 3, and at 156 the second follows, being past 150.
                if (!(time > stages[k].after && inuCount == k)) continue;
                const float dura = between(1, 5);
                co_await wait(dura);
                time += dura;
                dogCrossSet(stages[k].states);
                inuCount = k + 1;
            }
        }
        co_await wait(duration);
        time += duration;
    }
}

// One round leads from the chair and the book to the pot and back. The 2030 form stays in step 8,
// because its pages never return, and so comes neither to the stirring nor to a second round.
Routine _18::_bookRead(Reading form) {
    const char* name = form == Reading::robot  ? "bookRead_2030"
                       : form == Reading::weaker ? "bookReadAndNabe_weaker"
                                                  : "bookReadAndNabe";
    bool once = true;
    while (true) {
        mark(name, 1);
        if (once) {
            co_await fatherMove(kRadio, 0);
            fatherCross(getOneUp);
            co_await wait(0.5f);
            sePlay("radio_on");
            co_await wait(2.2f);
            bgmPlay(bgm_radio, true, 0.2f, false);
            co_await wait(1);
            // The radio is switched on in the first round only. In the weak form the flag has to
            // outlive this step, because step 3 tests it once more for the dog.
            if (form != Reading::weaker) once = false;
        }

        mark(name, 2);
        co_await fatherMove(kChair, -1);

        mark(name, 3);
        cameraOffset(-12, -3, 5);
        if (form == Reading::weaker) {
            // The weak dog is woken and led to the table in the first round and then sleeps on
            // there. The strong dog walks over anew each round, since step 13 sends it away to
            // kDogWork.
            if (once) {
                co_await dogStand();
                dogMove(kDogTable, 0, false);
                dogWaitMove(sleepSet, "");
                once = false;
            }
        } else {
            dogMove(kDogTable, 0, false);
            dogWaitMove(sitIdle, sitSippo);
            co_await wait(1);
        }

        mark(name, 4);
        sePlay("isu_hiku", 0.3f);
        co_await fatherCross(isuSit);

        mark(name, 5);
        co_await wait(1);

        mark(name, 6);
        fatherCross(isuGet);
        co_await wait(1.1f);

        mark(name, 7);
        sePlay(form == Reading::robot ? "table_knock_2" : "table_knock_3");
        show(book, false);
        co_await wait(0.6f);

        mark(name, 8);
        co_await startRoutine(pages(form, form == Reading::robot), "pages");

        mark(name, 9);
        fatherCross(isuGet);
        co_await wait(1.1f);

        mark(name, 10);
        show(book, true);
        sePlay("table_knock_0");
        co_await wait(2);

        mark(name, 11);
        sePlay("isu_hiku", 0.3f);
        co_await fatherCross(isuStand);

        mark(name, 12);
        cameraOffset(0, -3, 3);
        if (form != Reading::weaker) dogCross(huseUnderIdle);
        co_await wait(1);

        mark(name, 13);
        if (form != Reading::weaker) {
            dogCross(idleSippo);
            // Started beside nabeMix and not awaited, so the dog sets off 4 after the man has
            // begun his walk to the pot. Only nabeMix holds up the next round.
            startRoutine(dogDelayMove(kDogWork, 4), "dogDelayMove");
        }
        co_await startRoutine(nabeMix(), "nabeMix");
    }
}

}  // namespace hours
