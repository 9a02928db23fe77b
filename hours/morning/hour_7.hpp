#pragma once
// Hour 7: the milking in the barn. The man pushes the milking machine to the
// stand, calls the three cows one after another and milks each for a long
// stretch while the dog lies beside him and dozes off; after the first two
// he empties the tank at the wall.
#include "core/scene/time_zone_script.hpp"
#include "hours/morning/niwatori.hpp"
#include "hours/morning/usi.hpp"

namespace hours {

class _7 : public core::timeZoneScript {
public:
    Obj doorOpen, doorClose;
    engine::Ref<engine::SpriteAnimator> milkMachine;
    engine::Ref<usiGroupScript> usiGroup;
    engine::Ref<niwatoriGroupScript> niwaGroup;
    Obj leftExit;
    bool isMilkPush = false;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    void run();
    void reset();

    Routine ready();
    Routine ready_weaker();
    Routine milk() { return _milk(false); }
    Routine milk_weaker() { return _milk(true); }
    Routine milkPushSe();

private:
    Routine _ready(bool weaker);
    Routine _milk(bool weaker);
    Routine emptyTank();
    void mark(const char* form, int step, int cow = -1);
    engine::GameObject* machine() const { return milkMachine ? &milkMachine->gameObject() : nullptr; }
    void machineRides(bool withTheMan);
};

}  // namespace hours
