#pragma once
// The dreams of the first three days: the hay field, stroking and dinner.
// Each runs without end from "run" until "reset".
#include "story/dream_base.hpp"

namespace story {

// The dog runs back and forth over a wide hay field, the camera leading it.
class dream_0 : public timeZoneDreamScript {
public:
    Obj kiGroup, kiBackGroup;
    int worldLimitLeft = -950;
    int worldLimitRight = 1500;  // excluded
    Obj hosikusaField;
    Obj hosikusaFieldPrefab;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void run();
    void reset();
    // The dog's next target, at least 500 units from where it stands.
    int randomPosition(bool left);
    Routine runWorld();
};

// The man squats by the dog outdoors and strokes it.
class dream_1 : public timeZoneDreamScript {
public:
    static void fields(engine::Fields& f) { timeZoneDreamScript::fields(f); }
    const engine::MessageTable* messages() const override;
    void run();
    void reset();
    Routine nade();

private:
    void dogShown(bool on);
};

// Dinner in the room while the dog eats from its dish.
class dream_2 : public timeZoneDreamScript {
public:
    Obj dogdish, dogfood_food, cop, cup;
    std::string soup = "dinner_soup", cheese = "dinner_cheese", wine = "dinner_wine", eat = "dinner_eat",
                window = "dinner_window", windowIdle = "dinner_window_idle",
                windowReturn = "dinner_window_return", dogEat = "eat", dogEatGet = "eat_get";

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void run();
    void reset();
    Routine eatEndless();
    Routine dogEatEndless();

private:
    // SE and the man's drink; the handle ends with his state.
    RoutineHandle wineStep();
};

// "a random integer a to b" of these dreams: both ends possible.
int randomInclusive(int a, int b);

}  // namespace story
