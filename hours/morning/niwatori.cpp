/*
 * Gives a chicken its two ranges and its cycle, and lets the group pass one command to the whole
 * flock. start_room() and start_world() differ in range, floor and sorting order; farmWalker does
 * the placing, stopping and walking.
 */
#include "hours/morning/niwatori.hpp"

#include "core/lights.hpp"
#include "engine/random.hpp"

namespace hours {

void niwatoriScript::fields(engine::Fields& f) {
    core::publicAction::fields(f);
    f.add("niwaAni", &niwatoriScript::niwaAni);
}

void niwatoriScript::start_room(bool restart) { startWander(kCoopLeft, kCoopRight, kCoopFloor, restart); }

void niwatoriScript::start_world() { startWander(kOutsideLeft, kOutsideRight, kOutsideFloor, false); }

Routine niwatoriScript::cycle() {
    // Does not end by itself; startWander() or callFather() stops it from outside.
    for (;;) {
        co_await walk(static_cast<float>(ranPos()));
        co_await engine::seconds(engine::random().rangeFloat(5, 15));
    }
}

void niwatoriGroupScript::fields(engine::Fields& f) { f.add("niwas", &niwatoriGroupScript::niwas); }

// The reflections stop with the group, so none is left running once it is disabled.
void niwatoriGroupScript::onDisable() { lightReflectionStop(); }

void niwatoriGroupScript::start_room() {
    for (const auto& ref : niwas)
        if (niwatoriScript* n = ref.get()) {
            // False gives each bird a new random place on every call.
            n->start_room(false);
            n->setSortingOrder(9);
        }
}

void niwatoriGroupScript::start_world() {
    for (const auto& ref : niwas)
        if (niwatoriScript* n = ref.get()) {
            n->start_world();
            n->setSortingOrder(-11);
        }
}

void niwatoriGroupScript::lightReflectionRiset() {
    for (const auto& ref : niwas)
        if (niwatoriScript* n = ref.get())
            if (auto* light = n->gameObject().getComponent<core::lightReflectionScript>()) light->riset();
}

void niwatoriGroupScript::lightReflectionStop() {
    for (const auto& ref : niwas)
        if (niwatoriScript* n = ref.get())
            if (auto* light = n->gameObject().getComponent<core::lightReflectionScript>()) light->stop();
}

}  // namespace hours
