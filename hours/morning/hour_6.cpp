/*
 * Plays the making of coffee and breakfast as one long coroutine in three forms: normal, weak dog
 * and robot. run() puts the props back on the counter and starts _coffeeCreate(), which hands over
 * to startBreakfast() once the table is laid; loop() lays the finished table itself and goes
 * straight to startBreakfast(). Small wrappers skip an object the scene lacks while sounds and
 * waits go on, so a step keeps its length. The two paths have to agree on where things end up on
 * the table, and reset() clears what a broken-off routine leaves on man, dog and dripper.
 */
#include "hours/morning/hour_6.hpp"

#include <utility>
#include <vector>

#include "engine/log.hpp"
#include "hours/morning/hour_steps.hpp"

namespace hours {

namespace {
constexpr float kSeat = 336, kDogStart = 342, kDogAtTable = 358, kDogBySink = 284;
// Heights of the surfaces things are put on. The table is 2 lower than the counter and 11 above
// the floor, so a prop carried from one to the other needs the constant of its new place.
constexpr float kCounterTop = 195, kTableTop = 193, kFloor = 182;
}  // namespace

void _6::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    // A new reference needs an entry here and one in checkFields(), or its absence goes
    // unreported.
    f.add("bottle", &_6::bottle)
        .add("kettle", &_6::kettle)
        .add("mill", &_6::mill)
        .add("cup", &_6::cup)
        .add("dish", &_6::dish)
        .add("dishPan", &_6::dishPan)
        .add("cream", &_6::cream)
        .add("kago", &_6::kago)
        .add("kagonuno", &_6::kagonuno)
        .add("dripper", &_6::dripper)
        .add("reizouko_open", &_6::reizouko_open)
        .add("yuge", &_6::yuge)
        .add("hisyaku", &_6::hisyaku)
        .add("dogfood_kan", &_6::dogfood_kan)
        .add("dogfood_kan_open", &_6::dogfood_kan_open)
        .add("dogfood_food", &_6::dogfood_food)
        .add("dogdish", &_6::dogdish)
        .add("cop", &_6::cop);
}

const engine::MessageTable* _6::messages() const {
    static const engine::MessageTable table{{"run", &_6::run}, {"loop", &_6::loop}, {"reset", &_6::reset}};
    return &table;
}

void _6::checkFields() const {
    // Filled anew on each call because it holds the present state of the references. It only
    // reports; the skipping is done by the wrappers below.
    const std::pair<const char*, bool> refs[] = {
        {"bottle", bool(bottle)},         {"kettle", bool(kettle)},
        {"mill", bool(mill)},             {"cup", bool(cup)},
        {"dish", bool(dish)},             {"dishPan", bool(dishPan)},
        {"cream", bool(cream)},           {"kago", bool(kago)},
        {"kagonuno", bool(kagonuno)},     {"dripper", bool(dripper)},
        {"reizouko_open", bool(reizouko_open)}, {"yuge", bool(yuge)},
        {"hisyaku", bool(hisyaku)},       {"dogfood_kan", bool(dogfood_kan)},
        {"dogfood_kan_open", bool(dogfood_kan_open)}, {"dogfood_food", bool(dogfood_food)},
        {"dogdish", bool(dogdish)},       {"cop", bool(cop)}};
    for (const auto& [name, present] : refs)
        if (!present) engine::logError("_6: no ", name, " in the scene data; its steps are skipped");
}

void _6::mark(const char* routine, int step, const std::string& suffix) const {
    // Joins step and part into one label: step 41 with ".3" becomes "41.3".
    stepMarker(gameObject(), routine, std::to_string(step) + suffix);
}

// The dripper's look follows the work: empty with grounds in it, three filling stages, full,
// filter removed, poured out. The states are set by hand at those steps, so moving a step moves
// the picture with it.
void _6::dripperState(const char* state) {
    if (dripper) dripper->crossFade(state, 0);
}

void _6::show(const Obj& o, bool on) {
    if (o) o->setActive(on);
}

void _6::tableShown(bool on) {
    for (const Obj* o : {&dish, &cup, &cream, &kago}) show(*o, on);
}

// Gives an empty handle for a missing object. Callers await the result without testing it.
RoutineHandle _6::take(const Obj& o, float dx, float dy, int order) {
    return o ? getMiddle(o, dx, dy, order) : RoutineHandle{};
}

RoutineHandle _6::put(const Obj& o, float x, float y, int order) {
    return o ? putOneMiddle(o, x, y, order) : RoutineHandle{};
}

// Fastens the object to the man at once, without the reach that take() plays. The steps use it
// when the reaching state is already running.
void _6::hold(const Obj& o, float dx, float dy) {
    if (o) fatherHave(o, dx, dy);
}

// Used by loop(), where no step has carried the things over. The parent is cleared first because x
// and y are meant for the scene, not for the counter or the man.
void _6::onTable(const Obj& o, float x, float y, int order) {
    if (!o) return;
    o->setParent(nullptr, true);  // as the man leaves what he puts down
    moveToAndOrder(o, x, y, order);
}

RoutineHandle _6::dogStates(std::string a, std::string b, std::string c) {
    std::vector<std::string> names{std::move(a), std::move(b)};
    // The third state is optional; leaving it out keeps an empty name out of the list.
    if (!c.empty()) names.push_back(std::move(c));
    return dogCrossSet(std::move(names));
}

RoutineHandle _6::startBreakfast(Form f) {
    switch (f) {
        case Form::robot: return startRoutine(breakfast_2030(), "breakfast_2030");
        case Form::weaker: return startRoutine(breakfast_weaker(), "breakfast_weaker");
        // Leaves the switch for the return below it, so each form gives back a handle.
        case Form::normal: break;
    }
    return startRoutine(breakfast(), "breakfast");
}

void _6::run() {
    checkFields();
    fatherPosition(kSeat, true);
    dogPosition(kDogStart, true);
    right(father);
    right(dog);
    // The counter's props from wherever the last hour left them; the cup comes over from the table.
    const std::pair<const Obj*, engine::Vec2> counter[] = {{&bottle, {-118, -20}}, {&kettle, {-144, -19}},
                                                          {&mill, {-105, -20}},    {nullptr, {-96, -20}},
                                                          {&cup, {-91, -20}}};
    // The null entry stands for the dripper, whose object comes from dripperObject() and not from
    // a field of the same type as the others.
    for (const auto& [ref, at] : counter) {
        const Obj o = ref ? *ref : dripperObject();
        if (!o) continue;
        // The parent is put right before the move, as the coordinates are counted from it. Props
        // that were carried away or set on the table would otherwise land somewhere else.
        if (parent && o->parent() != parent.get()) o->setParent(parent.get(), true);
        moveToLocal(o, at.x, at.y, 0);
    }
    orderChange(cup, -1);
    show(yuge, true);
    backgroundSet(true, false);
    show(cop, false);
    proCameraStart(father);
    cameraOffset(13, -3, 0);
    switch (form()) {
        case Form::robot: startRoutine(coffeeCreate_2030(), "coffeeCreate_2030"); break;
        case Form::weaker: startRoutine(coffeeCreate_weaker(), "coffeeCreate_weaker"); break;
        case Form::normal: startRoutine(coffeeCreate(), "coffeeCreate"); break;
    }
    bgmPlay(bgm_radio, true, 0.2f, false);
}

void _6::loop() {
    checkFields();
    fatherPosition(kSeat, true);
    right(father);
    fatherCross(isuSit);
    dogPosition(kDogAtTable, true);
    left(dog);
    dogCross(sitSippo);
    onTable(dogfood_kan, 357, kTableTop, -2);
    show(dogfood_kan_open, true);
    onTable(dogdish, 344, kFloor, 8);
    show(dogfood_food, true);
    show(cop, false);
    backgroundSet(true, false);
    proCameraStart(father);
    cameraOffset(13, -3, 0);
    const Form f = form();
    // The places are those where _coffeeCreate() puts the things: cup 337, dish 339 and cream 343,
    // or for the robot the cup alone at 341. Change them in both.
    if (f == Form::robot) {
        onTable(cup, 341, kTableTop, -2);
    } else {
        onTable(cup, 337, kTableTop, -2);
        onTable(dish, 339, kTableTop, -1);
        show(dishPan, true);
        onTable(cream, 343, kTableTop, -2);
        show(kagonuno, false);
    }
    startBreakfast(f);
    bgmPlay(bgm_radio, true, 0.2f, false);
}

void _6::reset() {
    dogTargetAttentionStop();
    dogTogetherStop();
    // A break during the pouring would leave the dripper half full for the next start.
    dripperState("Default");
    parentReset(false);
    eatChallenge_ = {};
    // petting() writes 0 or -1 into the x scale, so a reset in the middle could leave the dog
    // hidden or mirrored. Its z is kept, as petting() keeps it.
    if (dog) dog->setLocalScale({1, 1, dog->localScale().z});
    orderChange(father, 1);
    orderChange(dog, 5);
}

// ---- the coffee ----------------------------------------------------------------

Routine _6::_coffeeCreate(Form f) {
    const bool weaker = f == Form::weaker, robot = f == Form::robot;
    const char* name = robot ? "coffeeCreate_2030" : weaker ? "coffeeCreate_weaker" : "coffeeCreate";
    const std::string backIdle = idle + back;

    mark(name, 1);
    fatherCross(isuWindowIdle);
    dogCross(huseUnderSleep);
    // Loops through the work at the counter until the second half of the coffee is near; step 36
    // ends it when the man starts to pour.
    sePlay("nabe_gutu_0", 0, 1, true);  // the simmering pot
    startRoutine(tableKnock(), "tableKnock");
    co_await wait(6);

    mark(name, 2);
    // tableKnock() runs on its own beside this routine, so its flag is cleared before the man
    // turns back from the window.
    isKnock = false;
    co_await fatherCross(isuWindowReturn);
    co_await wait(1);

    mark(name, 3);
    co_await fatherCross(isuStand);

    mark(name, 4);
    cameraOffset(0, -3, 5);
    co_await wait(1);

    mark(name, 5);
    dogCross(huseUnderIdle);
    co_await wait(1);

    mark(name, 6);
    co_await fatherMove(273, 0);

    mark(name, 7);
    // The weak dog goes to the sink once and sleeps there until the table is nearly laid. The
    // others follow the man from here, with breaks for the pouring and for their food.
    if (weaker) {
        dogMove(kDogBySink, 0, false);
        dogWaitMove(sleepSet, "");
    } else {
        dogTogether();
        dogTargetAttention(father);
    }
    co_await wait(1);

    // The beans: from the jar into the mill.
    mark(name, 8);
    fatherCross(backIdle);
    co_await wait(0.5f);

    mark(name, 9);
    fatherCross(backHoutyou);
    hold(bottle, 0, 0);
    sePlay("table_knock_3");
    co_await wait(0.5f);

    mark(name, 10);
    fatherCross(backIdle);
    co_await wait(1);

    mark(name, 11);
    fatherCross(idle);
    // The man's own order is 1. A held thing gets 2 while he is seen from the front or side and -1
    // while he faces the counter, so that his body covers it. The ladle changes the same way
    // below.
    orderChange(bottle, 2);
    right(father);
    co_await wait(1);

    mark(name, 12);
    // Three sounds timed to one animation: the lid at 0.45, the beans at 1.5, the lid again at
    // 4.75. A different animation length needs new delays.
    sePlay("coffeebottle_open", 0.45f);
    sePlay("coffeemame_in", 1.5f);
    sePlay("coffeebottle_close", 4.75f);
    co_await fatherCross(coffeebottleIn);

    mark(name, 13);
    left(father);
    co_await wait(1);

    mark(name, 14);
    fatherCross(backIdle);
    orderChange(bottle, -1);
    co_await wait(0.5f);

    mark(name, 15);
    fatherCross(backHoutyou);
    // Released first and then placed, so that the jar no longer moves with his hand when it gets
    // its spot on the counter.
    fatherNotHave();
    if (bottle) moveTo(bottle, 270, kCounterTop, 0);
    sePlay("table_knock_1");
    co_await wait(0.5f);

    mark(name, 16);
    fatherCross(backIdle);
    co_await wait(1);

    mark(name, 17);
    co_await walkThenPause(276, 1);

    mark(name, 18);
    sePlay("mill_run", 0, 1, true);
    // The looped grinding stops at 9.1, just after the end sound starts at 9, so there is no gap
    // between them. The wait of 12 leaves about 3 for that sound to fade out.
    seStopDelay(9.1f, "mill_run");
    sePlay("mill_end", 9);
    fatherCross(millUse);
    show(mill, false);  // the man's state draws it
    co_await wait(12);

    mark(name, 19);
    show(mill, true);
    co_await walkThenPause(281, 1);

    mark(name, 20);
    sePlay("coffeekona_in", 1.15f);
    fatherCross(millIn);
    co_await wait(3.2f);

    // The grounds show in the dripper 3.2 after the tipping starts, about 2 after their sound at
    // 1.15. The animation then has 1.6 more to finish.
    mark(name, 21);
    dripperState("connect_coffee_empty");
    co_await wait(1.6f);

    // Water from the simmering pot into the kettle.
    mark(name, 22);
    co_await walkThenPause(263, 0);

    mark(name, 23);
    co_await takeWithSound("table_knock_2", hisyaku, -4, -1, 2);

    mark(name, 24);
    co_await fatherMove(236, 0);

    mark(name, 25);
    orderChange(hisyaku, -1);
    fatherCross(backIdle);
    co_await wait(1);

    mark(name, 26);
    co_await fatherCross(backNabeMix);
    sePlay("hera_mix_2");
    co_await fatherCross(backNabeMix);

    mark(name, 27);
    fatherCross(backIdle);
    co_await wait(1);

    mark(name, 28);
    fatherCross(idle);
    right(father);
    orderChange(hisyaku, 2);
    co_await wait(1);

    mark(name, 29);
    co_await walkThenPause(233, 1);

    mark(name, 30);
    fatherMaskScale(10, 10);
    fatherMaskVisible(12, 6, 6, nullptr);
    sePlay("kettle_in", 1.4f);
    co_await fatherCross(hisyaku_in);

    mark(name, 31);
    co_await walkThenPause(245, 0);

    mark(name, 32);
    co_await putWithSound("table_put_lite", hisyaku, 250, kCounterTop, -1);

    mark(name, 33);
    co_await walkThenPause(254, -1);

    mark(name, 34);
    co_await takeWithSound("table_knock_0", kettle, -1, 0, 2);

    // The first pour wets the grounds.
    mark(name, 35);
    // The weak dog is already at the sink. The other one must stop following before it is sent
    // there, or the two movements would pull against each other.
    if (!weaker) {
        dogTogetherStop();
        dogMove(kDogBySink, 0, false);
        dogWaitMove(sitIdle, sitSippo);
    }
    co_await walkThenPause(275, 0);

    mark(name, 36);
    seStop("nabe_gutu_0", 10);
    co_await fatherCross(kettleIn);

    mark(name, 37);
    fatherCross(kettleInIdle);
    // The first pour is as long as its two sounds, because both are awaited. The second one is
    // timed by waits instead.
    co_await sePlay("drip_start");
    co_await sePlay("drip_stop");

    mark(name, 38);
    co_await fatherCross(kettleOut);
    co_await wait(1);

    mark(name, 39);
    sePlay("table_put_heavy_0", 0.5f);
    // Order 1000 keeps the kettle in front while he sets it down; the next step lowers it to 0.
    co_await put(kettle, 283, kCounterTop, 1000);

    mark(name, 40);
    orderChange(kettle, 0);
    co_await wait(1);

    // While the grounds bloom.
    mark(name, 41);
    // Both branches must end with the kettle back in his hand, since the next step pours.
    // strokeSleeping() takes it up itself; after petting() it is done here, together with the
    // attention that petting() stopped.
    if (weaker) {
        co_await strokeSleeping(name);
    } else {
        co_await petting(name);
        mark(name, 42);
        dogTargetAttention(father);
        co_await takeWithSound("table_knock_3", kettle, -1, 0, 2);
    }

    mark(name, 43);
    co_await fatherCross(kettleIn);

    mark(name, 44);
    fatherCross(kettleInIdle);
    sePlay("drip_start");
    // Starts 4 later so that the opening sound is heard first, and loops until step 46 stops it.
    sePlay("drip_idle", 4, 1, true);
    co_await wait(1);

    // The pour takes 60 in all: 1 before this step, then 20, 20 and 19 with a fuller dripper each
    // time. The stages and the looped sound have to end together, so change the waits with that in
    // mind.
    mark(name, 45, ".1");
    dripperState("drip_0");
    co_await wait(20);
    mark(name, 45, ".2");
    dripperState("drip_1");
    co_await wait(20);
    mark(name, 45, ".3");
    dripperState("drip_2");
    co_await wait(19);

    mark(name, 46);
    seStop("drip_idle", 1);
    co_await sePlay("drip_stop");

    mark(name, 47);
    dripperState("connect_coffee_coffee");
    co_await fatherCross(kettleOut);
    co_await wait(1);

    mark(name, 48);
    // Takes up the following that was stopped for the pouring; it lasts until the dog is sent to
    // its dish in step 90.
    if (!weaker) dogTogether();
    co_await walkThenPause(286, -1);

    mark(name, 49);
    co_await putWithSound("table_put_heavy_0", kettle, 273, kCounterTop, -1);

    // The dripper: the used filter into the bin, the coffee into the cup.
    mark(name, 50);
    right(father);
    co_await wait(0.5f);

    mark(name, 51);
    co_await takeWithSound("table_knock_1", dripperObject(), 0, 0, 2);

    mark(name, 52);
    co_await walkThenPause(296, 0, frontHand);

    mark(name, 53);
    sePlay("dustbox_0", 1.75f);
    sePlay("dustbox_1", 2.3f);
    co_await fatherCross(dripperRemove);

    mark(name, 54);
    fatherCross(idle + frontHand);
    // Set after the animation that drops the filter, as the dripper in his hand would otherwise
    // lose it too early.
    dripperState("cut_coffee");
    co_await wait(1);

    mark(name, 55);
    co_await walkThenPause(285, 1, frontHand);

    mark(name, 56);
    sePlay("coffee_in", 0.45f);
    co_await fatherCross(dripperIn);

    mark(name, 57);
    dripperState("cut_empty");
    co_await wait(1);

    mark(name, 58);
    left(father);
    co_await wait(1);

    mark(name, 59);
    co_await putWithSound("table_put_lite", dripperObject(), 275, kCounterTop, 0);

    // The table.
    mark(name, 60);
    co_await walkThenPause(288, 1);

    mark(name, 61);
    co_await takeWithSound("table_knock_3", cup, 0, 0, 2);

    mark(name, 62);
    // He stops 6 short of the cup's place in both forms: 331 for 337, 335 for 341. The robot's cup
    // stands nearer the middle, as it shares the table with no plate.
    co_await fatherMove(robot ? 335 : 331, 1);

    mark(name, 63);
    sePlay(robot ? "table_put_lite" : "table_put_heavy_1", 0.5f);
    co_await put(cup, robot ? 341 : 337, kTableTop, -2);
    co_await wait(1);

    if (!robot) {  // the robot eats nothing
        mark(name, 64);
        co_await walkThenPause(293, 0);

        mark(name, 65);
        fatherCross(getOne);
        co_await wait(0.6f);

        mark(name, 66);
        // The dish becomes visible at the moment his hand is there, so it seems to come out of the
        // cupboard.
        show(dish, true);
        hold(dish, 0, 0);
        orderChange(dish, 2);
        sePlay("dish_get");
        co_await wait(1);

        mark(name, 67);
        co_await fatherMove(332, 0);

        mark(name, 68);
        co_await putWithSound("table_put_heavy_1", dish, 339, kTableTop, -1);

        mark(name, 69);
        co_await walkThenPause(322, 0);

        mark(name, 70);
        fatherCross(getOneMiddle);
        co_await wait(0.5f);

        mark(name, 71);
        show(reizouko_open, true);
        show(cream, true);
        sePlay("reizouko_open");
        co_await wait(1);

        mark(name, 72);
        sePlay("table_knock_0", 0.5f);
        co_await take(cream, 0, 0, 2);

        mark(name, 73);
        fatherCross(idle);
        co_await wait(1);

        mark(name, 74);
        // He lets go of the cream to have a hand free for the refrigerator door and takes it again
        // in step 76. It is not moved in between.
        fatherNotHave();
        fatherCross(getOneMiddle);
        co_await wait(0.5f);

        mark(name, 75);
        show(reizouko_open, false);
        sePlay("reizouko_close");
        co_await wait(1);

        mark(name, 76);
        hold(cream, 0, 0);
        co_await walkThenPause(333, 0);

        mark(name, 77);
        co_await putWithSound("table_put_heavy_0", cream, 343, kTableTop, -2);
    }

    // The dog's breakfast.
    mark(name, 78);
    co_await walkThenPause(331, 0);

    mark(name, 79);
    co_await squatReachUnder();

    mark(name, 80);
    sePlay("table_knock_1");
    hold(dogdish, -1, 0);
    orderChange(dogdish, 8);
    co_await wait(1);

    mark(name, 81);
    co_await standThenPause();

    mark(name, 82);
    co_await walkThenPause(337, 0);

    mark(name, 83);
    co_await squatReachUnder();

    mark(name, 84);
    sePlay("table_put_heavy_1");
    // The dish is set down by hand and not with put(), because he is squatting and put() plays a
    // standing reach.
    fatherNotHave();
    if (dogdish) moveTo(dogdish, 344, kFloor, 0);
    co_await wait(1);

    mark(name, 85);
    co_await standThenPause();

    mark(name, 86);
    co_await walkThenPause(277, 0);

    mark(name, 87);
    co_await squatReachUnder();

    mark(name, 88);
    sePlay("table_knock_0");
    hold(dogfood_kan, -1, 0);
    orderChange(dogfood_kan, 2);
    co_await wait(1);

    mark(name, 89);
    co_await standThenPause();

    mark(name, 90);
    if (!weaker) {
        // Following must end before the dog is sent to 358. It arrives while he is still opening
        // the can.
        dogTogetherStop();
        dogMove(kDogAtTable, -1, false);  // it sits facing its dish
        dogWaitMove(sitIdle, sitSippo);
    }
    co_await walkThenPause(342, 0);

    mark(name, 91);
    sePlay("kan_open", 0.15f);
    sePlay("kan_food", 3.3f);
    fatherCross(dogfood);
    // The food sound comes at 3.3 and the food is shown at 4.5, so it is heard falling before it
    // lies in the dish.
    co_await wait(4.5f);

    mark(name, 92);
    show(dogfood_food, true);
    if (!weaker) dogCrossSet({up, up, sitIdle, sitSippo});
    co_await wait(1);

    mark(name, 93);
    show(dogfood_kan_open, true);
    co_await fatherMove(350, 1);

    mark(name, 94);
    co_await putWithSound("table_put_lite", dogfood_kan, 357, kTableTop, -2);

    mark(name, 95);
    // Stays empty except for the weak dog, which is sent to the table only now, when its food is
    // ready.
    RoutineHandle dogSettles;
    if (weaker) {
        dogMove(kDogAtTable, -1, false);
        orderChange(dog, 10);
        dogSettles = dogWaitMove(sitIdle, sitSippo);
    }
    co_await walkThenPause(kSeat, 1);

    mark(name, 96);
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(isuSit);

    mark(name, 97);
    cameraOffset(13, -3, 5);
    co_await wait(2);
    co_await dogSettles;  // the weak dog may still be on its way: its challenge starts once it sits

    mark(name, 98);
    startBreakfast(f);
}

// The string is taken by value because a coroutine goes on after its caller's temporaries are
// gone. A reference would dangle after the first co_await; the same holds for the two helpers
// below.
Routine _6::walkThenPause(float x, int muki, std::string add) {
    co_await fatherMove(x, muki, std::move(add));
    co_await wait(1);
}

Routine _6::takeWithSound(std::string se, Obj o, float dx, float dy, int order) {
    // The delay of 0.5 puts the sound at the moment the hand closes on the object, not at the
    // start of the reach.
    sePlay(std::move(se), 0.5f);
    co_await take(o, dx, dy, order);
    co_await wait(1);
}

Routine _6::putWithSound(std::string se, Obj o, float x, float y, int order) {
    sePlay(std::move(se), 0.5f);
    co_await put(o, x, y, order);
    co_await wait(1);
}

// Returns while the reach is still being played, 0.5 in, so that the caller can fasten or release
// the object with the hand at the right place.
Routine _6::squatReachUnder() {
    co_await fatherCross(squatIdle);
    fatherCross(squatGetUnder);
    co_await wait(0.5f);
}

Routine _6::standThenPause() {
    co_await fatherCross(squatStand);
    co_await wait(1);
}

// The dog gets up and is petted twice; the man's states draw it meanwhile.
Routine _6::petting(const char* name) {
    // Hides by scale 0 and shows with x at -1, which mirrors the figure: the dog sits at 284 and
    // the man at 275. Only x and y are written, z stays as it is.
    auto hidden = [this](bool on) {
        if (dog) dog->setLocalScale({on ? 0.0f : -1.0f, on ? 0.0f : 1.0f, dog->localScale().z});
    };
    mark(name, 41, ".1");
    dogTargetAttentionStop();
    co_await fatherCross(squatIdle);

    mark(name, 41, ".2");
    fatherCross(squatDogSit);
    hidden(true);
    co_await wait(15);

    mark(name, 41, ".3");
    hidden(false);
    fatherCross(squatGet);
    // The dog lies down through three states, awaited before it is hidden again, so that its last
    // pose fits the flat one the man's state draws.
    co_await dogStates(huse, huseUnder, huseOver);

    mark(name, 41, ".4");
    hidden(true);
    fatherCross(squatDogFlat);
    co_await wait(15);

    mark(name, 41, ".5");
    fatherCross(squatGet);
    hidden(false);
    co_await dogCross(huseOverReturn);

    mark(name, 41, ".6");
    dogCross(huseSippo);
    co_await wait(1);

    mark(name, 41, ".7");
    // He stands up without the kettle; the caller has it picked up next.
    co_await fatherCross(squatStand);
}

// The weak dog sleeps on by the sink; the man strokes it and takes the kettle again.
Routine _6::strokeSleeping(const char* name) {
    // No hiding here: the dog keeps its own figure and sleeps beside his hand. The waits of 5, 5,
    // 10 and 10 add up to 30, the same as the two of 15 in petting(), so the grounds bloom about
    // as long.
    mark(name, 41, ".1");
    co_await fatherMove(277, 0);

    mark(name, 41, ".2");
    co_await fatherCross(squatIdle);
    co_await wait(5);

    mark(name, 41, ".3");
    fatherCross(squatDognade);
    co_await wait(5);

    mark(name, 41, ".4");
    dogCross(huseUnderIdle);
    co_await wait(10);

    mark(name, 41, ".5");
    dogCross(huseUnderSleep);
    co_await wait(10);

    mark(name, 41, ".6");
    co_await fatherCross(squatStand);

    mark(name, 41, ".7");
    // Back from 277 to 275, where he stood for the first pour, so that the second one meets the
    // dripper.
    co_await fatherMove(275, 1);

    mark(name, 41, ".8");
    co_await takeWithSound("table_knock_3", kettle, -1, 0, 2);
}

}  // namespace hours
