#pragma once
// Hour 7: the milking in the barn. The man pushes the milking machine to the
// stand, calls the three cows one after another and milks each for a long
// stretch while the dog lies beside him and dozes off; after the first two
// he empties the tank at the wall.
#include "hours/morning/milking.hpp"

namespace hours {

class _7 : public milkingHour {
public:
    static void fields(engine::Fields& f) { milkingHour::fields(f); }
    const engine::MessageTable* messages() const override;

    void run();
    void reset();

    Routine ready() { return _ready(false); }
    Routine ready_weaker() { return _ready(true); }
    Routine milk() { return milking({"milk", false, false}); }
    Routine milk_weaker() { return milking({"milk_weaker", true, false}); }

private:
    Routine _ready(bool weaker);
};

}  // namespace hours
