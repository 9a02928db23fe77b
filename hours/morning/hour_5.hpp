#pragma once
// Hour 5: the start of the farm day before sunrise. The man wakes beside the
// dog and pets it, takes the lantern to the barn, carries four bundles of hay
// to the animals, comes back, switches on the room light and the radio, pets
// the dog at length and sits down at the window while the dog sleeps.
#include <string>
#include <vector>

#include "core/lights.hpp"
#include "core/scene/time_zone_script.hpp"
#include "hours/morning/niwatori.hpp"
#include "hours/morning/usi.hpp"

namespace hours {

class _5 : public core::timeZoneScript {
public:
    std::string bedIdle = "bed_idle", bedOut = "bed_out";
    Obj doorOpen_room, doorOpen_farm, doorOpen_myhouse;
    engine::Ref<core::lightScript> lantern;
    engine::Ref<usiGroupScript> usiGroup;
    engine::Ref<usiScript> uma;
    engine::Ref<niwatoriGroupScript> niwaGroup;
    std::vector<Obj> hosikusas;  // the hay bundles: the first four are carried
    engine::Color roomLightColor;
    Obj cop, cup;

    static constexpr size_t kBundles = 4;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void awake() override;

    void run();
    void loop();
    void reset();

    Routine wakeUp() { return _wakeUp(false); }
    Routine wakeUp_weaker() { return _wakeUp(true); }
    Routine esayari() { return _esayari(false); }
    Routine esayari_weaker() { return _esayari(true); }

private:
    Routine _wakeUp(bool weaker);
    Routine _esayari(bool weaker);
    Routine hay(const char* form, size_t i);
    Routine petting(const char* form);
    // The weak dog's walks wait for it every 100 units.
    RoutineHandle manWalk(bool weaker, float x, int muki, const std::string& add);
    RoutineHandle letterBox(bool open);
    void showDog(bool shown);
    void inTheHouse(float manX, float dogX);  // the end picture's places: room, table hidden
    Obj lanternObject() const;
    Obj bundle(size_t i) const;
};

}  // namespace hours
