/*
 * Puts the parcel delivery in front of an hour's own run. carryEvent starts a coroutine that plays
 * the delivery, closes the letterbox, resets the delivery and calls run behind the closed picture.
 * isCarry is shared with carryCleanUp: it is true until just before run, so a cleanup in that time
 * takes the delivery down, and a later one does nothing.
 */
#include "hours/noon/noon_hour.hpp"

#include "core/main_script.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"
#include "hours/noon/delivery.hpp"

namespace hours {

void noonHour::mark(const std::string& routine, int step) const {
    if (engine::trace().enabled()) engine::trace().step(gameObject().path(), routine + " " + std::to_string(step));
}

engine::GameObject* noonHour::deliveryObject() const {
    engine::GameObject* zone = world().findWithTag("TimeZone");
    engine::GameObject* o = zone ? zone->findChild("delivery") : nullptr;
    if (!o) engine::logError(gameObject().path(), ": no child \"delivery\" under the object tagged \"TimeZone\"");
    return o;
}

void noonHour::carryEvent() { startRoutine(_carryEvent(), "_carryEvent"); }

Routine noonHour::_carryEvent() {
    mark("carryEvent", 1);
    isCarry = true;
    if (engine::GameObject* o = deliveryObject()) {
        o->setActive(true);  // binds it the first time; later deliveries reuse what it saved then
        if (delivery* d = o->getComponent<delivery>()) {
            co_await d->carryEvent();
        } else {
            engine::logError(o->path(), ": no delivery component");
        }
    }

    mark("carryEvent", 2);
    if (main) co_await main->letterBoxClose(1);

    mark("carryEvent", 3);
    if (engine::GameObject* o = deliveryObject())
        if (delivery* d = o->getComponent<delivery>()) d->reset();
    // Cleared before run, so that a reset during the hour itself is not taken for one during the
    // delivery; _15 would then keep its meadow.
    isCarry = false;
    run();
    co_await wait(1);

    mark("carryEvent", 4);
    if (main) co_await main->letterBoxOpen(1);
}

bool noonHour::carryCleanUp() {
    if (!isCarry) return false;
    if (engine::GameObject* o = deliveryObject()) {
        if (delivery* d = o->getComponent<delivery>()) d->reset();
        o->setActive(false);
    }
    isCarry = false;
    return true;
}

}  // namespace hours
