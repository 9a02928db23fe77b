/*
 * Plays an hour at the table: the man lights the lamp, lays the meal, feeds the dog and eats.
 * run() plays it from the start as a chain in which each routine starts the next as it ends: the
 * setting, then _inuesa, then a dinner that repeats without end. loop() skips the chain, puts the
 * things where the chain would have left them and starts the dinner at once. over2030 picks the
 * robot's short form and dogWeaker the slower dog's, mostly as flags to shared routines.
 * dogEatCoroutine, isKnock and dishHome_ carry state between the routines, and reset() clears or
 * uses them.
 */
#include "hours/evening/hour_19.hpp"

#include "core/color_adjustment.hpp"
#include "core/main_script.hpp"
#include "core/se_name_script.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/render/components.hpp"
#include "hours/morning/dish_dog.hpp"
#include "hours/morning/hour_steps.hpp"
#include "story/story_common.hpp"

namespace hours {

namespace {
// Passed as y when a thing is set down: 182 on the floor for the dog's dish, 193 on the table.
constexpr float kFloor = 182, kTable = 193;
float between(float low, float high) { return engine::random().rangeFloat(low, high); }
// "A random integer from a to b": b is reached.
int fromTo(int a, int b) { return engine::random().rangeInt(a, b + 1); }
// An object that is not set is skipped, so the routines can show and hide things without testing
// each one.
void show(const Obj& o, bool on) {
    if (o) o->setActive(on);
}

// One sound array the hour uses. needed is the highest index played plus one: table_knock_Array is
// asked for 1, 3 and 4, so it needs 5. Playing a higher index means raising it here. field must
// end in "_Array", because se() cuts the name there.
struct SoundArray {
    const char* field;
    std::vector<std::string> core::seNameScript::*array;
    size_t needed;
};
const std::vector<SoundArray>& soundArrays() {
    using S = core::seNameScript;
    // Built at the first call and then kept, so checkData() and se() read the same list.
    static const std::vector<SoundArray> arrays{
        {"book_Array", &S::book_Array, 2},       {"table_knock_Array", &S::table_knock_Array, 5},
        {"dustbox_Array", &S::dustbox_Array, 3}, {"table_put_heavy_Array", &S::table_put_heavy_Array, 2},
        {"hook_Array", &S::hook_Array, 2},       {"nabe_mix_Array", &S::nabe_mix_Array, 3},
        {"nabe_gutu_Array", &S::nabe_gutu_Array, 2}, {"switch_Array", &S::switch_Array, 1},
        {"hera_mix_Array", &S::hera_mix_Array, 6}};
    return arrays;
}
}  // namespace

void _19::fields(engine::Fields& f) {
    // The base adds its own fields first; without this call the inherited ones would not be
    // listed.
    core::timeZoneScript::fields(f);
    f.add("bowl", &_19::bowl)
        .add("wineBottle", &_19::wineBottle)
        .add("cheeseDinner", &_19::cheeseDinner)
        .add("cop", &_19::cop)
        .add("copSprites", &_19::copSprites)
        .add("book", &_19::book)
        .add("otama", &_19::otama)
        .add("yuge", &_19::yuge)
        .add("dogdish", &_19::dogdish)
        .add("dogfood_food", &_19::dogfood_food)
        .add("dogfood_kan", &_19::dogfood_kan)
        .add("dogfood_kan_open", &_19::dogfood_kan_open)
        .add("roomLightColor", &_19::roomLightColor)
        .add("reizouko_open", &_19::reizouko_open);
}

const engine::MessageTable* _19::messages() const {
    // One table serves all objects of the class, and being static it outlives the call, so the
    // returned pointer stays good.
    static const engine::MessageTable table{{"run", &_19::run}, {"loop", &_19::loop}, {"reset", &_19::reset}};
    return &table;
}

// Reports which step is playing. Shared helpers get the routine name and often the first step
// number from their caller, so their marks fit into the caller's count.
void _19::mark(const char* routine, int step, std::string_view detail) const {
    stepMarker(gameObject(), routine, step, detail);
}

// Both run() and loop() call this, and checked_ keeps the report to one per object. It only logs:
// the hour plays on with short data, since se() and copFilled() do their own range checks.
void _19::checkData() {
    if (checked_) return;
    checked_ = true;
    if (copSprites.size() < 2)
        engine::logError(gameObject().path(), ": copSprites holds ", copSprites.size(),
                         " of the 2 glasses (empty, full); the glass keeps its picture");
    const core::seNameScript* table = main ? main->se.get() : nullptr;
    if (!table) return;
    for (const SoundArray& a : soundArrays())
        if (const size_t n = (table->*a.array).size(); n < a.needed)
            engine::logError(gameObject().path(), ": the sound table's ", a.field, " holds ", n, " of the ", a.needed,
                             " clips the dinner plays; the missing ones stay silent");
}

// Finds the clip name for an index of one of the listed arrays. Without a sound table it builds a
// name from the field, so ("hook_Array", 1) gives "hook_1". An index outside the table's array, or
// a field that is not listed, gives an empty string.
std::string _19::se(const char* arrayField, int k) const {
    const core::seNameScript* table = main ? main->se.get() : nullptr;
    for (const SoundArray& a : soundArrays()) {
        if (std::string_view(a.field) != arrayField) continue;
        if (!table) return std::string(a.field, std::string_view(a.field).rfind("_Array")) + "_" + std::to_string(k);
        const std::vector<std::string>& names = table->*a.array;
        return k >= 0 && size_t(k) < names.size() ? names[size_t(k)] : std::string();
    }
    return {};
}

// For things shown one by one after lamp() has run, such as otama, reizouko_open and cheeseDinner:
// the step that shows them tints them with the same colour.
void _19::lightColor(Obj obj) { story::tint(obj, roomLightColor); }

void _19::lamp() { core::paintMarkedSprites(world(), roomLightColor); }

// Picture 0 is the empty glass and 1 the full one. With too few pictures, no glass or no sprite
// renderer, nothing changes.
void _19::copFilled(bool full) {
    const size_t k = full ? 1 : 0;
    if (engine::GameObject* g = cop.get(); g && k < copSprites.size())
        if (auto* s = g->getComponent<engine::SpriteRenderer>()) s->setSprite(copSprites[k]);
}

// Passes three or four poses on as one list. An empty d is left out, so (up, up, idleSippo) sends
// three names and (up, up, sitIdle, sitSippo) sends four.
RoutineHandle _19::dogStates(std::string a, std::string b, std::string c, std::string d) {
    std::vector<std::string> names{std::move(a), std::move(b), std::move(c)};
    if (!d.empty()) names.push_back(std::move(d));
    return dogCrossSet(std::move(names));
}

// Keeps the handle, because _dinner() has to stop the dog's routine when the man gets up and then
// start a new one through here.
RoutineHandle _19::startDishDog(bool weaker) {
    dogEatCoroutine = weaker ? startRoutine(dogEatChallenge_weaker(), "dogEatChallenge_weaker")
                             : startRoutine(dogEatChallenge(), "dogEatChallenge");
    return dogEatCoroutine;
}

// Must run before the man takes the dish, while its parent is still the place it belongs to; run()
// and loop() therefore call it near their start.
void _19::keepDishHome() {
    if (dogdish) dishHome_ = dogdish->parent();
}

void _19::run() {
    checkData();
    keepDishHome();
    mark("run", 1);
    fatherPosition(364, true);
    left(father);
    dogPosition(346, true);
    right(dog);
    show(book, false);
    backgroundSet(true, false);
    proCameraStart(father);
    cameraOffset(-12, -3, 0);
    moveTo(dogdish, 321, kFloor, 0);
    // Tested before dogWeaker, so the robot's form is played whatever dogWeaker says.
    if (over2030) {
        mark("run", 2);
        show(dogfood_food, false);
        orderChange(dogdish, -1);
        moveBy(cop, -3, 0, 0);
        startRoutine(wineSetting_2030(), "wineSetting_2030");
        return;
    }
    mark("run", 3);
    show(dogfood_food, true);  // yesterday's food, still there
    // The food is ordered one below the dish, here -2 against -1. _inuesa keeps that step with 2
    // against 3 in the hand and 7 against 8 on the floor.
    orderChange(dogdish, -1);
    orderChange(dogfood_food, -2);
    show(yuge, true);
    if (dogWeaker)
        startRoutine(soupSetting_weaker(), "soupSetting_weaker");
    else
        startRoutine(soupSetting(), "soupSetting");
}

// Builds by hand the scene that _inuesa leaves behind: the man at 336, the dog at 358, the dish at
// 344 with order 8, the glass full and the lamp lit. A place changed in the laying or feeding
// steps has to be changed here too, or the two ways into the dinner will differ.
void _19::loop() {
    checkData();
    keepDishHome();
    mark("loop", 1);
    fatherPosition(336, true);
    right(father);
    fatherCross(isuSit);
    dogPosition(358, true);
    left(dog);
    dogCross(sitSippo);
    moveToAndOrder(dogfood_kan, 357, kTable, -2);
    show(dogfood_kan_open, true);
    moveToAndOrder(dogdish, 344, kFloor, 8);
    show(dogfood_food, true);
    copFilled(true);
    backgroundSet(true, false);
    proCameraStart(father);
    cameraOffset(13, -3, 0);
    lamp();
    if (over2030) {
        mark("loop", 2);
        // The robot's run() makes the same shift. It is relative, so it counts from wherever cop
        // stands at that moment.
        moveBy(cop, -3, 0, 0);
        orderChange(dogfood_food, 4);
        startRoutine(dinner_2030(), "dinner_2030");
        return;
    }
    mark("loop", 3);
    moveToAndOrder(bowl, 337, kTable, -2);
    moveToAndOrder(cheeseDinner, 340, kTable, -1);
    lightColor(cheeseDinner);
    moveToAndOrder(wineBottle, 349, kTable, -1);
    if (dogWeaker)
        startRoutine(dinner_weaker(), "dinner_weaker");
    else
        startRoutine(dinner(), "dinner");
}

// Stops the dog's following first, then lets parentReset() undo the parents, and only then looks
// at the dish: it is put home if it has no parent by that point and a home was noted.
void _19::reset() {
    dogTargetAttentionStop();
    dogTogetherStop();
    parentReset(false);
    // The dish is the house's, not the hour's: a reset while the man carries it puts it home.
    if (engine::GameObject* d = dogdish.get(); d && !d->parent() && dishHome_) d->setParent(dishHome_.get(), true);
    dogEatCoroutine = {};
    isKnock = false;
    copFilled(false);
    if (dog) dog->setLocalScale({1, 1, 1});
    orderChange(father, 1);
    orderChange(dog, 5);
}

// ---- laying the table ------------------------------------------------------------

Routine _19::toTheLamp(const char* name, bool dogFollows) {
    // Covers steps 4 to 10. Both callers stop at 3 before the call and go on at 11 after it.
    mark(name, 4);
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(isuStand);

    mark(name, 5);
    co_await wait(1);

    mark(name, 6);
    // A dog that does not follow gets no new pose here; _soupSetting stands the weaker one up at
    // step 22.
    if (dogFollows) dogCross(huseUnderIdle);
    co_await wait(1);

    mark(name, 7);
    cameraOffset(0, -3, 3);
    // fatherMove() only starts the walk; awaiting fatherWaitMove() is what holds the routine until
    // he is there. The same pair is used for his other walks.
    fatherMove(213, 0);
    co_await fatherWaitMove("");

    mark(name, 8);
    if (dogFollows) {
        // The dog keeps following through the laying of the table, until _inuesa calls
        // dogTogetherStop() at step 26 and sends it to its place.
        dogTogether();
        dogTargetAttention(father);
    }
    co_await wait(1);

    mark(name, 9);
    // Not awaited, so that the switch sounds and the light changes half a second into the gesture
    // and not after it.
    fatherCross(getOneMiddle);
    co_await wait(0.5f);

    mark(name, 10);
    sePlay(se("switch_Array", 0));
    lamp();
    co_await wait(1);
}

// Squat, take o from under the table with its sound, stand up, 1 s: steps first to first + 6.
Routine _19::squatTake(const char* name, int first, Obj o, float dx, int order, std::string sound) {
    // Marks first to first + 5: called with 51 it uses 51 to 56, and _soupSetting gives 57 to the
    // next helper.
    mark(name, first);
    co_await fatherCross(squatIdle);
    mark(name, first + 1);
    co_await wait(1);
    mark(name, first + 2);
    // The reach runs on while the routine waits, so o comes into his hand in mid-gesture. Awaiting
    // it here would make the thing appear only when the arm is done.
    fatherCross(squatGetUnder);
    co_await wait(0.5f);
    mark(name, first + 3);
    fatherHave(o, dx, 0);
    orderChange(o, order);
    sePlay(sound);
    co_await wait(1);
    mark(name, first + 4);
    co_await fatherCross(squatStand);
    mark(name, first + 5);
    co_await wait(1);
}

Routine _19::takeWine(const char* name, int first) {
    co_await squatTake(name, first, wineBottle, 0, 2, "cop_get");
}

// Pour the glass at the table and put the bottle down: steps first to first + 6.
Routine _19::pourWine(const char* name, int first, float to) {
    // Marks first to first + 7, so a start at 57 ends at 64 and the caller goes on with 65. to is
    // where he stands to pour; the bottle is then put down from 343.
    mark(name, first);
    fatherMove(to, 0);
    co_await fatherWaitMove("");
    mark(name, first + 1);
    co_await wait(1);
    mark(name, first + 2);
    // The three sounds are set with their delays before the gesture starts. The wine is heard at 2
    // s, the glass turns full at 3.3 s, the bottle closes at 5.8 s, and the step is over after 3.3
    // + 5.3 = 8.6 s.
    sePlay("wine_open", 1.25f);
    sePlay("wine_in", 2);
    sePlay("wine_close", 5.8f);
    fatherCross(wineIn);
    co_await wait(3.3f);
    mark(name, first + 3);
    copFilled(true);
    co_await wait(5.3f);
    mark(name, first + 4);
    fatherMove(343, 0);
    co_await fatherWaitMove("");
    mark(name, first + 5);
    co_await wait(1);
    mark(name, first + 6);
    sePlay(se("table_put_heavy_Array", 1), 0.5f);
    co_await putOneMiddle(wineBottle, 349, kTable, -1);
    mark(name, first + 7);
    co_await wait(1);
}

Routine _19::_soupSetting(bool weaker) {
    const char* name = weaker ? "soupSetting_weaker" : "soupSetting";
    // Kept for the whole routine because the sound started as a loop at step 0 has to be stopped
    // by the same name at step 33.
    const std::string gutu = se("nabe_gutu_Array", 1);

    mark(name, 0);
    fatherCross(isuBook);
    dogCross(huseUnderSleep);
    sePlay(gutu, 0, 1, true);
    co_await wait(2);

    mark(name, 1);
    sePlay(se("book_Array", randomNum(2)));
    fatherCross(isuBook);
    co_await wait(6);

    mark(name, 2);
    fatherCross(isuGet);
    co_await wait(0.6f);

    mark(name, 3);
    // run() hid the book while he was reading; it appears on the table 0.6 s into the gesture that
    // lays it down.
    show(book, true);
    sePlay(se("table_knock_Array", 1));
    co_await wait(2);

    co_await toTheLamp(name, !weaker);

    mark(name, 11);
    fatherMove(279, 0);
    co_await fatherWaitMove("");
    mark(name, 12);
    co_await wait(1);
    mark(name, 13);
    co_await fatherCross(squatIdle);
    mark(name, 14);
    co_await wait(1);
    mark(name, 15);
    fatherCross(squatGetUnder);
    co_await wait(0.5f);
    mark(name, 16);
    fatherHave(bowl, 0, 0);
    orderChange(bowl, 2);
    sePlay("bowl_get");
    co_await wait(1);
    mark(name, 17);
    co_await fatherCross(squatStand);
    mark(name, 18);
    left(father);
    fatherCross(idle + back);
    // With his back turned the bowl goes behind him, -1 against the 1 that reset() gives him. It
    // returns to 2 when he turns to carry it to the table; cheeseDinner is handled the same way.
    orderChange(bowl, -1);
    co_await wait(1);
    mark(name, 19);
    // He lets go of the bowl while his hand is busy with otama and takes it again at step 21.
    // Hanging otama back at step 31, and closing reizouko_open at step 43, follow the same
    // pattern.
    fatherNotHave();
    fatherCross(backGetMiddle);
    co_await wait(0.5f);
    mark(name, 20);
    show(otama, false);
    sePlay(se("hook_Array", 0));
    co_await wait(1);
    mark(name, 21);
    fatherHave(bowl, 0, 0);
    fatherMove(223, 1, back);
    co_await fatherWaitMove("");
    mark(name, 22);
    // The weaker dog's getting up takes the place of the 1 s pause, so the ladling waits until it
    // stands.
    if (weaker)
        co_await dogStand();
    else
        co_await wait(1);
    // The mixing sound for each of the five ladles. No two neighbours are equal, so the same clip
    // is not heard twice running.
    static constexpr int kLadles[] = {0, 2, 1, 0, 1};
    // n only numbers the steps: the five ladles are marked 23 to 27 and the count goes on at 28.
    for (int n = 0; const int k : kLadles) {
        mark(name, 23 + n);
        // Sent off once, with the first ladle. Neither call is awaited, so the dog walks to 278
        // while the man goes on ladling.
        if (weaker && n == 0) {
            dogMove(278, 0, false);
            dogWaitMove(sleepSet, "");
        }
        sePlay(se("nabe_mix_Array", k), 0.45f);
        co_await fatherCross(soupGet);
        ++n;
    }
    mark(name, 28);
    co_await wait(1);
    mark(name, 29);
    fatherMove(266, 0, back);
    co_await fatherWaitMove("");
    mark(name, 30);
    co_await wait(1);
    mark(name, 31);
    fatherNotHave();
    fatherCross(backGetMiddle);
    co_await wait(0.5f);
    mark(name, 32);
    show(otama, true);
    lightColor(otama);
    sePlay(se("hook_Array", 1));
    co_await wait(1);
    mark(name, 33);
    seStop(gutu, 10);
    fatherHave(bowl, 0, 0);
    orderChange(bowl, 2);
    fatherMove(330, 0);
    co_await fatherWaitMove("");
    mark(name, 34);
    co_await wait(1);
    mark(name, 35);
    sePlay("table_put_lite", 0.5f);
    co_await putOneMiddle(bowl, 337, kTable, -2);
    mark(name, 36);
    co_await wait(1);
    mark(name, 37);
    fatherMove(310, 1);
    co_await fatherWaitMove("");
    mark(name, 38);
    fatherCross(idle + back);
    co_await wait(1);
    mark(name, 39);
    fatherCross(backGetMiddle);
    co_await wait(0.55f);
    mark(name, 40);
    show(reizouko_open, true);
    lightColor(reizouko_open);
    sePlay("reizouko_open");
    co_await wait(1);
    mark(name, 41);
    fatherCross(backGetMiddle);
    co_await wait(0.55f);
    mark(name, 42);
    show(cheeseDinner, true);
    lightColor(cheeseDinner);
    fatherHave(cheeseDinner, 0, 1);
    orderChange(cheeseDinner, -1);
    sePlay("cop_get");
    co_await wait(1);
    mark(name, 43);
    fatherNotHave();
    fatherCross(backGetMiddle);
    co_await wait(0.55f);
    mark(name, 44);
    show(reizouko_open, false);
    sePlay("reizouko_close");
    co_await wait(1);
    mark(name, 45);
    fatherHave(cheeseDinner, 0, 1);
    orderChange(cheeseDinner, 2);
    fatherMove(334, 0);
    co_await fatherWaitMove("");
    mark(name, 46);
    co_await wait(1);
    mark(name, 47);
    sePlay(se("table_put_heavy_Array", 0), 0.5f);
    co_await putOneMiddle(cheeseDinner, 340, kTable, -1);
    mark(name, 48);
    co_await wait(1);
    mark(name, 49);
    fatherMove(305, 0);
    co_await fatherWaitMove("");
    mark(name, 50);
    co_await wait(1);
    co_await takeWine(name, 51);
    co_await pourWine(name, 57, 339);

    mark(name, 65);
    // Started as a routine of its own and not awaited, so this one can end here. Awaiting would
    // keep it open behind the parts that follow.
    if (weaker)
        startRoutine(inuesa_weaker(), "inuesa_weaker");
    else
        startRoutine(inuesa(), "inuesa");
}

// The robot lays no bowl and no cheeseDinner: after the lamp it goes straight for the bottle. It
// borrows toTheLamp(), takeWine() and pourWine() and gives them its own step numbers.
Routine _19::wineSetting_2030() {
    const char* name = "wineSetting_2030";

    mark(name, 0);
    fatherCross(isuBook);
    dogCross(huseUnderSleep);
    co_await wait(2);

    mark(name, 1);
    sePlay(se("book_Array", randomNum(2)));
    fatherCross(isuBook);
    co_await wait(6);

    mark(name, 2);
    fatherCross(isuGet);
    co_await wait(0.6f);

    mark(name, 3);
    sePlay(se("table_knock_Array", 3));
    show(book, true);
    co_await wait(2);

    co_await toTheLamp(name, true);

    mark(name, 11);
    fatherMove(305, -1);
    co_await fatherWaitMove("");
    co_await takeWine(name, 12);
    co_await pourWine(name, 19, 336);

    mark(name, 27);
    startRoutine(inuesa_2030(), "inuesa_2030");
}

// ---- feeding the dog ---------------------------------------------------------------

Routine _19::_inuesa(Form form) {
    // One routine for three forms, with the step numbers of the full one. The robot leaves out 8
    // to 11, since run() has already hidden the food, and jumps from 32 to 37, so gaps in its
    // marks are expected.
    const char* name = form == Form::robot ? "inuesa_2030" : form == Form::weaker ? "inuesa_weaker" : "inuesa";
    // Starts the walk and hands back the wait; without co_await at the call the next step would
    // begin while he is still on his way.
    const auto walkTo = [this](float x, int muki) {
        fatherMove(x, muki);
        return fatherWaitMove("");
    };

    mark(name, 0);
    co_await walkTo(333, -1);
    mark(name, 1);
    co_await wait(1);
    mark(name, 2);
    co_await fatherCross(squatIdle);
    mark(name, 3);
    co_await wait(1);
    mark(name, 4);
    fatherCross(squatGetUnder);
    co_await wait(0.5f);
    mark(name, 5);
    fatherHave(dogdish, -1, 0);
    orderChange(dogdish, 3);
    // The food has to follow the dish to the front when both are lifted. The robot's dish is
    // empty, so there is nothing to move.
    if (form != Form::robot) orderChange(dogfood_food, 2);
    sePlay(se("table_knock_Array", 1));
    co_await wait(1);
    mark(name, 6);
    co_await fatherCross(squatStand);
    mark(name, 7);
    co_await wait(1);
    if (form != Form::robot) {  // the old food goes into the dustbin
        mark(name, 8);
        co_await walkTo(309, 0);
        mark(name, 9);
        co_await wait(1);
        mark(name, 10);
        // All four sounds are set before the awaited gesture, since the routine does not get
        // control back until it ends. The food stays visible until then.
        sePlay(se("dustbox_Array", 0), 0.75f);
        sePlay(se("dustbox_Array", 1), 1.3f);
        sePlay(se("dustbox_Array", 2), 1.8f);
        sePlay(se("dustbox_Array", 1), 2.45f);
        co_await fatherCross(dogfoodDust);
        mark(name, 11);
        show(dogfood_food, false);
        co_await wait(1);
    }
    mark(name, 12);
    co_await walkTo(337, 0);
    mark(name, 13);
    co_await wait(1);
    mark(name, 14);
    co_await fatherCross(squatIdle);
    mark(name, 15);
    fatherCross(squatGetUnder);
    co_await wait(0.5f);
    mark(name, 16);
    // The dish is let go before it gets its place on the floor. loop() uses the same 344 and order
    // 8.
    fatherNotHave();
    moveTo(dogdish, 344, kFloor, 0);
    orderChange(dogdish, 8);
    sePlay(se("table_put_heavy_Array", 0));
    co_await wait(1);
    mark(name, 17);
    co_await fatherCross(squatStand);
    mark(name, 18);
    co_await wait(1);
    mark(name, 19);
    co_await walkTo(277, 0);
    mark(name, 20);
    co_await wait(1);
    mark(name, 21);
    co_await fatherCross(squatIdle);
    mark(name, 22);
    fatherCross(squatGetUnder);
    co_await wait(0.5f);
    mark(name, 23);
    fatherHave(dogfood_kan, -1, 0);
    orderChange(dogfood_kan, 2);
    sePlay(se("table_knock_Array", 4));
    co_await wait(1);
    mark(name, 24);
    co_await fatherCross(squatStand);
    mark(name, 25);
    if (form == Form::weaker)
        co_await dogStand();
    else
        co_await wait(1);
    mark(name, 26);
    if (form != Form::weaker) dogTogetherStop();
    // The dog's walk to 358 is not awaited; the man sets off for 342 at the same time, and only
    // his arrival is waited for.
    dogMove(358, form == Form::weaker ? -1 : 0, false);
    dogWaitMove(sitIdle, sitSippo);
    co_await walkTo(342, 0);
    mark(name, 27);
    co_await wait(1);
    mark(name, 28);
    sePlay("kan_open", 0.3f);
    sePlay("kan_food", 3.3f);
    // Left running so that the food can appear 4.5 s in, after the sound at 3.3 s. The pause that
    // follows makes it 5.5 s in all, or 6.5 s with the weaker dog.
    fatherCross(dogfood);
    co_await wait(4.5f);
    mark(name, 29);
    show(dogfood_food, true);
    lightColor(dogfood_food);
    orderChange(dogfood_food, 7);
    // Runs beside the pause, so the dog gets up and sits again while the man finishes. The weaker
    // dog stays as it is.
    if (form != Form::weaker) dogStates(up, up, sitIdle, sitSippo);
    co_await wait(form == Form::weaker ? 2 : 1);
    mark(name, 30);
    show(dogfood_kan_open, true);
    co_await walkTo(350, 1);
    mark(name, 31);
    sePlay("table_put_lite", 0.5f);
    co_await putOneMiddle(dogfood_kan, 357, kTable, 0);
    mark(name, 32);
    co_await wait(1);
    if (form == Form::robot) {  // the robot's dinner seats it itself
        mark(name, 37);
        startRoutine(dinner_2030(), "dinner_2030");
        co_return;
    }
    mark(name, 33);
    co_await walkTo(336, 1);
    mark(name, 34);
    co_await wait(1);
    mark(name, 35);
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(isuSit);
    mark(name, 36);
    cameraOffset(13, -3, 5);
    co_await wait(2);
    mark(name, 37);
    if (form == Form::weaker)
        startRoutine(dinner_weaker(), "dinner_weaker");
    else
        startRoutine(dinner(), "dinner");
}

// ---- the meal ----------------------------------------------------------------------

Routine _19::sip() {
    // Does not touch cop itself: _dinner() hides it before the first sip and again after the break
    // with the dog.
    sePlay("cop_get", 0.7f);
    sePlay("table_put_lite", 3.2f);
    co_await fatherCross(wine);
}

// The knocking is started beside the long wait, not awaited. isKnock is cleared before he turns
// back from the window.
Routine _19::windowLook(const char* name) {
    mark(name, 5, "1");
    co_await fatherCross(window);
    mark(name, 5, "2");
    fatherCross(windowIdle);
    startRoutine(tableKnock(), "tableKnock");
    co_await wait(between(30, 60));
    mark(name, 5, "3");
    isKnock = false;
    co_await fatherCross(windowReturn);
}

// Never returns. It plays rounds of soup, cheese and wine, then takes a break and begins again:
// the first break is spent with the dog, the later ones at the window.
Routine _19::_dinner(bool weaker) {
    const char* name = weaker ? "dinner_weaker" : "dinner";

    mark(name, 1);
    startDishDog(weaker);
    bgmPlay(bgm_pm, false, 1, false);
    // The three stay hidden while he eats and are shown again at step 4, for as long as he is away
    // from his chair.
    show(bowl, false);
    show(cheeseDinner, false);
    show(cop, false);
    co_await sip();

    mark(name, 2);
    bool once = true;
    int i = 0;
    while (true) {
        mark(name, 3);
        // The limit is drawn anew at each test, not once per meal. Rounds 0 and 1 are certain
        // because the least draw is 2, a third needs a draw of 3 or more, and i = 5 can never
        // pass, so a meal has 2 to 5 rounds.
        if (i < fromTo(2, 5)) {
            mark(name, 3, "a");
            co_await wait(2);
            // Drawn anew here as well: two helpings are certain, and the third comes only if the
            // test at i2 = 2 draws a 3.
            for (int i2 = 0; i2 < fromTo(2, 3); ++i2) {
                mark(name, 3, "b");
                sePlay("soup_eat", 0.8f);
                sePlay("soup_put", 3.8f);
                co_await fatherCross(soup);
                fatherCross(eat);
                co_await wait(between(5, 10));
            }
            mark(name, 3, "c");
            sePlay("knife_get", 1);
            sePlay("knife_put", 3.8f);
            co_await fatherCross(cheese);
            fatherCross(eat);
            co_await wait(between(8, 13));
            mark(name, 3, "d");
            co_await sip();
            co_await wait(between(1, 3));
            ++i;
            continue;
        }
        if (once) {
            mark(name, 4, "1");
            once = false;
            co_await wait(1);
            mark(name, 4, "2");
            show(bowl, true);
            show(cheeseDinner, true);
            show(cop, true);
            co_await fatherCross(isuStand);
            mark(name, 4, "3");
            // Must come before the dog gets its new poses, or its dish routine would go on
            // changing them. step 10 starts a fresh one.
            stopRoutine(dogEatCoroutine);
            dogEatCoroutine = {};
            dogCross(sitSippo);
            co_await wait(0.3f);
            mark(name, 4, "4");
            dogCross(idleSippo);
            co_await wait(1.3f);
            mark(name, 4, "5");
            co_await fatherCross(squatIdle);
            // The weaker dog is spared the two up poses. Here they are awaited, so the man's next
            // step waits for them.
            if (!weaker) {
                mark(name, 4, "6");
                co_await dogStates(up, up, idleSippo);
            }
            mark(name, 4, "7");
            co_await wait(2);
            mark(name, 4, "8");
            co_await fatherCross(squatGetUnder);
            mark(name, 4, "9");
            co_await wait(1);
            mark(name, 4, "10");
            startDishDog(weaker);
            // He stays down with the dog for 30 + 30 = 60 s and repeats the reach halfway.
            co_await wait(30);
            mark(name, 4, "11");
            fatherCross(squatGetUnder);
            co_await wait(30);
            mark(name, 4, "12");
            co_await fatherCross(squatStand);
            mark(name, 4, "13");
            co_await wait(3);
            mark(name, 4, "14");
            co_await fatherCross(isuSit);
            mark(name, 4, "15");
            co_await wait(3);
            mark(name, 4, "16");
            show(bowl, false);
            show(cheeseDinner, false);
            show(cop, false);
            co_await sip();
            mark(name, 4, "17");
            co_await wait(1);
        } else {
            co_await windowLook(name);
        }
        // Both kinds of break end here, so the next meal counts its rounds from zero.
        i = 0;
    }
}

// Seats the robot itself, because both _inuesa and loop() start it. From _inuesa it walks from 350
// to 336; from loop() it already stands at 336. Like _dinner() it does not return.
Routine _19::dinner_2030() {
    const char* name = "dinner_2030";

    mark(name, 1);
    fatherMove(336, 1);
    co_await fatherWaitMove("");
    mark(name, 2);
    co_await wait(1);
    mark(name, 3);
    sePlay("isu_hiku", 0.3f);
    co_await fatherCross(isuSit);
    mark(name, 4);
    cameraOffset(13, -3, 5);
    co_await wait(2);
    mark(name, 5);
    // The handle is not kept: this dinner has no break in which the dog's routine is stopped.
    startRoutine(dogEatChallenge_2030(), "dogEatChallenge_2030");
    co_await wait(1);
    mark(name, 6);
    // Sets the names of the window poses to the seated ones, before the loop below first reads
    // them at step 8.
    window = isuWindow;
    windowIdle = isuWindowIdle;
    windowReturn = isuWindowReturn;
    int i = 0;
    while (true) {
        mark(name, 7);
        // The limit is redrawn before every sip, which gives 2 to 5 sips between two looks out of
        // the window.
        while (i < fromTo(2, 5)) {
            show(cop, false);  // in the robot's hand now
            sePlay(se("hera_mix_Array", 5), 1.4f);
            sePlay("table_put_lite", 3.2f);
            co_await fatherCross(wine);
            show(cop, true);
            co_await wait(between(5, 10));
            ++i;
        }
        mark(name, 8);
        co_await fatherCross(window);
        fatherCross(windowIdle);
        startRoutine(tableKnock(), "tableKnock");
        // Same order as in windowLook(): knock beside the wait, clear isKnock, then turn back. It
        // is written out here under the single step 8.
        co_await wait(between(30, 60));
        isKnock = false;
        co_await fatherCross(windowReturn);
        i = 0;
    }
}

// ---- the dog at its dish -------------------------------------------------------------

Routine _19::dogEatChallenge() { return dishChallenge(*this, "dogEatChallenge", kDishPace); }

Routine _19::dogEatChallenge_weaker() {
    // The weaker dog goes through the same dishChallenge() as the other; only this pace and the
    // routine name differ.
    static constexpr DishPace weakPace{2, 3, 3, 8, 8, 15, 15, 30, false};
    return dishChallenge(*this, "dogEatChallenge_weaker", weakPace);
}

Routine _19::dogEatChallenge_2030() {
    // Unlike the other two, this hands over the food object along with the dog's eating poses.
    return dishEatUp(*this, "dogEatChallenge_2030", dogfood_food, dogEatGet, dogEat);
}

}  // namespace hours
