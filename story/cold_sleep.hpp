#pragma once
// The cold sleep: the running machine in the room with the dog inside, then
// the dreams in rotation, the rocking-chair dream at night and by day one of
// the five others for 5 to 59 minutes, never the same twice in a row.
#include <string>
#include <vector>

#include "core/scene/time_zone_script.hpp"
#include "story/story_common.hpp"

namespace story {

class sleep : public core::timeZoneScript {
public:
    int dreamNumber = 0;
    std::vector<Obj> dreams;
    Ref<engine::SpriteAnimator> machine;
    Obj danboll, deskLight, lightRoom;
    engine::Color roomLightColor{1, 0.9f, 0.7f, 1};
    const std::string machine_run = "run";

    static constexpr size_t kDreams = 6;
    static constexpr int kNightDream = 5;

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;
    void awake() override;
    void parentStart() override;

    void run();
    void reset();
    void dreamReset() { parentReset(true); }
    Routine sleepMachine();
    Routine inDream(bool endevent);
    void timeColorCheck();
    void lightColor(Obj obj);

    // The next dream: 5 at night (or for the farewell's first one), else a day dream 0..4
    // other than the last; r is the random step 1..4.
    static int nextDream(int last, bool night, bool endevent, int r);
    static bool nightHour(int hour) { return hour < 6 || hour >= 20; }

private:
    void showDream(int number, bool on);
    std::vector<Obj> dreams_;
};

}  // namespace story
