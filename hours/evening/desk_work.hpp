#pragma once
// The desk work of the evening, shared by hours 20 and 21: the man seated at
// the desk working on the cold-sleep machine for ever, long runs of short work
// motions with a turn on the chair now and then and a trip to the box between
// runs; the desk lamp and its light on the actors, the chair, the box and the
// machine's parts; and after 2030 the robot reading at the desk instead.
#include <string>

#include "core/scene/time_zone_script.hpp"

namespace story {
class sleepMachinePartsScript;
}

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class deskWorkScript : public core::timeZoneScript {
public:
    Obj deskLight;      // the lit desk lamp
    Obj isu;            // the desk chair
    Obj danboll;        // the box beside the desk
    Obj doorOpen_room;  // the open door to the bedroom (hour 20 only)
    engine::Color roomLightColor{1, 1, 1, 1};
    Obj lightRoom;  // the lamp's glow in the room
    Obj chair;      // the chair of the robot form
    std::string chairEmptySprite;
    engine::Ref<story::sleepMachinePartsScript> partsScript;

    // The desk work's counters, read by the tests: motions in this run, motions
    // before the next turn, the current motion and the motion counter.
    int length = 0, arrowCount = 0, aniNum = 0, i = 0;

    static void fields(engine::Fields& f);

    void lightColor(Obj obj);
    Routine machineCreate();
    Routine bookRead_2030();

protected:
    const std::string work = "desk_work_", sit = "desk_sit", stand = "desk_stand", danbollGet = "danboll_get";

    void mark(std::string marker) const;
    // The machine's parts looked up afresh and set to the build progress of now.
    void partsSetup();
    // The lamp on: its light on the actors and the shown parts, the chair and box tinted, the glow.
    void deskLights();
    // Every sprite of the house takes roomLightColor, or the zone's colour again.
    void roomLamp(bool on);
    // Man at his chair, dog under the desk, the room, the camera: the seated start of
    // _20's loop and _21's run. True when the robot form reads instead.
    bool seatedStart(const std::string& form);
    void deskReset();
    // Entry k of one of the table's sound arrays; empty when the table holds fewer.
    enum class Sounds { work, danbollAsaru, book, switchOn };
    std::string clip(Sounds array, int k);
    // Each of those arrays shorter than the desk work needs is said once, naming its field.
    void checkSoundTable();

private:
    bool partsMissingSaid_ = false;
    bool soundsChecked_ = false;
};

}  // namespace hours
