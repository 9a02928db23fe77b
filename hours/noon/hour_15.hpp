#pragma once
// Hour 15: hay into the barn. The man leads the horse and wagon out to the
// meadow on the left, turns it at the meadow's end, rakes ten heaps and lifts
// each onto the wagon, drives home, backs the wagon into the barn, forks the
// ten loads off one by one, drives out, turns and goes again, all hour long.
// The weak dog is carried into the wagon, sleeps at the meadow's edge and
// follows only every third heap. There is no "loop": a restart plays "run".
#include <string>
#include <vector>

#include "engine/mathutil.hpp"
#include "hours/morning/cart_drive.hpp"
#include "hours/morning/niwatori.hpp"
#include "hours/morning/usi.hpp"
#include "hours/noon/noon_hour.hpp"

namespace hours {

class _15 : public noonHour {
public:
    static constexpr int kLoads = 10, kStrokes = 3;
    static constexpr float kFirstHeap = -900, kHeapStep = 20;

    Obj car;
    engine::Ref<engine::SpriteAnimator> carAni;
    Obj bouSet, soukoDoor;
    Obj hosikusaFieldPrefab;
    Obj hosikusaField;  // the meadow, from "run" to "reset"
    std::vector<std::string> hosikusa_carSprites;    // the load after 1 to 10 heaps
    std::vector<std::string> hosikusa_carrySprites;  // the heap after 1 to 3 strokes
    Obj hosikusa_car, hosikusa_carry;
    Obj fork, kumade, fork_sleep, kusakakusi;
    engine::Color houseKusaColor{1, 1, 1, 1};
    engine::Ref<usiGroupScript> usiGroup;
    engine::Ref<niwatoriGroupScript> niwaGroup;

    float addPosX = 0;  // nothing moves the turning place at the meadow's end
    float workPosition = kFirstHeap;
    int workCount = 0;
    float carSpeed = 10;

    const std::string kumadeMotion = "kumade", forkGet = "fork_get", forkPut = "fork_put", fork_ = "_fork";

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    std::string checkLoaded(const std::vector<engine::GameObject*>& loaded) const override;

    void run() override;
    void reset();

    // The wagon: thin forwards to the one drive.
    void carPosition(float posX, bool room) { cart().carPosition(posX, room); }
    RoutineHandle carCross(std::string name) { return cart().carCross(std::move(name)); }
    RoutineHandle moveCar(float posX, int muki, std::string add) { return cart().moveCar(posX, muki, std::move(add)); }
    RoutineHandle backCar(float posX) { return cart().backCar(posX); }

    Routine ready() { return _ready(false); }
    Routine ready_weaker() { return _ready(true); }
    Routine gotoGrass() { return _gotoGrass(); }
    Routine gotoGrass_weaker() { return _gotoGrass_weaker(); }
    Routine hosikusaAtume() { return _hosikusaAtume(false); }
    Routine hosikusaAtume_weaker() { return _hosikusaAtume(true); }
    Routine returnFarm() { return _returnFarm(false); }
    Routine returnFarm_weaker() { return _returnFarm_weaker(); }
    Routine hosikusaPut() { return _hosikusaPut(false); }
    Routine hosikusaPut_weaker() { return _hosikusaPut(true); }

private:
    Cart cart() { return {*this, car, carAni, CartSettings::hour15()}; }

    Routine _ready(bool weaker);
    Routine _gotoGrass();
    // The way out's steps 1 to 4: the lever off, the music, the man off ahead of the wagon.
    Routine _leaveTheYard(const char* form, bool weaker);
    Routine _gotoGrass_weaker();
    // The turn at the meadow's end and the first heap (the run's steps 8 to 16).
    Routine _turnAtTheMeadow(const char* form, bool weaker);
    Routine _hosikusaAtume(bool weaker);
    Routine _returnFarm(bool weaker);
    Routine _returnFarm_weaker();
    // The rake back onto the wagon (the way home's steps 1 to 7).
    Routine _rakeOntoTheCart(const char* form);
    // Backing into the barn and taking the fork (the way home's steps 13 to 21).
    Routine _intoTheBarn(const char* form, int step, bool weaker);
    Routine _hosikusaPut(bool weaker);
    // The man picks the dog up: both arms, it wakes in them.
    Routine _takeTheDog(const char* sound);
    // Steps 9 to 13 of both weak trips: the dog up in his arms, carried to cartSide and into the wagon.
    Routine _dogIntoTheCart(const char* form, float cartSide, int muki, const char* takeSound,
                            const char* inSound);
    // Five steps from firstStep: from behind the wagon he lifts the dog out and lays it on the ground.
    Routine _dogOutOfTheCart(const char* form, int firstStep, const char* takeSound, const char* downSound);

    void next(const char* routine);
    void mark(const char* routine, int step, const std::string& detail = {}) const;
    void show(const Obj& o, bool on) const;
    void picture(const Obj& o, const std::vector<std::string>& list, const char* field, int index) const;
    void tint(const Obj& o, const engine::Color& c) const;
    void cameraFollow(const Obj& o);
    float xOf(const Obj& o) const;
};

}  // namespace hours
