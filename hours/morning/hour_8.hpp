#pragma once
// Hour 8: the dung. In the barn the man backs the horse cart up to the heap and
// shovels twelve loads into it while the flies gather on the cart; he drives
// out to the field, spreads the loads one by one and then digs the field back
// and forth for the rest of the hour. The dog sits by the work or sleeps.
#include <string>
#include <vector>

#include "core/camera_target.hpp"
#include "core/scene/time_zone_script.hpp"
#include "hours/morning/cart_drive.hpp"
#include "hours/morning/hae.hpp"
#include "hours/morning/niwatori.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class _8 : public core::timeZoneScript {
public:
    Obj car;
    engine::Ref<engine::SpriteAnimator> carAni;
    Obj bouSet;
    Obj doorOpen;
    Obj doorClose;
    Obj doorFarm;
    Obj scop;
    Obj scopSleep;
    std::string scopGetLow = "scop_get_low", scopGetMiddle = "scop_get_middle", scopPut = "scop_put",
                scopScatter = "scop_scatter", scopDig = "scop_dig";
    Obj hun;
    std::vector<Obj> huns;
    Obj doorPoint;
    std::vector<engine::Ref<haeScript>> haes;
    engine::Ref<niwatoriGroupScript> niwaGroup;
    bool isScatter = false;
    float carSpeed = 10;

    static constexpr int kLoads = 12, kFlies = 6;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void parentStart() override;

    void run();
    void loop();
    void reset();

    // The cart: thin forwards to the one drive.
    void carPosition(float posX, bool room) { cart().carPosition(posX, room); }
    RoutineHandle carCross(std::string name) { return cart().carCross(std::move(name)); }
    RoutineHandle moveCar(float posX, int muki, std::string add) { return cart().moveCar(posX, muki, std::move(add)); }
    RoutineHandle backCar(float posX) { return cart().backCar(posX); }

    // This hour's own way of taking a thing (it hides the base's form): shown when active.
    RoutineHandle getMiddle(Obj haveObj, float diffX, float diffY, bool active);

    Routine ready() { return _ready(false); }
    Routine ready_weaker() { return _ready(true); }
    Routine huntori() { return _huntori(false); }
    Routine huntori_weaker() { return _huntori(true); }
    Routine gotoHatake() { return _gotoHatake(false); }
    Routine gotoHatake_weaker() { return _gotoHatake(true); }
    Routine hunScatter() { return _hunScatter(false); }
    Routine hunScatter_weaker() { return _hunScatter(true); }
    Routine hatakeShake() { return _hatakeShake(false); }
    Routine hatakeShake_weaker() { return _hatakeShake(true); }
    Routine scatterSe();

private:
    Cart cart() { return {*this, car, carAni, CartSettings::hour8()}; }
    Routine _getMiddle(Obj haveObj, float diffX, float diffY, bool active);
    Routine _ready(bool weaker);
    Routine _huntori(bool weaker);
    Routine _gotoHatake(bool weaker);
    Routine _hunScatter(bool weaker);
    Routine _hatakeShake(bool weaker);
    Routine digAt(const std::string& form, float x, int facing);
    void mark(const std::string& form, const std::string& step, const std::string& detail = {});
    core::cameraTargetScript* camera() const;
    void cameraFollow(const Obj& obj);
    void cameraMove(float x, float y, float duration);
    RoutineHandle letterBox(bool open);
    Obj load(int i) const;
    engine::GameObject* fly(int i) const;
    void show(const Obj& o, bool active);
    void scopToCart();

    struct FlyHome {
        Obj parent;
        engine::Vec2 center;
    };
    std::vector<FlyHome> flyHomes_;  // where each fly was at activation
};

}  // namespace hours
