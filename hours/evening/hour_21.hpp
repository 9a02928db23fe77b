#pragma once
// Hour 21: the desk work goes on from the start, the man already seated and
// the dog already asleep; the same for a weak dog. No steady-state entry.
#include "hours/evening/desk_work.hpp"

namespace hours {

class _21 : public deskWorkScript {
public:
    static void fields(engine::Fields& f) { deskWorkScript::fields(f); }
    const engine::MessageTable* messages() const override;

    void run();
    void reset() { deskReset(); }

    Routine ready();
};

}  // namespace hours
