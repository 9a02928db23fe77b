#pragma once
// Hour 9: the first stage of cheese making. The man pours three tanks of milk
// and two bottles into the cheese pot, stirs it from the step with the wooden
// paddle, plays with the dog (or strokes it while it sleeps), opens the stove
// and lights the fire; then, for the rest of the hour, he stirs for three
// minutes and stokes the fire four times, over and over.
#include <string>
#include <vector>

#include "core/scene/time_zone_script.hpp"

namespace hours {

using core::Obj;
using engine::Routine;

class _9 : public core::timeZoneScript {
public:
    Obj kamado_open;
    Obj fire;
    Obj hera;
    Obj bottle_nyusan;
    Obj bottle_rennet;
    std::vector<Obj> milkTanks;
    std::string milkIn = "milk_in", squatFire = "squat_fire", heraIn = "hera_in", heraMix = "hera_mix",
                bottleIn0 = "bottle_in_0", bottleIn1 = "bottle_in_1";
    bool isHeraMix = false;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void parentStart() override;

    void run();
    void loop();
    void reset();
    void heraMixSe(bool play);

    Routine ready() { return _ready(false); }
    Routine ready_weaker() { return _ready(true); }
    Routine milkMix() { return _milkMix(false); }
    Routine milkMix_weaker() { return _milkMix(true); }

private:
    Routine _ready(bool weaker);
    Routine _milkMix(bool weaker);
    Routine heraMixSeLoop();
    Routine milkTank(std::string form, int i);
    Routine pourBottle(std::string form, int first, Obj bottle, float pickX, float putX, std::string knockGet,
                       std::string knockPut, std::string pour);
    Routine climbStep();
    Routine stepDown();
    Routine takeHera();
    Routine putHeraBack(std::string se);
    void mark(const std::string& form, const std::string& step, const std::string& suffix = {});
    void cameraMove(float x, float y, float duration);
    void dogScale(float scale);
    void backHome(const Obj& prop);
};

}  // namespace hours
