#pragma once
// Hour 13: mowing. The man harnesses the horse to the mower in the yard, drives
// out to the field and mows it in endless legs, leftward and rightward. Three
// rows of long grass sway; the mower's cutter lays down the row being mowed, and
// after each leg that row fades out and grows again as the back row. The dog
// follows and sits at each end; the weak dog rides along and sleeps at the edge.
#include <array>
#include <string>
#include <vector>

#include "hours/morning/cart_drive.hpp"
#include "hours/morning/kusa_naga.hpp"
#include "hours/noon/noon_hour.hpp"

namespace hours {

class _13 : public noonHour, public mowingHour {
public:
    static constexpr int kRows = 3, kVariants = 5, kSwayFrames = 3, kSpritesPerVariant = 6;
    static constexpr size_t kBladeSprites = (kVariants - 1) * kSpritesPerVariant + kSwayFrames;  // 27
    static constexpr size_t kCurves = 10;
    static constexpr float kParkedX = 282;

    Obj car;
    engine::Ref<engine::SpriteAnimator> carAni;
    Obj bouSet, usiGroup, niwaGroup;
    Obj kusa_naga_prefab;
    std::vector<std::string> kusaNagaSprites;  // variant num's sway frame f at num * 6 + f

    // The mower's states; after 2030 they hold the robot's names for good.
    std::string carIdle = "idle", carIdleClose = "idle_close", carIdleFather = "idle_father",
                carIdleFatherClose = "idle_father_close", risein = "risein", riseinClose = "risein_close",
                getoff = "getoff", getoffClose = "getoff_close";

    bool isDogInCar = false;
    bool first = true;  // the next leftward leg starts the music
    float addPosX = -200;
    bool mukiSwitch = false;  // facing of the next regrown row: false left, true right
    std::vector<engine::Ref<engine::SpriteRenderer>> kusaGroup0, kusaGroup1, kusaGroup2;
    std::array<std::vector<engine::Ref<engine::SpriteRenderer>>*, kRows> kusaGroups{};
    std::vector<engine::Ref<kusa_nagaScript>> kusaList;  // every blade built, for the sway
    float duration = 5;
    float time = 0;
    int animationNumber = -1;
    int curveNumber = 0;
    std::array<bool, kRows> second{};  // row g was built before: its blades are reused
    float carSpeed = 15;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    std::string checkLoaded(const std::vector<engine::GameObject*>& loaded) const override;
    void update() override { kusaUpdate(); }

    // The row being mowed; the cutter reads it.
    int groupNumber() const override { return groupNumber_; }

    void run() override;
    void loop();
    void reset();

    // Row indexes wrap in 0 to 2.
    static int kn(int num) { return num == kRows ? 0 : num == -1 ? kRows - 1 : num; }
    void kusaSetup(int muki, int order, int groupNum, bool gray);
    void kusaUpdate();
    RoutineHandle turnKusaSetup() { return startRoutine(_turnKusaSetup(), "turnKusaSetup"); }

    RoutineHandle ready() { return startRoutine(_ready(false), "ready"); }
    RoutineHandle ready_weaker() { return startRoutine(_ready(true), "ready_weaker"); }
    RoutineHandle cutting() { return startRoutine(_cutting(false), "cutting"); }
    RoutineHandle cutting_weaker() { return startRoutine(_cutting(true), "cutting_weaker"); }

    void carPosition(float posX, bool room) { cart().carPosition(posX, room); }
    RoutineHandle carCross(std::string name) { return cart().carCross(std::move(name)); }
    RoutineHandle moveCar(float posX, int muki, std::string add) { return cart().moveCar(posX, muki, std::move(add)); }
    RoutineHandle dogInCar() { return cart().dogInCar(&isDogInCar); }
    RoutineHandle getOn(const std::string& state) { return cart().getOn(state); }
    RoutineHandle getOff(const std::string& state) { return cart().getOff(state); }

private:
    int groupNumber_ = 0;
    mutable bool spriteMissSaid_ = false;

    Cart cart() { return {*this, car, carAni, CartSettings::hour13()}; }
    Routine _turnKusaSetup();
    Routine _ready(bool weaker);
    Routine _readyWeakerRide();
    Routine _cutting(bool weaker);
    Routine _leg(bool weaker, bool leftward);

    void startRows();
    void robotNames();
    void mowing(bool on);
    void destroyBlades();
    void rowColliders(int g, bool on);
    void bladeSprite(engine::SpriteRenderer& sprite, int num, int frame);
    void startAnimals();
    void stopAnimals();
    void marker(const char* routine, int step);
    void marker(const char* routine, const char* step, const char* detail);
};

}  // namespace hours
