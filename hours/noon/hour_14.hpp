#pragma once
// Hour 14: tedding. The man harnesses the horse to the tedder, drives it to the
// hay field and turns the hay in endless legs, left and right, riding on it;
// hay flies up behind the rake while it is over the field and the dog chases
// it. The weak dog rides along to the field and sleeps at its edge.
#include <string>

#include "hours/morning/cart_drive.hpp"
#include "hours/morning/niwatori.hpp"
#include "hours/morning/usi.hpp"
#include "hours/noon/noon_hour.hpp"
#include "story/hay_fly.hpp"

namespace hours {

class _14 : public noonHour {
public:
    static constexpr float kParkX = 309;  // the tedder after every reset

    Obj car;
    engine::Ref<engine::SpriteAnimator> carAni;
    Obj bouSet;
    Obj hosikusaPrefab, kusa_fryPrefab;
    engine::Ref<usiGroupScript> usiGroup;
    engine::Ref<niwatoriGroupScript> niwaGroup;
    Obj turnPosition;

    // The tedder's states that draw the man; the robot's from the first run after 2030 on.
    std::string carIdleFather = "idle_father", carIdleFatherClose = "idle_father_close", risein = "risein",
                getoff = "getoff", open = "open";
    Obj hosikusa;
    bool isDogInCar = false;
    bool first = true;
    const float addPosX = -200;
    story::HayFly hay;  // isFlying, isFlyingCheck, kusaList, kusaCheckList
    const float carSpeed = 15;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    std::string checkLoaded(const std::vector<engine::GameObject*>& loaded) const override;

    void run() override;
    void loop();
    void reset();

    RoutineHandle moveCar(float posX, int muki, std::string add) { return cart().moveCar(posX, muki, add); }
    RoutineHandle carCross(std::string name) { return cart().carCross(name); }
    void carPosition(float posX, bool room) { cart().carPosition(posX, room); }
    RoutineHandle dogInCar() { return cart().dogInCar(&isDogInCar); }
    RoutineHandle getOn(const std::string& state) { return cart().getOn(state); }
    RoutineHandle getOff(const std::string& state) { return cart().getOff(state); }
    RoutineHandle kusaFlyingChecker() { return hay.kusaFlyingChecker(*this); }
    RoutineHandle kusaFly() { return hay.kusaFly(*this); }
    RoutineHandle dogKusaFollow(float posX) { return hay.dogKusaFollow(*this, posX); }

    RoutineHandle ready() { return startRoutine(_ready(), "ready"); }
    RoutineHandle ready_weaker() { return startRoutine(_ready_weaker(), "ready_weaker"); }
    RoutineHandle turn() { return startRoutine(_turn(false), "turn"); }
    RoutineHandle turn_weaker() { return startRoutine(_turn(true), "turn_weaker"); }

private:
    Cart cart() { return {*this, car, carAni, CartSettings::hour14()}; }

    Routine _ready();
    Routine _ready_weaker();
    Routine _turn(bool weaker);
    Routine leg(const story::TedderLeg& l, bool weaker);
    Routine harness(const char* form);  // the steps both openings share
    Routine followThen(float x);        // the dog after the cart, then its idle

    void robotNames();
    void newField();
    void openField();
    void animals(bool on);
    void bindHay();
    void legMark(const char* routine, char step, const char* legName) const;
};

}  // namespace hours
