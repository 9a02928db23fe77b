/*
 * Plays the hour as one long opening followed by an endless working round. run sets the stage and
 * starts _ready, which ends by starting _cheeseWashing as a routine of its own; loop skips the
 * opening, puts the props where it would have left them and starts the round at once. The
 * dogWeaker flag picks the form in both entries, and the two forms share one script with the dog's
 * part branching inside it. The list entries are read through item, so a missing prop costs its
 * own moves while the sounds and the man's steps go on.
 */
#include "hours/morning/hour_10.hpp"

#include "core/camera_target.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/trace.hpp"

namespace hours {

namespace {
constexpr float kStove = 640, kDogStove = 652, kWashing = 777, kDogWashing = 750, kDogAsleep = 772;
constexpr int kWashFrom = 724, kWashTo = 847;  // a fetched cheese's x, the upper bound excluded

// Takes an empty object without complaint, so optional fields and results of item can be passed
// unchecked.
void show(const Obj& o, bool active) {
    if (o) o->setActive(active);
}
}  // namespace

void _10::fields(engine::Fields& f) {
    core::timeZoneScript::fields(f);
    f.add("kamado_open", &_10::kamado_open)
        .add("fire", &_10::fire)
        .add("kata", &_10::kata)
        .add("kata_old", &_10::kata_old)
        .add("kata_open", &_10::kata_open)
        .add("rocks", &_10::rocks)
        .add("hammer_obj", &_10::hammer_obj)
        .add("cheeses", &_10::cheeses)
        .add("cup", &_10::cup)
        .add("doorOpen", &_10::doorOpen)
        .add("burasi", &_10::burasi);
}

const engine::MessageTable* _10::messages() const {
    static const engine::MessageTable table{{"run", &_10::run}, {"loop", &_10::loop}, {"reset", &_10::reset}};
    return &table;
}

// The text is put together only while tracing is on; step 3 of the weaker opening comes out as
// "ready_weaker 3". The numbers follow the script's order, so a step put in between shifts the
// ones after it.
void _10::mark(const char* form, int step) {
    if (engine::trace().enabled()) engine::trace().step(gameObject().path(), std::string(form) + " " + std::to_string(step));
}

// A short list is said once; the steps that need a missing element skip it.
void _10::checkFields() const {
    // Looks at the first wanted entries alone: a longer list passes, and an empty object among
    // them counts as missing.
    const auto complete = [](const std::vector<Obj>& list, size_t want) {
        if (list.size() < want) return false;
        for (size_t i = 0; i < want; ++i)
            if (!list[i]) return false;
        return true;
    };
    // Because of that, the message can read "needs 4 objects, has 4" when one of the four is
    // empty. Nothing is stopped here.
    if (!complete(cheeses, 4)) engine::logError("_10: cheeses needs 4 objects, has ", cheeses.size());
    if (!complete(rocks, 2)) engine::logError("_10: rocks needs 2 objects, has ", rocks.size());
}

// Gives back an empty handle when there is no camera target or it lacks the follow component. The
// callers here drop the handle, so the camera moves beside the script and holds up no step.
RoutineHandle _10::cameraOffset(float x, float y, float duration) {
    if (engine::GameObject* target = cameraTarget.get())
        if (auto* follow = target->getComponent<core::cameraTargetScript>()) return follow->move(x, y, duration);
    return {};
}

void _10::startScene() {
    checkFields();
    proCameraStart(father);
    backgroundSet(true, false);
    cameraOffset(0, -3, 0);
}

void _10::run() {
    fatherPosition(kStove, true);
    left(father);
    fatherCross(idle);
    dogPosition(kDogStove, true);
    show(kamado_open, true);
    show(fire, true);
    startScene();
    if (dogWeaker) {
        startRoutine(ready_weaker(), "ready_weaker");
    } else {
        dogTargetAttention(father);
        startRoutine(ready(), "ready");
    }
}

// What the opening leaves behind, so that a restart within the hour looks the same.
void _10::propsAfterReady() {
    // The places and draw orders below repeat the last ones given in _ready: the cup from step 18,
    // the mould from step 38, the stones from steps 41 and 47, the second cheese from step 79.
    // Change them in both places, or a restart will show the props elsewhere than the opening
    // leaves them.
    show(kamado_open, false);
    show(fire, false);
    if (cup) {
        rotateTo(cup, 0, 0);
        moveTo(cup, 632, 190, 0);
        orderChange(cup, -5);
    }
    if (kata) {
        moveTo(kata, 685, 186, 0);
        orderChange(kata, -4);
    }
    if (Obj stone = item(rocks, 0)) {
        moveTo(stone, 686, 190, 0);
        orderChange(stone, -5);
    }
    if (Obj stone = item(rocks, 1)) {
        moveTo(stone, 696, 182, 0);
        orderChange(stone, -5);
    }
    // Placed although it is hidden straight away, as in the opening, where it is set down at step
    // 52 and gives way to the open mould at step 57.
    if (kata_old) {
        moveTo(kata_old, 670, 194, 0);
        orderChange(kata_old, -5);
        show(kata_old, false);
    }
    show(kata_open, true);
    show(doorOpen, true);
    show(item(cheeses, 0), false);
    if (Obj washed = item(cheeses, 1)) {
        show(washed, true);
        moveTo(washed, 823, 195, 0);
        orderChange(washed, -3);
    }
}

void _10::loop() {
    fatherPosition(kWashing, true);
    left(father);
    startScene();
    propsAfterReady();
    // The ill dog is already asleep at the place it walks to in step 71, while the well one starts
    // near the man and goes with him.
    if (dogWeaker) {
        dogPosition(kDogAsleep, true);
        right(dog);
        dogCross(huseUnderSleep);
        startRoutine(cheeseWashing_weaker(), "cheeseWashing_weaker");
    } else {
        dogPosition(kDogWashing, true);
        dogTargetAttention(father);
        dogTogether();
        startRoutine(cheeseWashing(), "cheeseWashing");
    }
}

void _10::reset() {
    dogTargetAttentionStop();
    dogTogetherStop();
    // A brushing sound routine that is still running leaves at its next look at this flag.
    isBurasiMix = false;
    if (cup) {
        orderChange(cup, -5);
        rotateTo(cup, 0, 0);
    }
    parentReset(false);
}

// The flag has to be set before the routine starts, or burasiMix would leave at its first test.
// Turning it off starts nothing: the sound and the pause under way are finished first.
void _10::burasiSe(bool play) {
    isBurasiMix = play;
    if (play) startRoutine(burasiMix(), "burasiSe");
}

Routine _10::burasiMix() {
    int n = 0;
    while (isBurasiMix) {
        // The last number goes back in as an argument, so it must outlive the round. The pause
        // after a sound is 0.1 to 0.6 seconds.
        n = randomNoSame(n, 5);
        co_await sePlay("cheese_wash_" + std::to_string(n));
        co_await wait(random(0.5f) + 0.1f);
    }
}

// The man's steps are the same in both forms; the dog's moves, one sound at step 69 and the
// routine started at the end differ. An awaited fatherCross holds the script until the animation
// is over. Where a prop must change in the middle of one, the animation is started without waiting
// and a short wait, such as 0.55 seconds, picks the moment.
Routine _10::_ready(bool weaker) {
    const char* form = weaker ? "ready_weaker" : "ready";
    // Fetched once before the first wait and kept for the whole opening; each is empty if its list
    // is too short.
    const Obj stone0 = item(rocks, 0), stone1 = item(rocks, 1);
    const Obj cheese0 = item(cheeses, 0), cheese1 = item(cheeses, 1);

    mark(form, 1);
    if (weaker) {
        // This replaces the stand at 652 that run gave the dog.
        dogPosition(626, true);
        right(dog);
        dogCross(huseUnderSleep);
    } else {
        dogCross(sitSippo);
    }
    co_await wait(3);

    mark(form, 2);
    if (!weaker) dogTogether();
    co_await fatherMove(626, 0);

    mark(form, 3);
    co_await wait(1);

    mark(form, 4);
    co_await fatherCross(squatIdle);

    mark(form, 5);
    co_await wait(1);

    mark(form, 6);
    fatherCross(squatGet);
    co_await wait(0.55f);

    mark(form, 7);
    show(kamado_open, false);
    show(fire, false);
    sePlay("kamado_open");
    co_await wait(1);

    mark(form, 8);
    co_await fatherCross(squatStand);

    mark(form, 9);
    co_await wait(1);

    mark(form, 10);
    right(father);
    co_await wait(1);

    mark(form, 11);
    fatherCross(getOneMiddle);
    co_await wait(0.55f);

    mark(form, 12);
    // The cup lies turned by 90 degrees in the man's hold and is drawn at order 2 until step 18
    // turns it back and returns it to order -5.
    if (cup) {
        rotateTo(cup, 90, 0);
        fatherHave(cup, 10, 0);
        orderChange(cup, 2);
    }
    sePlay("hook_0");
    co_await wait(1);

    mark(form, 13);
    co_await fatherMove(602, 1);

    mark(form, 14);
    if (!weaker) {
        // Going along with the man is switched off before the dog is sent to its own place at 613,
        // and on again at step 15 when he walks back.
        dogTogetherStop();
        dogMove(613, 0, false);
        dogWaitMove(sitIdle, sitSippo);
    }
    // Both sounds are started before the animation is awaited, so they run along with it and the
    // animation alone sets the length of a scoop.
    for (int scoop = 0; scoop < 10; ++scoop) {
        sePlay("milk_scoop", 0.5f);
        sePlay("milk_shed", 2.05f);
        co_await fatherCross(cupGet);
    }
    fatherCross(idle);
    co_await wait(1);

    mark(form, 15);
    if (!weaker) dogTogether();
    co_await fatherMove(626, 0);

    mark(form, 16);
    co_await wait(1);

    mark(form, 17);
    fatherCross(getOneMiddle);
    co_await wait(0.55f);

    mark(form, 18);
    if (cup) {
        rotateTo(cup, 0, 0);
        fatherNotHave();
        moveTo(cup, 632, 190, 0);
        orderChange(cup, -5);
    }
    sePlay("hook_1");
    co_await wait(1);

    mark(form, 19);
    co_await fatherMove(657, 0);

    mark(form, 20);
    co_await wait(1);

    mark(form, 21);
    co_await fatherCross(getOneMiddle);

    mark(form, 22);
    co_await fatherMove(636, 0);

    mark(form, 23);
    co_await wait(1);

    // Up the steps to the curd hanging over the stove.
    mark(form, 24);
    // fatherMove is given no height, so the climb to y 188 is a plain moveTo with the walk
    // animation started by hand. The step sound is switched on around it and off after it; the way
    // down at step 31 does the same with "walk_nuno" and ends at y 182.
    kaidanSe(true);
    fatherCross("walk");
    cameraOffset(0, -6, 1);
    co_await moveTo(father, 631, 188, 1);

    mark(form, 25);
    kaidanSe(false);
    co_await fatherMove(629, 0);

    mark(form, 26);
    co_await wait(1);

    mark(form, 27);
    sePlay("nuno_open", 1);
    co_await fatherCross(nunoWear);

    mark(form, 28);
    co_await wait(1);

    mark(form, 29);
    sePlay("cheese_get", 0.4f);
    co_await fatherCross(nunoGet);

    mark(form, 30);
    co_await wait(1);

    mark(form, 31);
    cameraOffset(0, -3, 1);
    kaidanSe(true);
    fatherCross("walk" + nuno);
    co_await moveTo(father, 635, 182, 1);

    mark(form, 32);
    kaidanSe(false);
    co_await fatherMove(672, 0, nuno);

    mark(form, 33);
    sePlay("put_wet", 1);
    co_await fatherCross(nunoPut);

    mark(form, 34);
    co_await wait(1);

    // The mould onto the curd, the stones onto the mould.
    mark(form, 35);
    fatherCross(idle);
    sePlay("table_knock_2", 0.5f);
    // Without the mould the pick-up and the time it takes fall away, and the script goes straight
    // on. The stones and the cheeses are treated alike.
    if (kata) co_await getMiddle(kata, -3, -1, 2);

    mark(form, 36);
    fatherCross(idle + carry);
    co_await wait(1);

    mark(form, 37);
    co_await fatherMove(685, 0, carry);

    mark(form, 38);
    sePlay("put_heavy_1", 0.5f);
    if (kata) co_await putTwo(kata, 685, 186, -4);

    mark(form, 39);
    sePlay("table_knock_0", 0.5f);
    if (stone0) co_await getTwoUnder(stone0, -2, -1, 2);

    mark(form, 40);
    co_await wait(1);

    mark(form, 41);
    sePlay("put_heavy_0", 0.5f);
    if (stone0) co_await putOneMiddle(stone0, 686, 190, -5);

    mark(form, 42);
    co_await wait(1);

    mark(form, 43);
    co_await fatherMove(693, 0);

    mark(form, 44);
    co_await wait(1);

    mark(form, 45);
    sePlay("table_knock_0", 0.5f);
    if (stone1) co_await getMiddle(stone1, -2, -1, 2);

    mark(form, 46);
    co_await wait(1);

    mark(form, 47);
    sePlay("put_heavy_0", 0.5f);
    if (stone1) co_await putTwo(stone1, 696, 182, -5);

    mark(form, 48);
    co_await wait(1);

    mark(form, 49);
    sePlay("table_knock_2", 0.5f);
    if (kata_old) co_await getTwoUnder(kata_old, -3, -1, 2);

    mark(form, 50);
    co_await wait(1);

    mark(form, 51);
    co_await fatherMove(684, 0, carry);

    mark(form, 52);
    sePlay("put_heavy_1", 0.5f);
    if (kata_old) co_await putOneMiddle(kata_old, 670, 194, -5);

    mark(form, 53);
    co_await fatherMove(670, 1);

    mark(form, 54);
    co_await wait(1);

    // The old mould knocked open.
    mark(form, 55);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    mark(form, 56);
    sePlay("hook_0");
    // The object on its hook is hidden for as long as the man swings the hammer, and shown again
    // at step 59.
    show(hammer_obj, false);
    co_await wait(1);

    mark(form, 57);
    for (int blow = 0; blow < 5; ++blow) {
        sePlay("ono_two_" + std::to_string(randomNum(2)), 0.5f);
        co_await fatherCross(hammer);
    }
    // No wait stands between these three, so the closed mould is exchanged for the open one and
    // the cheese at one moment.
    show(cheese0, true);
    show(kata_open, true);
    show(kata_old, false);
    co_await wait(1);

    mark(form, 58);
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    mark(form, 59);
    sePlay("hook_1");
    show(hammer_obj, true);
    co_await wait(1);

    mark(form, 60);
    co_await fatherMove(683, -1);

    mark(form, 61);
    co_await wait(1);

    // The cheese through the door to the washing room.
    mark(form, 62);
    sePlay("table_knock_1", 0.5f);
    if (cheese0) co_await getMiddle(cheese0, -3, -1, 2);

    mark(form, 63);
    co_await fatherMove(698, 0, carry);

    mark(form, 64);
    co_await wait(1);

    mark(form, 65);
    // The cheese is out of his hold while he reaches for the door; step 67 takes it up again at
    // the same offset of -3, -1.
    if (cheese0) {
        fatherNotHave();
        moveBy(cheese0, -2, 1, 0);
    }
    fatherCross(getOneMiddle);
    sePlay("door_room", 0.45f);
    co_await wait(0.5f);

    mark(form, 66);
    show(doorOpen, true);
    co_await wait(0.3f);

    mark(form, 67);
    fatherCross(idle + carry);
    if (cheese0) fatherHave(cheese0, -3, -1);
    co_await wait(0.5f);

    mark(form, 68);
    bgmDilay(1, bgm_am, false, 1, false);
    co_await fatherMove(kWashing, 0, carry);

    mark(form, 69);
    if (!weaker) sePlay("put_heavy_0", 0.5f);
    if (cheese0) co_await putOneMiddle(cheese0, 780, 194, -3);

    mark(form, 70);
    co_await wait(1);

    mark(form, 71);
    // Not waited for: the ill dog walks to its sleeping place while the man goes on to the second
    // cheese.
    if (weaker) {
        dogMove(kDogAsleep, 0, false);
        dogWaitMove(sleepSet, "");
    }
    co_await fatherMove(763, 0);

    // The second cheese washed with the cloth.
    mark(form, 72);
    fatherCross(getTwo);
    sePlay("hera_mix_5", 0.5f);
    co_await wait(0.7f);

    mark(form, 73);
    if (cheese1) {
        show(cheese1, true);
        fatherHave(cheese1, -3, -1);
    }
    co_await wait(0.3f);

    mark(form, 74);
    orderChange(cheese1, 2);
    co_await wait(1);

    mark(form, 75);
    // Let go and raised by 2 for the washing animation, then held again at step 76.
    if (cheese1) {
        fatherNotHave();
        moveBy(cheese1, 0, 2, 0);
    }
    sePlay("nuno_wash", 1.82f);
    co_await fatherCross(cheeseWash);

    mark(form, 76);
    fatherCross(idle + carry);
    if (cheese1) fatherHave(cheese1, -3, -1);
    co_await wait(1);

    mark(form, 77);
    co_await fatherMove(816, 0, carry);

    mark(form, 78);
    co_await wait(1);

    mark(form, 79);
    sePlay("put_heavy_0", 0.5f);
    if (cheese1) co_await putOneMiddle(cheese1, 823, 195, -3);

    mark(form, 80);
    co_await wait(1);

    // The first cheese put away.
    mark(form, 81);
    co_await fatherMove(791, 0);

    mark(form, 82);
    sePlay("table_knock_2", 0.5f);
    if (cheese0) co_await getMiddle(cheese0, -3, -1, 2);

    mark(form, 83);
    co_await wait(1);

    mark(form, 84);
    co_await fatherMove(762, 0);

    mark(form, 85);
    co_await wait(1);

    mark(form, 86);
    fatherCross(getTwo);
    sePlay("hera_mix_6", 0.5f);
    co_await wait(0.6f);

    mark(form, 87);
    if (cheese0) {
        fatherNotHave();
        show(cheese0, false);
    }
    co_await wait(1);

    mark(form, 88);
    // Started rather than awaited, so the opening ends here and the round runs under the same
    // routine name that loop gives it.
    startRoutine(weaker ? cheeseWashing_weaker() : cheeseWashing(), weaker ? "cheeseWashing_weaker" : "cheeseWashing");
}

// Both ways of reaching change the cheese half a second into the movement; squatting adds going
// down before and standing up after. With an empty cheese the movements and sounds still run. The
// cheese is passed by value, so the routine keeps its own handle across the waits.
Routine _10::takeOrPut(bool standing, bool take, Obj cheese) {
    if (standing) {
        co_await wait(1);
        fatherCross(getOneMiddle);
        co_await wait(0.5f);
    } else {
        co_await fatherCross(squatIdle);
        co_await wait(1);
        fatherCross(squatGet);
        co_await wait(0.5f);
    }
    if (take) {
        if (cheese) {
            show(cheese, true);
            fatherHave(cheese, -3, -1);
            orderChange(cheese, 2);
        }
        sePlay(standing ? "table_knock_2" : "table_knock_1");
    } else {
        // Hidden, it stays in the man's hold until the next one is taken.
        sePlay("put_heavy_0");
        show(cheese, false);
    }
    co_await wait(1);
    if (!standing) co_await fatherCross(squatStand);
}

// It has no way out of its own and runs until it is stopped from outside.
Routine _10::_cheeseWashing(bool weaker) {
    const char* form = weaker ? "cheeseWashing_weaker" : "cheeseWashing";
    while (true) {
        mark(form, 1);
        // Drawn once a pass, from 724 to 846, and used again at step 14, so the cheese goes back
        // to the x it came from.
        const int x = engine::random().rangeInt(kWashFrom, kWashTo);
        co_await fatherMove(static_cast<float>(x), 0);

        mark(form, 2);
        // The upper bound is excluded, so this is cheese 2 or 3; the two from the opening stay out
        // of the round.
        const Obj cheese = item(cheeses, static_cast<size_t>(engine::random().rangeInt(2, 4)));
        const bool standing = random(1) < 0.5f;
        co_await startRoutine(takeOrPut(standing, true, cheese), "takeOrPut");

        mark(form, 3);
        co_await fatherMove(kWashing, 1, carry);

        mark(form, 4);
        co_await wait(1);

        mark(form, 5);
        sePlay("put_heavy_0", 0.5f);
        if (cheese) co_await putOneMiddle(cheese, 780, 194, -3);

        mark(form, 6);
        co_await fatherMove(782, 0, back);

        mark(form, 7);
        co_await wait(1);

        mark(form, 8);
        fatherCross(backGetMiddle);
        co_await wait(0.5f);

        mark(form, 9);
        sePlay("table_knock_3");
        // Hidden while it is in use; step 13 shows it again after the brushing.
        show(burasi, false);
        co_await wait(1);

        mark(form, 10);
        fatherCross(backWorkMiddle);
        burasiSe(true);
        // The brushing animation is not awaited, so this wait alone decides how long he brushes
        // and how long the sounds go on.
        co_await wait(10);

        mark(form, 11);
        burasiSe(false);
        fatherCross(idle + back);
        co_await wait(1);

        mark(form, 12);
        fatherCross(backGetMiddle);
        co_await wait(0.5f);

        mark(form, 13);
        sePlay("table_put_lite");
        show(burasi, true);
        co_await wait(1);

        mark(form, 14);
        if (cheese) {
            fatherHave(cheese, -3, -1);
            orderChange(cheese, 2);
        }
        sePlay("table_knock_1");
        co_await fatherMove(static_cast<float>(x), 0, carry);

        mark(form, 15);
        co_await wait(1);

        mark(form, 16);
        // The same standing and cheese as at step 2, so one fetched squatting is put back
        // squatting.
        co_await startRoutine(takeOrPut(standing, false, cheese), "takeOrPut");
    }
}

}  // namespace hours
