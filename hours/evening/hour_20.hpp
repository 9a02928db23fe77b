#pragma once
// Hour 20: the man washes up, puts the room lamp out, opens the bedroom door,
// switches the desk lamp on, takes a part from the box and sits down to the
// desk work; the dog follows, sits by the desk and falls asleep.
#include "hours/evening/desk_work.hpp"

namespace hours {

class _20 : public deskWorkScript {
public:
    static void fields(engine::Fields& f) { deskWorkScript::fields(f); }
    const engine::MessageTable* messages() const override;

    void run();
    void loop();
    void reset();

    Routine ready() { return _ready(false); }
    Routine ready_weaker() { return _ready(true); }
    // The dog's own dozing off beside the desk. Not the base's dogSleep, which
    // dogWaitMove("sleepSet") starts: that one stays the base's.
    Routine dogSleep();

private:
    Routine _ready(bool weaker);
};

}  // namespace hours
