/*
 * Drives the cows: wandering and grazing in barn or pasture, or grazing on one spot while they
 * wait. cycle() and milkWait() are the two endless behaviours and share grazeBout(). The group
 * starts its cows together and sets their drawing order.
 */
#include "hours/morning/usi.hpp"

#include "engine/log.hpp"
#include "engine/random.hpp"

namespace hours {

void usiScript::fields(engine::Fields& f) {
    core::publicAction::fields(f);
    f.add("usiAni", &usiScript::usiAni).add("speed", &usiScript::speed);
}

void usiScript::start_room(bool restart) {
    room = true;
    startWander(kBarnLeft, kBarnRight, kBarnFloor, restart);
}

void usiScript::start_world() {
    room = false;
    startWander(kPastureLeft, kPastureRight, kPastureFloor, false);
}

void usiScript::goHomeWait() {
    // Stopped first, or a walk still running would pull her away from -475.
    callFatherStop();
    gameObject().setPosition({-475, kPastureFloor, 0});
    left();
    startBehaviour(milkWait(), "milkWait");
}

// Runs inside the call walk, so it starts the grazing without stopBehaviour(), which would stop
// its own caller.
void usiScript::arrivedAtMilking() { startBehaviour(milkWait(), "milkWait"); }

Routine usiScript::cycle() {
    for (;;) {
        co_await walk(static_cast<float>(ranPos()));
        if (room) co_await engine::seconds(engine::random().rangeFloat(5, 60));
        // One to three bouts: the bound is drawn afresh at every test.
        for (int i = 0; i < engine::random().rangeInt(1, 4); ++i) co_await grazeBout();
    }
}

Routine usiScript::grazeBout() {
    // The eat_nod and eat_up clips play out in full; the two random waits add 10 to 80 seconds.
    co_await usiCross("eat_nod");
    usiCross("eat_catch");
    co_await engine::seconds(engine::random().rangeFloat(5, 20));
    co_await usiCross("eat_up");
    usiCross("eat");
    co_await engine::seconds(engine::random().rangeFloat(5, 60));
}

Routine usiScript::milkWait() {
    for (;;) co_await grazeBout();
}

void usiGroupScript::fields(engine::Fields& f) { f.add("usis", &usiGroupScript::usis); }

void usiGroupScript::awake() {
    size_t found = 0;
    // Counts only slots that are set: three entries with one empty report 2 cows. This is only
    // logged; the loops below skip empty slots.
    for (const auto& u : usis) found += u ? 1 : 0;
    if (usis.size() != 3 || found != 3)
        engine::logError("usiGroupScript on ", gameObject().path(), ": usis holds ", found, " cows, 3 expected");
}

void usiGroupScript::start_room() {
    for (size_t i = 0; i < usis.size(); ++i)
        if (usiScript* u = usis[i].get()) {
            u->start_room(false);
            u->setSortingOrder(-1 - static_cast<int>(i));  // the first cow in front
        }
}

void usiGroupScript::start_world() {
    for (const auto& ref : usis)
        if (usiScript* u = ref.get()) {
            u->start_world();
            u->setSortingOrder(-11);
        }
}

}  // namespace hours
