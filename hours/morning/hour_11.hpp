#pragma once
// Hour 11: planting. The man readies the horse and cart, drives out to the
// field and plants a row of seedlings from 1140 to 1480, one every 20 units:
// the cart moves ahead, three digs leave a mound, a seedling goes in. At a row
// end he turns the cart, the row is cleared and he plants it again the other
// way, all hour long. The weak dog sleeps and moves along every fifth point.
#include <string>
#include <vector>

#include "core/scene/time_zone_script.hpp"
#include "hours/morning/cart_drive.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class _11 : public core::timeZoneScript {
public:
    static constexpr float kRowLeft = 1140, kRowRight = 1480, kStep = 20;

    Obj car;
    engine::Ref<engine::SpriteAnimator> carAni;
    Obj bouSet;
    Obj tutiPrefab, naePrefab;  // the mound and the seedling templates
    Obj naeGroup, kiGroup, kiBackGroup;
    Obj scop;
    std::string tuti2Sprite;

    const std::string scopDig = "scop_dig";
    bool first = true;
    bool naeRight = true;
    float workPosition = kRowLeft;
    std::vector<Obj> naeList;
    std::vector<Obj> tutiList;
    int weakerCount = 0;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    void run();
    void loop();
    void reset();

    // An offset ahead in the planting direction.
    float rl(float value) const { return naeRight ? value : -value; }

    RoutineHandle moveCar(float posX, int muki, std::string add = {}) { return cart().moveCar(posX, muki, add); }
    RoutineHandle carCross(std::string name) { return cart().carCross(name); }
    void carPosition(float posX, bool room) { cart().carPosition(posX, room); }

    Routine ready() { return _ready(false); }
    Routine ready_weaker() { return _ready(true); }
    Routine naeue() { return _naeue(false); }
    Routine naeue_weaker() { return _naeue(true); }

private:
    hours::Cart cart() { return {*this, car, carAni, hours::CartSettings::hour11()}; }
    Routine _ready(bool weaker);
    Routine _naeue(bool weaker);
    Routine rowEnd(bool atRight, bool weaker);
    Routine rowChange(float w, bool weaker);
    void startPoint(bool weaker);
    void clearRow();
    void place(float carX, float manX, float dogX);
    void mark(const char* routine, int step);
};

}  // namespace hours
