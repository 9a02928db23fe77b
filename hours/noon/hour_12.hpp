#pragma once
// Hour 12: lunch. The man stokes the kitchen stove, fills the pot, carries the
// day's parcel in from the front door, cooks pasta, plays with the dog, serves
// and sits down to an endless lunch while the dog has its own under the table.
// The weak dog sleeps through it; after 2030 the robot only drinks at the table.
#include <string>
#include <vector>

#include "hours/noon/noon_hour.hpp"

namespace hours {

class _12 : public noonHour {
public:
    Obj bottle, dish, dishPasta, dishPastaSauce, sauceKan, sauceKan_open, cop;
    std::vector<std::string> copSprites;  // [0] the empty cup, [1] the full one
    Obj ladle, yuge, dogdish, dogfood_food, hisyaku, kamado_open, danboll, danboll_put;
    Obj door_myhouse_open, door_room_open;

    // The man's lunch states; the robot's lunch puts its own window states here for good.
    std::string pastaIn = "pasta_in", pastaGet = "pasta_get", pastaSauce = "pasta_sauce", pasta = "lunch_pasta",
                water = "lunch_water", eat = "lunch_eat", window = "lunch_window", windowIdle = "lunch_window_idle",
                windowReturn = "lunch_window_return";

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    std::string checkLoaded(const std::vector<engine::GameObject*>& loaded) const override;

    void parentStart() override;
    void run() override;
    void loop();
    void reset();

    RoutineHandle danbollCarry() { return startRoutine(_danbollCarry(false), "danbollCarry"); }
    RoutineHandle danbollCarry_weaker() { return startRoutine(_danbollCarry(true), "danbollCarry_weaker"); }
    RoutineHandle pastaCooking() { return startRoutine(_pastaCooking(false), "pastaCooking"); }
    RoutineHandle pastaCooking_weaker() { return startRoutine(_pastaCooking(true), "pastaCooking_weaker"); }
    RoutineHandle lunch() { return startRoutine(_lunch("lunch"), "lunch"); }
    RoutineHandle lunch_weaker() { return startRoutine(_lunch("lunch_weaker"), "lunch_weaker"); }
    RoutineHandle dogLunch() { return startRoutine(_dogLunch("dogLunch"), "dogLunch"); }
    RoutineHandle dogLunch_weaker() { return startRoutine(_dogLunch("dogLunch_weaker"), "dogLunch_weaker"); }
    RoutineHandle waterDrink_2030() { return startRoutine(_waterDrink_2030(), "waterDrink_2030"); }
    RoutineHandle lunch_2030() { return startRoutine(_lunch_2030(), "lunch_2030"); }

private:
    bool machineMissingSaid = false;
    // The shared table glass is no prop of this hour: its drawing order comes back by hand.
    int copOrder = 0;

    Routine _danbollCarry(bool weaker);
    Routine _pastaCooking(bool weaker);
    Routine _lunch(const char* form);
    Routine _dogLunch(const char* form);
    Routine _waterDrink_2030();
    Routine _lunch_2030();
    // The cup's water, from the table and back: the cooking's and the robot's.
    struct CupRound {
        std::string form;
        int firstStep;
        int knock;  // the dipper's knock; the cup's are the next two
        std::string putSound;
        float tableX, cupX;
    };
    Routine _fillTheCup(CupRound round);
    Routine _drink();
    Routine _lookOutOfTheWindow();
    // The man plays state with the dog in his picture, the dog itself hidden; then it shows again.
    Routine _dogInHisArms(std::string state, float duration);

    void copSprite(size_t index);
    void show(const Obj& o, bool on);
    void camera(float x, float y, float duration);
    void bowlUnderTheTable(bool withFood);
    void machinePartsSetup();
};

}  // namespace hours
