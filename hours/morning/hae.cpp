/*
 * Keeps the object flying by drawing a fresh set of random points around the centre, sending it
 * along them as one linear path in local coordinates, and waiting out the path's duration before
 * drawing again; changeParent swaps the centre and starts this loop anew.
 */
#include "hours/morning/hae.hpp"

#include "engine/random.hpp"

namespace hours {

void haeScript::fields(engine::Fields& f) {
    f.add("areaHalfLength", &haeScript::areaHalfLength).add("centerDiff", &haeScript::centerDiff);
}

void haeScript::start() { flight_ = startRoutine(haeFly(), "haeFly"); }

engine::Routine haeScript::haeFly() {
    for (;;) {
        // With 5: -6 to 4 around the centre on both axes.
        for (engine::Vec3& p : lines) {
            const int x = engine::random().rangeInt(-areaHalfLength - 1, areaHalfLength);
            const int y = engine::random().rangeInt(-areaHalfLength - 1, areaHalfLength);
            p = {static_cast<float>(x) + centerDiff.x, static_cast<float>(y) + centerDiff.y, 0};
        }
        const double d = engine::random().rangeFloat(4, 5.5f);
        engine::TweenOptions o;
        o.ease = engine::Ease::Linear;
        path_ = world().tweens().localPath(gameObject(), {lines.begin(), lines.end()}, d, o);
        co_await engine::seconds(d);
    }
}

void haeScript::changeParent(engine::GameObject* parent, float diffX, float diffY) {
    gameObject().setParent(parent, true);
    centerDiff = {diffX, diffY};
    // The old loop is stopped as well as its path, or it would wake later and lay a second path
    // over the new one.
    world().tweens().kill(path_);  // where it is, not where the path ends
    stopRoutine(flight_);
    flight_ = startRoutine(haeFly(), "haeFly");
}

}  // namespace hours
