#pragma once
// What the four noon hours share: the first entry of a day into them plays
// the parcel delivery before the hour's own opening, and a reset while the
// delivery plays takes the delivery down as well.
#include "core/scene/time_zone_script.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class noonHour : public core::timeZoneScript {
public:
    // True while the delivery plays for this hour.
    bool isCarry = false;

    // The "carryEvent" answer: the delivery, then the same opening as "run".
    void carryEvent();
    virtual void run() = 0;

protected:
    Routine _carryEvent();
    // Run by each hour's reset after its own restoring: resets and hides the
    // delivery when the hour ended during it. True when it did.
    bool carryCleanUp();
    engine::GameObject* deliveryObject() const;
    void mark(const std::string& routine, int step) const;
};

}  // namespace hours
