#pragma once
// The dream of the cart drives: the man drives the tedder back and forth over
// the hay field for ever, getting off and turning the horse at each end; hay
// flies behind the rake and the dog chases it. The tedder is the farm's one,
// taken over at "run" and parked again at "reset" with its colour as before.
#include <memory>
#include <string>

#include "story/cart_link.hpp"
#include "story/dream_base.hpp"
#include "story/hay_fly.hpp"

namespace story {

class dream_3 : public timeZoneDreamScript {
public:
    static constexpr float kParkX = 309;

    Obj car;
    Ref<engine::SpriteAnimator> carAni;
    Obj hosikusaPrefab;
    Obj hosikusa;
    Obj kusa_fryPrefab;
    const float addPosX = -200;
    Obj turnPosition;
    HayFly hay;  // isFlying, isFlyingCheck, kusaList, kusaCheckList
    const float carSpeed = 15;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    std::string checkLoaded(const std::vector<engine::GameObject*>& loaded) const override;
    void parentStart() override;

    void run();
    void reset();
    Routine turn();
    RoutineHandle moveCar(float posX, int muki, const std::string& add);
    RoutineHandle carCross(const std::string& name);
    void carPosition(float posX, bool room);
    RoutineHandle dogKusaFollow(float posX) { return hay.dogKusaFollow(*this, posX); }
    RoutineHandle kusaFlyingChecker() { return hay.kusaFlyingChecker(*this); }
    RoutineHandle kusaFly() { return hay.kusaFly(*this); }

private:
    std::unique_ptr<DreamCart> drive;
    // The tedder's colour effect as "run" found it: put back by the reset.
    bool effectTaken = false, effectWasOn = false;
    std::string tagBefore = "Back_World";

    Routine half(const TedderLeg& l, int first);
    DreamCart* cart();
    void takeEffect();
    void giveEffectBack();
};

}  // namespace story
