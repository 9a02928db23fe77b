/*
 * Each message handler goes through record, which appends the message's name to the component's
 * own list and, with tracing on, reports it with the object's path. loopRuleOf reads the restart
 * rule from whichever scene component an object carries.
 */
#include "core/stand_ins.hpp"

#include "core/scene/time_zone_script.hpp"
#include "engine/trace.hpp"

namespace core {

void sceneRecorder::fields(engine::Fields& f) {
    f.add("restartLoop", &sceneRecorder::restartLoop).add("loopSecond", &sceneRecorder::loopSecond);
}

const engine::MessageTable* sceneRecorder::messages() const {
    static const engine::MessageTable table{
        {"run", &sceneRecorder::run},
        {"loop", &sceneRecorder::loop},
        {"reset", &sceneRecorder::reset},
        {"carryEvent", &sceneRecorder::carryEvent},
        {"firstDream", &sceneRecorder::firstDream},
    };
    return &table;
}

void sceneRecorder::record(const char* message) {
    received.emplace_back(message);
    if (engine::trace().enabled()) engine::trace().step(gameObject().path(), message);
}

LoopRule loopRuleOf(const engine::GameObject& sceneObject) {
    // A scene object without the rule never restarts into the loop.
    if (const auto* s = sceneObject.getComponent<timeZoneScript>()) return {s->restartLoop, s->loopSecond};
    // Reached only when the object has no timeZoneScript, so that component's values win if an
    // object carries both.
    if (const auto* r = sceneObject.getComponent<sceneRecorder>()) return {r->restartLoop, r->loopSecond};
    return {};
}

}  // namespace core
