#pragma once
// The night: the man leaves his desk and goes to bed beside the sleeping dog,
// then the dream of the day count takes the screen, rechecked every second.
// After 2030 the robot reads in the chair and one random dream holds the night.
#include <string>
#include <vector>

#include "core/scene/time_zone_script.hpp"
#include "story/story_common.hpp"

namespace story {

class sleepMachinePartsScript;

class dreamParent : public core::timeZoneScript {
public:
    int dreamNumber = 0;
    std::vector<Obj> dreams;  // dream_0 .. dream_5
    Ref<sleepMachinePartsScript> partsScript;
    Obj deskLight, isu, danboll, doorOpen_room;
    engine::Color roomLightColor{1, 0.9f, 0.7f, 1};
    Obj lightRoom, chair;
    std::string chairEmptySprite;
    const std::string work = "desk_work_", sit = "desk_sit", stand = "desk_stand", danbollGet = "danboll_get",
                      bedIdle = "bed_idle", bedOut = "bed_out", bedIn = "bed_in";
    bool first = false;

    static constexpr size_t kDreams = 6;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void awake() override;

    void firstDream();
    void run();
    void reset();
    void resetDream();
    void lightColor(Obj obj);

    // The routine "run" starts: 0 sleepAll, 1 sleepDog, 2 inDream, 3..5 their robot forms.
    static int routineFor(bool over2030, bool first, int hour);
    // The dream of the day count.
    static int dreamOfDays(int days) { return days < 5 ? (days < 0 ? 0 : days) : 5; }

    Routine sleepAll();
    Routine sleepDog(bool robot);
    Routine sleepAll_2030();
    Routine inDream();
    Routine inDream_2030();
    // From the walk to the bed to the dream: the steps from `step` on, marked name + number.
    Routine toBed(std::string name, int step, bool robot);

private:
    void resetLights();
    void startDream(int number);
    void stopDream(int number);
    std::vector<Obj> dreams_;  // checked at set-up
};

}  // namespace story
