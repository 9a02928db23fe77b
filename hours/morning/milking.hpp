#pragma once
// The milking in the barn, one routine for the morning and the evening milking
// hours: the machine pushed to the stand, the three cows in array order, each
// coupled, milked for a long stretch while the pump ticks and the dog dozes,
// uncoupled and let go, and the tank emptied at the wall after the first two.
// The hours differ in the music, the weak dog's part and how a milked cow goes.
#include "core/scene/time_zone_script.hpp"
#include "hours/morning/niwatori.hpp"
#include "hours/morning/usi.hpp"

namespace hours {

class milkingHour : public core::timeZoneScript {
public:
    Obj doorOpen, doorClose;
    engine::Ref<engine::SpriteAnimator> milkMachine;
    engine::Ref<usiGroupScript> usiGroup;
    engine::Ref<niwatoriGroupScript> niwaGroup;
    Obj leftExit;
    bool isMilkPush = false;

    static void fields(engine::Fields& f);

    Routine milkPushSe();

protected:
    struct MilkingForm {
        const char* name;  // its step markers' name
        bool weaker;
        bool evening;  // the evening milking: no music, the cows let go in the barn
    };
    Routine milking(MilkingForm form);
    Routine emptyTank();

    void mark(const char* form, int step, int cow = -1);
    engine::GameObject* machine() const { return milkMachine ? &milkMachine->gameObject() : nullptr; }
    // The machine rides with the man (keeping its place in the world) or stays where it stands.
    void machineRides(bool withTheMan);
    void machineDefault();
    void barnDoorsOpen(bool open);
    // The herd and the flock shown, wandering the barn and the coop.
    void animalsIntoTheBarn();
    usiScript* cow(int index) const;
};

}  // namespace hours
