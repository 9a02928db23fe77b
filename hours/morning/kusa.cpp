/*
 * Keeps a fixed set of tufts in view and swaying. On start a tuft takes a random curve and a
 * variant; each update first checks its slot against the camera, jumps the tuft a whole span
 * across when it has fallen out, then reads the curve to choose a frame. Sprites, curves and the
 * pool of unused variants live in the core script, so the tufts share them.
 */
#include "hours/morning/kusa.hpp"

#include <algorithm>
#include <cmath>

#include "core/animation/public_action.hpp"
#include "core/parallax.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/render/camera.hpp"

namespace hours {

void kusaScript::fields(engine::Fields& f) {
    f.add("truthPosition", &kusaScript::truthPosition).add("duration", &kusaScript::duration);
}

void kusaScript::start() {
    if (engine::GameObject* m = world().findWithTag("Main")) main = m->getComponent<core::mainScript>();
    spr = gameObject().getComponent<engine::SpriteRenderer>();
    if (core::mainScript* m = main.get(); m && !m->kusaListsChecked) {
        // One line for the whole landscape, not one per tuft.
        m->kusaListsChecked = true;
        if (m->kusaSprites.size() < size_t(kVariants * kFrames))
            engine::logError("kusaScript: the core's kusaSprites holds ", m->kusaSprites.size(), " sprites, ",
                             kVariants * kFrames, " expected");
        if (m->kusaCurves.size() < size_t(kVariants))
            engine::logError("kusaScript: the core's kusaCurves holds ", m->kusaCurves.size(), " curves, ", kVariants,
                             " expected");
    }
    curveNumber = engine::random().rangeInt(0, kVariants);
    kusaRecreate();
}

void kusaScript::kusaRecreate() {
    core::mainScript* m = main.get();
    if (!m) return;
    std::vector<int>& left = m->kusaNumberList;
    // An empty pool is refilled with all ten, so every ten draws across the tufts use each variant
    // once.
    if (left.empty())
        for (int v = 0; v < kVariants; ++v) left.push_back(v);
    const int pick = engine::random().rangeInt(0, static_cast<int>(left.size()));
    number = left[static_cast<size_t>(pick)];
    left.erase(left.begin() + pick);
    if (engine::SpriteRenderer* s = spr.get()) s->sortingOrder = engine::random().rangeInt(0, 2) == 1 ? 10 : -1;
}

void kusaScript::update() {
    if (engine::Camera2D* camera = core::mainCameraOf(world())) {
        const float d = truthPosition - camera->gameObject().position().x;
        if (d < -kHalfSpan || d >= kHalfSpan) {
            kusaRecreate();
            // One span per update: with the camera at 100, a slot at 5 gives d = -95 and moves to
            // 185. The jitter goes to the object alone, so truthPosition keeps its spacing.
            truthPosition += d < 0 ? 2 * kHalfSpan : -2 * kHalfSpan;
            const double x = engine::roundHalfEven(truthPosition - 5 + core::publicAction::random(10));
            gameObject().setPosition({static_cast<float>(x), gameObject().position().y, 0});
        }
    }
    const core::mainScript* m = main.get();
    if (m && size_t(curveNumber) < m->kusaCurves.size() && duration > 0) {
        const float v = m->kusaCurves[size_t(curveNumber)].evaluate(time / duration);
        // A curve value of 1 would give frame 3, hence the clamp to 2; with variant 4 and v = 0.5
        // the frame is 1 and the index 13.
        const int f = std::clamp(static_cast<int>(std::floor(v * kFrames)), 0, kFrames - 1);
        const int index = number * kFrames + f;
        // A fresh variant changes the index, so the sprite follows a jump in the same update.
        if (index != animationNumber && size_t(index) < m->kusaSprites.size()) {
            if (engine::SpriteRenderer* s = spr.get()) s->spriteName = m->kusaSprites[size_t(index)];
            animationNumber = index;
        }
    }
    if (time > duration) {
        time = 0;
        curveNumber = engine::random().rangeInt(0, kVariants);
    }
    time += static_cast<float>(world().time().deltaTime);
}

}  // namespace hours
