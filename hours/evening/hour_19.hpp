#pragma once
// Hour 19: dinner. The man reads while the soup simmers, switches the lamp on,
// ladles soup, fetches cheese and wine, feeds the dog and then eats for the
// rest of the hour, now and then looking out of the window; the dog sniffs at
// its dish beside him and dozes. The robot only pours wine and drinks; its dog
// eats up and sleeps.
#include <string>
#include <vector>

#include "core/scene/time_zone_script.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class _19 : public core::timeZoneScript {
public:
    Obj bowl, wineBottle, cheeseDinner, cop, book, otama, yuge, dogdish, dogfood_food, dogfood_kan,
        dogfood_kan_open, reizouko_open;
    std::vector<std::string> copSprites;  // 0 the empty glass, 1 the filled one
    engine::Color roomLightColor{1, 1, 1, 1};

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    void run();
    void loop();
    void reset();
    void lightColor(Obj obj);

    Routine soupSetting() { return _soupSetting(false); }
    Routine soupSetting_weaker() { return _soupSetting(true); }
    Routine wineSetting_2030();
    Routine inuesa() { return _inuesa(Form::normal); }
    Routine inuesa_weaker() { return _inuesa(Form::weaker); }
    Routine inuesa_2030() { return _inuesa(Form::robot); }
    Routine dinner() { return _dinner(false); }
    Routine dinner_weaker() { return _dinner(true); }
    Routine dinner_2030();
    Routine dogEatChallenge();
    Routine dogEatChallenge_weaker();
    Routine dogEatChallenge_2030();

    // The clips; the robot's dinner rewrites the window ones for good.
    std::string soupGet = "soup_get", wineIn = "wine_in", dogfoodDust = "dogfood_dust", soup = "dinner_soup",
                cheese = "dinner_cheese", wine = "dinner_wine", eat = "dinner_eat", window = "dinner_window",
                windowIdle = "dinner_window_idle", windowReturn = "dinner_window_return", dogEat = "eat",
                dogEatGet = "eat_get";

private:
    enum class Form { normal, weaker, robot };
    RoutineHandle dogEatCoroutine;  // the dog's running dish routine, which the interlude stops
    bool checked_ = false;
    Obj dishHome_;  // the dish's parent when the hour began
    void keepDishHome();

    // Once per object: copSprites and the sound arrays the steps index, a miss logged naming the field.
    void checkData();
    std::string se(const char* arrayField, int k) const;
    void mark(const char* routine, int step, std::string_view detail = {}) const;
    void copFilled(bool full);
    void lamp();
    RoutineHandle startDishDog(bool weaker);
    // Built outside the routines: g++ 12 cannot keep a braced list across a suspension.
    RoutineHandle dogStates(std::string a, std::string b, std::string c, std::string d = {});
    Routine _soupSetting(bool weaker);
    Routine _inuesa(Form form);
    Routine _dinner(bool weaker);
    // Stand up from the table and walk to the lamp: the opening both settings share.
    Routine toTheLamp(const char* name, bool dogFollows);
    Routine takeWine(const char* name, int first);
    Routine pourWine(const char* name, int first, float to);
    Routine squatTake(const char* name, int first, Obj o, float dx, int order, std::string sound);
    Routine sip();
    Routine windowLook(const char* name);
};

}  // namespace hours
