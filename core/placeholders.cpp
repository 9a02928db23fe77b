/*
 * Each component here starts one routine in start and does its work there, so its waits do not
 * block the caller. registerComponents enters both types in the registry under their own names.
 */
#include "core/placeholders.hpp"

#include "core/register.hpp"
#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"

namespace core {

void bootPlaceholder::fields(engine::Fields& f) {
    f.add("nextScene", &bootPlaceholder::nextScene).add("holdSeconds", &bootPlaceholder::holdSeconds);
}

void bootPlaceholder::start() { startRoutine(handOver(), "handOver"); }

engine::Routine bootPlaceholder::handOver() {
    co_await engine::seconds(holdSeconds);
    engine::logInfo("boot: loading \"", nextScene, "\"");
    world().loadScene(nextScene);
}

void farmPlaceholder::start() { startRoutine(reportClock(), "reportClock"); }

engine::Routine farmPlaceholder::reportClock() {
    // The loop has no exit of its own; the wait at its end is what hands control back between
    // passes.
    for (;;) {
        const engine::Clock* clock = world().services().deviceClock;
        const std::string now = clock ? clock->now().toString() : std::string("?");
        engine::logInfo("farm: device clock ", now);
        // Testing enabled first avoids building the path and the text when nothing is traced.
        if (engine::trace().enabled()) engine::trace().step(gameObject().path(), "clock " + now);
        co_await engine::seconds(1);
    }
}

void registerComponents() {
    auto& r = engine::ComponentRegistry::instance();
    r.add<bootPlaceholder>("bootPlaceholder");
    r.add<farmPlaceholder>("farmPlaceholder");
}

}  // namespace core
