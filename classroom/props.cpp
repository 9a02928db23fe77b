/*
 * Runs the blackboard's eraser, the locker and the spots that open as chores get done. The
 * person's routine hands over by setting isCleaner; the player then drives the eraser until
 * cleanerScript has counted mojiCount down to 0, after which the eraser parks itself and the board
 * slides away and returns control. The locker turns heaps into sweepable spots and waits for
 * gomiCount to reach 0. Finished chores raise the person's flag, which flagSpotScript polls.
 */
#include "classroom/props.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/log.hpp"

namespace classroom {

using engine::GameObject;

// ---- the blackboard and its eraser ------------------------------------------------------

void kokubanScript::fields(engine::Fields& f) {
    f.add("hito", &kokubanScript::hito)
        .add("maxSpeed", &kokubanScript::maxSpeed)
        .add("value", &kokubanScript::value)
        .add("cleaner", &kokubanScript::cleaner)
        .add("cleaner2", &kokubanScript::cleaner2)
        .add("leftTop", &kokubanScript::leftTop)
        .add("rightUnder", &kokubanScript::rightUnder);
}

std::string kokubanScript::checkLoaded(const std::vector<GameObject*>&) const {
    if (!hito || !cleaner) return "needs hito and cleaner";
    // Negated so that a NaN corner is refused as well.
    if (!(leftTop.x <= rightUnder.x && rightUnder.y <= leftTop.y))
        return "the eraser's box is upside down: leftTop must be left of and above rightUnder";
    // The automatic drive stops only at the parking place, which the box must reach.
    if (!(rightUnder.x >= kParkX && rightUnder.y <= kParkY)) {
        std::ostringstream why;
        why << "the eraser's box must reach x " << kParkX << " and y " << kParkY << " (rightUnder is "
            << rightUnder.x << ", " << rightUnder.y << ")";
        return why.str();
    }
    return {};
}

// Taken once at the start, so it covers only letters that exist and are tagged by then.
void kokubanScript::start() { mojiCount = static_cast<int>(world().findAllWithTag("moji").size()); }

void kokubanScript::update() {
    if (!isCleaner) return;
    GameObject* eraser = cleaner.get();
    if (!eraser) return;
    engine::Vec3 p = eraser->localPosition();
    float h = 0, v = 0;
    // The player steers while letters remain. After that the eraser drives right to kParkX, then
    // down to kParkY, and only then calls back().
    if (mojiCount > 0) {
        if (const engine::Input* input = world().services().input) {
            h = input->axis("Horizontal");
            v = input->axis("Vertical");
        }
    } else if (p.x < kParkX) {
        h = 1;
    } else if (p.y > kParkY) {
        v = -1;
    } else {
        back();
    }
    const float sum = std::fabs(h) + std::fabs(v);
    const float ratio = sum > 0 ? std::fabs(h) / sum : 0;
    // Keeps diagonals from being faster: a single axis gives ratio 1 and k = 1, an even diagonal
    // gives 0.71 on each axis, about 1.0 combined.
    const float k = 0.71f + 0.58f * std::fabs(ratio - 0.5f);  // 0.71 on an even diagonal

    // Acts only when movement starts or stops, so the looping sound isn't restarted every frame.
    if (sum > 0 && !isSe) {
        if (hitoScript* person = hito.get()) person->_se("cleaner", true);
        isSe = true;
    } else if (sum == 0 && isSe) {
        if (hitoScript* person = hito.get())
            if (engine::AudioSource* a = person->soundEffect.get()) a->stop();
        isSe = false;
    }

    const float dt = static_cast<float>(world().time().deltaTime);
    // Without input on an axis its limit is 0: the eraser stops at once on release.
    const auto accelerate = [&](float s, float axis) {
        const float limit = k * std::fabs(axis) * maxSpeed;
        return std::clamp(s + axis * value * dt, -limit, limit);
    };
    speed = {accelerate(speed.x, h), accelerate(speed.y, v)};
    p.x = std::clamp(p.x + speed.x * dt, leftTop.x, rightUnder.x);
    p.y = std::clamp(p.y + speed.y * dt, rightUnder.y, leftTop.y);
    eraser->setLocalPosition(p);
    if (GameObject* ghost = cleaner2.get()) {
        const engine::Vec3 g = ghost->localPosition();
        // Offsets the second eraser picture against the motion, by up to one unit at full speed.
        ghost->setLocalPosition({-speed.x / maxSpeed, -speed.y / maxSpeed, g.z});
    }
}

void kokubanScript::back() {
    // update() calls this every frame while the eraser is parked; only the first call may start
    // the routine.
    if (once) return;
    once = true;
    startRoutine(backRoutine(), "back");
}

Routine kokubanScript::backRoutine() {
    // Lets update() finish stopping the eraser's loop first; both sounds share one source, so that
    // stop would cut "put" off.
    co_await engine::nextFrame();
    hitoScript* person = hito.get();
    if (!person) co_return;
    person->_se("put");
    co_await person->moveTo(&gameObject(), 44, 64, 2);
    co_await after(1);
    if ((person = hito.get())) {
        // Ends the remote control that kokubanSetup() began.
        person->isRemote = false;
        person->flag += 1;
    }
}

void cleanerScript::fields(engine::Fields& f) {
    publicAction::fields(f);
    f.add("kokuban", &cleanerScript::kokuban);
}

// A letter counts when the eraser leaves it, not on first touch.
void cleanerScript::onTriggerExit(engine::Collider2D& other) {
    GameObject& letter = other.gameObject();
    if (letter.tag != "moji") return;
    letter.tag = "Finish";  // counted once
    fadeSprite(&letter, 1, 0, 0.3f);
    if (kokubanScript* board = kokuban.get()) board->mojiCount -= 1;
}

void kokubanButtonScript::fields(engine::Fields& f) {
    f.add("hito", &kokubanButtonScript::hito).add("ok", &kokubanButtonScript::ok).add("no", &kokubanButtonScript::no);
}

void kokubanButtonScript::update() {
    const hitoScript* person = hito.get();
    // With the broom in hand the spot sits at no, otherwise, or without a person, at ok.
    const engine::Vec2 at = person && person->isHouki ? no : ok;
    const engine::Vec3 here = gameObject().position();
    if (here.x != at.x || here.y != at.y) gameObject().setPosition({at.x, at.y, here.z});
}

// ---- the locker ------------------------------------------------------------------------

void rockerScript::fields(engine::Fields& f) { f.add("gomiCount", &rockerScript::gomiCount); }

void rockerScript::cleanStart() {
    // The first visit opens the heaps; a later one finishes the chore and raises flag. Either way
    // the locker's spot moves out of reach.
    if (once) {
        // The heaps become spots, and their number is the real count.
        const auto heaps = world().findAllWithTag("gomi");
        for (GameObject* heap : heaps) heap->tag = "event";
        gomiCount = static_cast<int>(heaps.size());
        once = false;
    } else if (GameObject* person = named_.find(world(), "hito")) {
        if (auto* h = person->getComponent<hitoScript>()) h->flag += 1;
    }
    lift(kAway);
}

void rockerScript::update() {
    // Brings the spot back once, after the last heap. The scene's gomiCount must be above 0, or
    // this would fire before the first visit.
    if (gomiCount <= 0 && once2) {
        once2 = false;
        lift(-kAway);
    }
}

void rockerScript::lift(float by) {
    engine::Vec3 p = gameObject().localPosition();
    p.y += by;
    gameObject().setLocalPosition(p);
}

// ---- the key and the bag -------------------------------------------------------------------

void flagSpotScript::fields(engine::Fields& f) { f.add("hito", &flagSpotScript::hito); }

void flagSpotScript::update() {
    if (!once) return;
    const hitoScript* person = hito.get();
    // Strictly above: with above_ at 1, the spot opens when flag reaches 2.
    if (person && person->flag > above_) {
        gameObject().tag = "event";
        once = false;
    }
}

}  // namespace classroom
