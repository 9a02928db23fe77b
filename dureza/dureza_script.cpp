/*
 * Runs a bench scene from one component: start fills the particle pool, notes where the shaken
 * objects rest and begins the routine that adds a ball every 0.1 s. A shake returns to those noted
 * positions, so start has to run before shakePlay or shakeResetPosition. Pixel objects go through
 * a pair of steps in each frame: lateUpdate rounds them and afterDraw puts the true position back.
 * Pool slots live in two lists that share an index, toxinObjects for the particle and toxinChecks
 * for whether it is taken.
 */
#include "dureza/dureza_script.hpp"

#include <string>

#include "dureza/toxin_script.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"
#include "engine/mathutil.hpp"
#include "engine/physics/colliders.hpp"
#include "engine/world.hpp"

namespace dureza {

namespace {

void setSimulated(engine::GameObject& o, bool on) {
    if (auto* rb = o.getComponent<engine::Rigidbody2D>()) rb->simulated = on;
}

// An unset object still gets an entry, the zero vector, so index i of the result matches index i
// of the list.
std::vector<engine::Vec3> localPositions(const std::vector<Obj>& objects) {
    std::vector<engine::Vec3> out;
    for (const Obj& o : objects) out.push_back(o ? o->localPosition() : engine::Vec3{});
    return out;
}

engine::Vec2 worldXY(const Obj& o) {
    if (!o) return {};
    const engine::Vec3 p = o->position();
    return {p.x, p.y};
}

}  // namespace

void durezaScript::start() {
    if (toxinTemplate) {
        for (int i = 0; i < poolSize; ++i) {
            engine::GameObject* o = world().instantiate(toxinTemplate.get());
            toxinObjects[static_cast<size_t>(i)] = o;
            if (auto* t = o->getComponent<toxinScript>()) {
                // The number is the particle's slot, the index shared by toxinObjects and
                // toxinChecks. The script stays disabled until callToxin hands the particle out.
                t->number = i;
                t->setEnabled(false);
            }
        }
        if (!toxinTemplate->getComponent<toxinScript>())
            engine::logWarning("durezaScript: the toxin template has no toxinScript");
    } else {
        engine::logWarning("durezaScript: no toxin template; the particle pool stays empty");
    }

    bloodInRootPath = localPositions(bloodInRootObjs);
    bloodOutRootPath = localPositions(bloodOutRootObjs);
    viewDurezaDefaultPosition = worldXY(viewDureza);
    durezaBackDefaultPosition = worldXY(durezaBack);
    shakeDefaultPositions.clear();
    for (const Obj& o : shakeObjects) {
        const engine::Vec3 p = o ? o->localPosition() : engine::Vec3{};
        shakeDefaultPositions.push_back({p.x, p.y});
    }
    shakes_.assign(shakeObjects.size(), {});
    if (shakeValues.size() < shakeObjects.size())
        engine::logWarning("durezaScript: ", shakeObjects.size(), " shake objects but ", shakeValues.size(),
                           " shake values; the ones without a value stay still");
    cashPositions.assign(pixelObjects.size(), {});
    balls = {balls_0, balls_1, balls_2, balls_3, balls_4};

    // bloodFactory reads the front of bloodInRootPath without a check of its own, so it may start
    // only once both tests have passed.
    if (!ballTemplate)
        engine::logWarning("durezaScript: no ball template; no blood pours in");
    else if (bloodInRootPath.empty())
        engine::logWarning("durezaScript: no way-in point; no blood pours in");
    else
        startRoutine(bloodFactory(), "bloodFactory");
}

engine::GameObject* durezaScript::newBall() {
    if (!ballTemplate) return nullptr;
    // Balls destroyed elsewhere are dropped first, so they do not count towards maxBalls. The
    // loop's >= leaves room for the new ball: with 200 held, the oldest goes and the count ends at
    // 200 again.
    std::erase_if(balls_, [](const Obj& b) { return !b; });
    while (balls_.size() >= maxBalls) {
        world().destroy(balls_.front().get());
        balls_.pop_front();
    }
    engine::GameObject* ball = world().instantiate(ballTemplate.get());
    balls_.emplace_back(ball);
    return ball;
}

size_t durezaScript::liveBalls() const {
    size_t n = 0;
    for (const Obj& b : balls_) n += b ? 1 : 0;
    return n;
}

// At ten balls a second the limit of 200 is reached after about 20 s if no ball goes earlier; from
// then on newBall trades the oldest for the new one.
Routine durezaScript::bloodFactory() {
    for (;;) {
        if (engine::GameObject* ball = newBall()) {
            setSimulated(*ball, false);
            // The point's local coordinates stand for a world position, as the kidney is laid out.
            ball->setPosition(bloodInRootPath.front());
        }
        co_await engine::seconds(0.1);
    }
}

void durezaScript::update() {
    if (engine::Input* input = world().services().input) {
        if (input->pressed(engine::Key::F1)) newBall();
        if (input->pressed(engine::Key::F2))
            engine::logInfo("toxinValue = ", world().findAllWithTag("Toxin").size());
        if (input->pressed(engine::Key::Space)) {
            shakePlay();
            pushTime = 0.2f;
            push = true;
        }
    }
    // The test comes before the subtraction, so the reset falls one update after the time runs
    // out. With frames of 0.08 s, pushTime goes 0.12, 0.04, -0.04, and the fourth update puts the
    // objects home.
    if (push) {
        if (pushTime < 0) {
            shakeResetPosition();
            push = false;
        }
        pushTime -= static_cast<float>(world().time().deltaTime);
    }
}

void durezaScript::shakePlay() {
    shakes_.resize(shakeObjects.size());
    for (size_t i = 0; i < shakeObjects.size(); ++i) {
        engine::GameObject* o = shakeObjects[i].get();
        if (!o) continue;
        // From the beginning: a shake still running would otherwise shake around its own offset.
        world().tweens().kill(shakes_[i]);
        shakes_[i] = {};
        const engine::Vec2 home = i < shakeDefaultPositions.size() ? shakeDefaultPositions[i] : engine::Vec2{};
        o->setLocalPosition({home.x, home.y, 0});
        if (i >= shakeValues.size()) continue;
        const float s = shakeValues[i];
        shakes_[i] = world().tweens().shakePosition(*o, 0.2, {s, s, 0}, 10);
    }
}

void durezaScript::shakeResetPosition() {
    for (size_t i = 0; i < shakeObjects.size() && i < shakeDefaultPositions.size(); ++i)
        if (engine::GameObject* o = shakeObjects[i].get())
            o->setLocalPosition({shakeDefaultPositions[i].x, shakeDefaultPositions[i].y, 0});
}

void durezaScript::lateUpdate() {
    cashPositions.resize(pixelObjects.size());
    for (size_t i = 0; i < pixelObjects.size(); ++i) {
        engine::GameObject* o = pixelObjects[i].get();
        if (!o) continue;
        const engine::Vec3 p = o->localPosition();
        cashPositions[i] = {p.x, p.y};
        // An object at x 10.6 is drawn at 11 and gets 10.6 back in afterDraw, so slow motion is
        // not lost to rounding. Only x and y are kept; z becomes 0 in both steps.
        o->setLocalPosition({static_cast<float>(engine::roundHalfEven(p.x)),
                             static_cast<float>(engine::roundHalfEven(p.y)), 0});
    }
    rounded_ = true;
}

void durezaScript::afterDraw() {
    // Only what this frame rounded goes back; a stale copy would undo the objects' motion.
    if (!rounded_) return;
    rounded_ = false;
    for (size_t i = 0; i < pixelObjects.size() && i < cashPositions.size(); ++i)
        if (engine::GameObject* o = pixelObjects[i].get())
            o->setLocalPosition({cashPositions[i].x, cashPositions[i].y, 0});
}

// Tests the same conditions as callToxin, so true means that callToxin would find a particle now.
bool durezaScript::toxinEnabled() const {
    for (size_t i = 0; i < toxinChecks.size() && i < toxinObjects.size(); ++i)
        if (!toxinChecks[i] && toxinObjects[i]) return true;
    return false;
}

engine::GameObject* durezaScript::callToxin() {
    for (size_t i = 0; i < toxinChecks.size() && i < toxinObjects.size(); ++i) {
        engine::GameObject* o = toxinObjects[i].get();
        if (toxinChecks[i] || !o) continue;
        setSimulated(*o, true);
        o->setLocalScale({1, 1, 1});
        if (auto* t = o->getComponent<toxinScript>()) t->setEnabled(true);
        // The slot counts as taken until its toxinChecks entry is false again. When no slot is
        // free the caller gets null and has to check for it.
        toxinChecks[i] = true;
        return o;
    }
    engine::logWarning("durezaScript: no free toxin particle");
    return nullptr;
}

}  // namespace dureza
