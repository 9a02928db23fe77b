#pragma once
// The base of the five last-work stages: the room's lamps follow the hour
// (off 6:00 to 19:59, on otherwise), checked every 10 s, and the lamp-lit
// props take the room light's colour.
#include <string>
#include <vector>

#include "core/scene/time_zone_script.hpp"
#include "story/story_common.hpp"

namespace story {

class sleepMachinePartsScript;

class timeZoneLastWorkScript : public core::timeZoneScript {
public:
    Obj deskLight, lightRoom;
    engine::Color roomLightColor{1, 0.9f, 0.7f, 1};
    std::vector<Obj> lightColorObjects;
    bool lightOn = false;
    int nowHour = -1;
    const std::string machine_sleep = "sleep", machine_sleep_open = "sleep_open",
                      machine_sleep_monitor = "sleep_monitor", machine_run = "run", machine_run_open = "run_open",
                      machine_run_close = "run_close";

    static void fields(engine::Fields& f);
    void parentStart() override;
    void parentReset(bool dreamParent) override;

    Routine timeColorChecker(std::vector<Obj> lightObjects);
    void timeColorCheck();
    void lightColor(Obj obj);
    // Lamps on at this hour.
    static bool lampsOnAt(int hour) { return hour < 6 || hour > 19; }

protected:
    // The common set-up of "run": the dog asleep under the desk, the room, the camera on the dog.
    void commonSetup();
    sleepMachinePartsScript* parts();
    // The "reset" of every working stage.
    void stageReset();
    // A shown prop that takes the lamp's light when the lamps are on.
    void showLit(const Obj& o);
    // The monitor stages' endless work: bursts at the machine's back, then the manual.
    // With the monitor, the machine's picture follows each burst.
    Routine monitorWork(Ref<engine::SpriteAnimator> machine, Obj setumeisho, std::string readSetumeisho,
                        bool monitor);
    // The number of cycles the monitor routine has finished (tests).
    int monitorCycles = 0;
};

}  // namespace story
