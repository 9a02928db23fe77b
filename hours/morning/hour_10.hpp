#pragma once
// Hour 10: the cheese making's second stage. At the stove the man closes the
// fire, scoops the whey, brings down the curd in its cloth, moves the mould and
// its stones, knocks the old mould open, carries the cheese through the door to
// the washing room and washes a second one; then, all hour long, he fetches a
// cheese, brushes it at the washing place and puts it back where it was.
#include <string>
#include <vector>

#include "core/scene/time_zone_script.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class _10 : public core::timeZoneScript {
public:
    Obj kamado_open, fire, kata, kata_old, kata_open;
    std::vector<Obj> rocks;  // the two weight stones
    Obj hammer_obj;
    std::vector<Obj> cheeses;  // 0 out of the mould, 1 washed with the cloth, 2 and 3 brushed
    Obj cup, doorOpen, burasi;

    const std::string cupGet = "cup_get", nunoWear = "nuno_wear", nunoGet = "nuno_get", nunoPut = "nuno_put",
                      cheeseWash = "cheese_wash", hammer = "hammer", nuno = "_nuno";
    bool isBurasiMix = false;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    void run();
    void loop();
    void reset();
    void burasiSe(bool play);

    Routine ready() { return _ready(false); }
    Routine ready_weaker() { return _ready(true); }
    Routine cheeseWashing() { return _cheeseWashing(false); }
    Routine cheeseWashing_weaker() { return _cheeseWashing(true); }

private:
    Routine _ready(bool weaker);
    Routine _cheeseWashing(bool weaker);
    Routine burasiMix();
    // Each put down or picked up the way the pass fetched it: standing or squatting.
    Routine takeOrPut(bool standing, bool take, Obj cheese);
    void mark(const char* form, int step);
    void checkFields() const;
    void startScene();
    void propsAfterReady();
    Obj item(const std::vector<Obj>& list, size_t i) const { return i < list.size() ? list[i] : Obj{}; }
    RoutineHandle cameraOffset(float x, float y, float duration);
};

}  // namespace hours
