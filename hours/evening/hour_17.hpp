#pragma once
// Hour 17: the cows come home and are milked. The man fetches the first cow
// from the far end of the pasture and walks her home, the others join as he
// passes; in the barn he milks the three in turn, as in the morning, and lets
// each go to wander the barn again.
#include "hours/morning/milking.hpp"

namespace hours {

class _17 : public milkingHour {
public:
    Obj doorFarm;  // the barn door seen from outside

    static void fields(engine::Fields& f);
    const engine::MessageTable* messages() const override;

    void run();
    void loop();
    void reset();

    Routine ready() { return _ready(false); }
    Routine ready_weaker() { return _ready(true); }
    Routine milkReady() { return _milkReady(false); }
    Routine milkReady_weaker() { return _milkReady(true); }
    Routine milk() { return milking({"milk", false, true}); }
    Routine milk_weaker() { return milking({"milk_weaker", true, true}); }
    // Calls the cow home once the man passes within 40 of her.
    Routine usiGoHomeWait(engine::Ref<usiScript> usi);

private:
    Routine _ready(bool weaker);
    Routine _milkReady(bool weaker);
    void cowOrders(int order);
};

}  // namespace hours
