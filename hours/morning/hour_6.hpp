#pragma once
// Hour 6: coffee and breakfast in the house. The man gets up from the window,
// makes coffee by hand at the kitchen counter (beans, the hand mill, water
// from the pot into the kettle, three pours through the dripper), pets the
// dog, lays the table, feeds the dog and sits down to a breakfast that lasts
// the hour, while the dog tries to eat beside him.
#include <string>

#include "core/scene/time_zone_script.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class _6 : public core::timeZoneScript {
public:
    Obj bottle, kettle, mill, cup, dish, dishPan, cream, kago, kagonuno;
    engine::Ref<engine::SpriteAnimator> dripper;
    Obj reizouko_open, yuge, hisyaku, dogfood_kan, dogfood_kan_open, dogfood_food, dogdish, cop;

    // The man's states (the last two the dog's). The robot's breakfast rewrites
    // the drink and window names for good: the object lives as long as the farm.
    std::string coffeebottleIn = "coffeebottle_in", millUse = "mill_use", millIn = "mill_in",
                kettleIn = "kettle_in", kettleInIdle = "kettle_in_idle", kettleOut = "kettle_out",
                dripperRemove = "dripper_remove", dripperIn = "dripper_in", panget = "morning_panget",
                paneat = "morning_paneat", eat = "morning_eat", coffee = "morning_coffee", robotCoffee = "isu_cup",
                window = "morning_window", windowIdle = "morning_window_idle",
                windowReturn = "morning_window_return", dogEat = "eat", dogEatGet = "eat_get";

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    void run();
    void loop();
    void reset();

    Routine coffeeCreate() { return _coffeeCreate(Form::normal); }
    Routine coffeeCreate_weaker() { return _coffeeCreate(Form::weaker); }
    Routine coffeeCreate_2030() { return _coffeeCreate(Form::robot); }
    Routine breakfast() { return _breakfast(false); }
    Routine breakfast_weaker() { return _breakfast(true); }
    Routine breakfast_2030();
    Routine dogEatChallenge() { return _dogEatChallenge(false); }
    Routine dogEatChallenge_weaker() { return _dogEatChallenge(true); }
    Routine dogEatChallenge_2030();

private:
    enum class Form { normal, weaker, robot };
    RoutineHandle eatChallenge_;  // the running eating challenge, which the interlude stops

    Form form() const { return over2030 ? Form::robot : dogWeaker ? Form::weaker : Form::normal; }
    // One error for each reference the scene data lacks; their steps are skipped.
    void checkFields() const;
    void mark(const char* routine, int step, const std::string& suffix = {}) const;
    Obj dripperObject() const { return dripper ? Obj(&dripper->gameObject()) : Obj(); }
    void dripperState(const char* state);
    void show(const Obj& o, bool on);
    void tableShown(bool on);
    // Take and put down through the scene base; a missing prop starts nothing.
    RoutineHandle take(const Obj& o, float dx, float dy, int order);
    RoutineHandle put(const Obj& o, float x, float y, int order);
    void hold(const Obj& o, float dx, float dy);
    // Where the man leaves a prop on the table: at the room's top level, placed and ordered.
    void onTable(const Obj& o, float x, float y, int order);
    // The dog's states in turn, for steps that wait on them (g++ 12 cannot keep a braced list across co_await).
    RoutineHandle dogStates(std::string a, std::string b, std::string c = {});
    RoutineHandle startBreakfast(Form f);
    RoutineHandle startEatChallenge(bool weaker);

    // The recurring pieces of a step: "walks to x; wait until he arrives, then 1 s",
    // "SE after 0.5 s; takes (puts) X; wait until done, then 1 s", squatting down and up.
    Routine walkThenPause(float x, int muki, std::string add = {});
    Routine takeWithSound(std::string se, Obj o, float dx, float dy, int order);
    Routine putWithSound(std::string se, Obj o, float x, float y, int order);
    Routine squatReachUnder();
    Routine standThenPause();
    Routine _coffeeCreate(Form f);
    Routine petting(const char* name);
    Routine strokeSleeping(const char* name);
    Routine _breakfast(bool weaker);
    Routine sip();
    Routine _dogEatChallenge(bool weaker);
};

}  // namespace hours
