/*
 * Throws clumps of hay behind the tedder's rake while it is over the field, and lets the dog run
 * after the rake without catching it. Once a frame the checker compares the rake's x with the
 * field, leaves the answer in isFlying and starts a separate fly routine per clump. Fly borrows a
 * pool entry, throws the clump and gives the entry back when its animation has ended. Follow reads
 * the same rake and isFlying, so the chase lasts only while a checker is running. The result of
 * check is returned, not stored: the caller has to put it into usable.
 */
#include "story/hay_fly.hpp"

#include <cmath>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/render/animator.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace story {

namespace {
// Frame times add up in binary: nine frames of 1/60 s must count as 0.15 s.
constexpr double kTimeSlack = 1e-6;
// Idle clumps wait at this height. They are moved out of the way, not destroyed, so that take can
// hand them out again.
constexpr float kPark = 1000;
}  // namespace

const TedderLeg& tedderLeg(bool leftward) {
    // Written out here, not read from HaySettings::addPosX: whoever moves the field there must
    // change this too. With -200 the left leg drives to -1150 and the right one to -650, both
    // beyond the field of -1100 to -700, so the turns are made off the hay.
    constexpr float L = -200;  // addPosX
    static const TedderLeg left{"left", true, 50, 40, L - 930, L - 950, -1, L - 937, L - 968, L - 902, L - 920,
                                L - 915, L - 933};
    static const TedderLeg right{"right", false, -50, -40, -665, -650, 1, -663, -632, -698, -680, -690, -667};
    return leftward ? left : right;
}

// Without a rake the answer is 0, which lies outside the default field, so the checker throws
// nothing.
float HayFly::rakeX() const {
    const engine::GameObject* t = turnPosition.get();
    return t ? t->position().x : 0;
}

// With d = 1 a rake at -812.5 gives -837.5 and lands at -838, while -811.5 gives -836.5 and lands
// at -836.
float HayFly::landing(float rakeX, float d) const {
    return static_cast<float>(std::nearbyint(static_cast<double>(rakeX) - d * settings.behind));  // halves to even
}

bool HayFly::check(const engine::Component& scene, bool quiet) const {
    const std::string where = scene.gameObject().path();
    if (!turnPosition) {
        if (!quiet) engine::logError(where, ": turnPosition is not set; no hay flies");
        return false;
    }
    const engine::GameObject* rake = turnPosition.get();
    // A rake under the wrong parent or at the wrong distance is only logged and does not make the
    // result false; a missing rake, player or state does.
    if (rake->parent() != car.get()) {
        if (!quiet) engine::logError(where, ": turnPosition is no child of the cart (car)");
    } else {
        const float ahead = rake->localPosition().x;
        // Both bounds are excluded, so exactly 10 or 20 is reported. The negated form also catches
        // a NaN, which fails every comparison.
        if (!(ahead > settings.rakeMin && ahead < settings.rakeMax) && !quiet)
            engine::logError(where, ": turnPosition sits ", ahead, " ahead of the cart, more than ", settings.rakeMin,
                             " and less than ", settings.rakeMax, " expected; the dog's chase may never end");
    }
    const engine::GameObject* clump = kusa_fryPrefab.get();
    const auto* player = clump ? clump->getComponent<engine::SpriteAnimator>() : nullptr;
    if (!player) {
        if (!quiet) engine::logError(where, ": kusa_fryPrefab has no animation player; no hay flies");
        return false;
    }
    const engine::AnimationLibrary* library = scene.world().services().animations;
    const engine::AnimationController* c = library ? library->find(player->controller) : nullptr;
    if (!library) return true;  // nothing to check against (a bare world)
    // Fly may draw any of these numbers, plays the state of that name and waits for its length, so
    // one gap rules out all hay. A controller that is not found fails at state 0.
    for (int s = 0; s < settings.states; ++s)
        if (!c || !c->state(std::to_string(s))) {
            if (!quiet)
                engine::logError(where, ": kusa_fryPrefab's controller '", player->controller,
                                 "' lacks the state \"", s, "\"; no hay flies");
            return false;
        }
    return true;
}

RoutineHandle HayFly::kusaFlyingChecker(core::timeZoneScript& scene) {
    return scene.startRoutine(checker(scene), "kusaFlyingChecker");
}

RoutineHandle HayFly::kusaFly(core::timeZoneScript& scene) { return scene.startRoutine(fly(scene), "kusaFly"); }

RoutineHandle HayFly::dogKusaFollow(core::timeZoneScript& scene, float posX) {
    return scene.startRoutine(follow(scene, posX), "dogKusaFollow");
}

Routine HayFly::checker(core::timeZoneScript& scene) {
    isFlyingCheck = true;
    double timer = 0;
    while (isFlyingCheck) {
        if (overField(rakeX())) {
            // Tested before this frame's time is added: at 60 frames a second nine frames gather
            // 0.15 s and the tenth throws. Time beyond the period is dropped, so a long frame
            // gives one clump, not several.
            if (timer + kTimeSlack >= settings.period) {
                if (usable) kusaFly(scene);
                timer = 0;
            }
            isFlying = true;
            timer += scene.world().time().deltaTime;
        } else {
            isFlying = false;  // the timer keeps what it gathered
        }
        co_await engine::nextFrame();
    }
    isFlying = false;
}

// Takes the first free entry whose clump still exists; entries with a dead clump are passed over
// but keep their place, because running fly routines remember their index.
size_t HayFly::take(core::timeZoneScript& scene) {
    for (size_t i = 0; i < kusaCheckList.size(); ++i)
        if (!kusaCheckList[i] && kusaList[i]) {
            kusaCheckList[i] = true;
            return i;
        }
    const Obj made = scene.prefabCreate(kusa_fryPrefab);
    engine::SpriteAnimator* player = made ? made->getComponent<engine::SpriteAnimator>() : nullptr;
    if (!player) {
        // A clump without a player cannot enter the pool, so it is destroyed here and not left
        // behind in the scene.
        if (made) scene.world().destroy(made.get());
        return kusaList.size();
    }
    kusaList.emplace_back(player);
    kusaCheckList.push_back(true);
    return kusaList.size() - 1;
}

Routine HayFly::fly(core::timeZoneScript& scene) {
    const size_t i = take(scene);
    if (i >= kusaList.size()) co_return;
    const Ref<engine::SpriteAnimator> clump = kusaList[i];
    engine::SpriteAnimator* player = clump.get();
    const Obj o(&player->gameObject());
    const float side = core::publicAction::random(1) > 0.5f ? 1.f : -1.f;
    o->setLocalScale({side, 1, o->localScale().z});
    const engine::GameObject* c = car.get();
    // Only the sign of the cart's scale counts, so a stretched cart throws no farther. A missing
    // cart counts as facing right.
    const float d = c && c->localScale().x < 0 ? -1.f : 1.f;
    const int s = engine::random().rangeInt(0, settings.states);  // "0" to "3"
    const std::string state = std::to_string(s);
    player->crossFade(state, 0);
    const float x = rakeX();
    // The throw starts a third of the way to the landing point: for a rake at -800 and d = 1 it
    // goes from about -808.3 to -825.
    o->setPosition({x - d * settings.behind / 3, settings.ground, o->position().z});
    const float to = landing(x, d);
    engine::traceObject("kusaFly", o.get(), [&] { return nlohmann::json{{"from", x}, {"to", to}, {"state", s}}; });
    scene.moveTo(o, to, settings.ground, settings.flight);
    // The clump stays where it landed until its animation ends. It may be destroyed during this
    // wait, so the raw player pointer is not used afterwards and the object is fetched again
    // through its Ref.
    co_await engine::seconds(player->stateLength(state));

    if (engine::GameObject* still = o.get()) still->setPosition({0, kPark, still->position().z});
    // The pool may have been emptied meanwhile: only this clump's own entry is freed.
    if (i < kusaList.size() && kusaList[i].get() == clump.get()) kusaCheckList[i] = false;
}

Routine HayFly::follow(core::timeZoneScript& scene, float posX) {
    co_await engine::seconds(settings.firstWait);
    const engine::GameObject* d = scene.dog.get();
    if (!d) co_return;
    // The side is fixed once, before the run. It decides on which side of the rake the dog has to
    // stay for the whole chase.
    const bool fromLeft = d->position().x < posX;
    scene.dogCross(scene.up);
    co_await engine::seconds(settings.upWait);
    RoutineHandle running = scene.run(scene.dogAni, posX, 0, "");
    for (;;) {
        engine::GameObject* dog = scene.dog.get();
        if (!dog) co_return;
        // Worked out anew each frame because the rake moves: with the rake at -900, a dog coming
        // from the left stops at -925, one from the right at -875.
        const float limit = rakeX() + (fromLeft ? -settings.dogShort : settings.dogShort);
        const float x = dog->position().x;
        if (fromLeft ? x >= limit : x <= limit) {
            scene.stopRoutine(running);
            if (engine::SpriteAnimator* a = scene.dogAni.get()) a->speed = 1;  // the stopped run's pace
            scene.dogPosition(static_cast<float>(std::nearbyint(x)), false);
            scene.dogCross(scene.up);
            co_await engine::seconds(settings.upWait);
            running = scene.run(scene.dogAni, posX, 0, "");
            // Back to the distance test without waiting a frame: if the rake has not drawn away
            // during the pause, the new run is stopped at once and the dog waits again.
            continue;
        }
        if (!isFlying) co_return;  // the run goes on to posX
        co_await engine::nextFrame();
    }
}

void HayFly::clear(engine::World& world) {
    // Refs to clumps that are already gone give null and are skipped. A fly routine still waiting
    // finds its index out of range, or another clump there, and frees nothing.
    for (const Ref<engine::SpriteAnimator>& clump : kusaList)
        if (engine::SpriteAnimator* p = clump.get()) world.destroy(&p->gameObject());
    kusaList = {};
    kusaCheckList = {};
    isFlyingCheck = false;
    isFlying = false;
}

}  // namespace story
