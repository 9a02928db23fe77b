/*
 * Resumes the desk work with man and dog already in place: unless seatedStart returns true, run
 * starts ready, which waits a frame, sets both poses and starts machineCreate.
 */
#include "hours/evening/hour_21.hpp"

namespace hours {

const engine::MessageTable* _21::messages() const {
    static const engine::MessageTable table{{"run", &_21::run}, {"reset", &_21::reset}};
    return &table;
}

void _21::run() {
    if (seatedStart("run")) return;
    startRoutine(ready(), "ready");
}

Routine _21::ready() {
    mark("ready 1");
    co_await engine::nextFrame();

    mark("ready 2");
    fatherCross(work + "0");
    dogCross(huseUnderSleep);
    startRoutine(machineCreate(), "machineCreate");
}

}  // namespace hours
