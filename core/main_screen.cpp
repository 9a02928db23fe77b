// The letterbox bars (the main camera's letterbox) and the eyes transitions
// (its blur-focus filter). Without a camera they change nothing but still take
// their time, so the hand-overs keep their rhythm.
#include <algorithm>
#include <functional>

#include "core/main_script.hpp"

namespace core {
namespace {

// Runs the bars and the eyelid-and-blur filter as coroutines made of timed phases. A phase of the
// eyes hands eachFrameFor a function of the elapsed time, and the code after it sets the exact end
// value, because the last frame falls short of it. Opening starts the bars first and lets the eyes
// follow; closing works the eyes first and starts the bars for the last phase. The filter is
// looked up again at each use, so no pointer to it is held across a wait.
constexpr float kClosed = 0.5f, kHalfWay = 0.15f;

engine::BlurFocusFilter* blurOf(const Ref<engine::Camera2D>& camera) {
    return camera ? camera->gameObject().getComponent<engine::BlurFocusFilter>() : nullptr;
}

// Calls step(filter, t) once a frame while t, the game time since the first call, is below length.
Routine eachFrameFor(engine::World* world, Ref<engine::Camera2D> camera, double length,
                     std::function<void(engine::BlurFocusFilter&, float)> step) {
    // The first step gets t = 0 and none gets t = length: with frames of 0.4 and a length of 1 the
    // steps see 0, 0.4 and 0.8.
    for (double t = 0; t < length; t += world->time().deltaTime) {
        if (engine::BlurFocusFilter* f = blurOf(camera)) step(*f, static_cast<float>(t));
        co_await engine::nextFrame();
    }
}

void setBlur(const Ref<engine::Camera2D>& camera, const std::function<void(engine::BlurFocusFilter&)>& set) {
    if (engine::BlurFocusFilter* f = blurOf(camera)) set(*f);
}

}  // namespace

RoutineHandle mainScript::letterBoxOpen(float duration) {
    return startRoutine(_letterBoxEffect(true, duration), "_letterBoxEffect");
}

RoutineHandle mainScript::letterBoxClose(float duration) {
    return startRoutine(_letterBoxEffect(false, duration), "_letterBoxEffect");
}

Routine mainScript::_letterBoxEffect(bool open, float duration) {
    const float target = open ? 0 : kClosed;
    // Places the bars at once and ends without a wait. _dead relies on this when no scene was
    // running.
    if (duration <= 0) {
        if (mainCamera) mainCamera->tweenLetterbox(target, 0);
        co_return;
    }
    // Both ways pass the same half-open amount at half time, wherever they began.
    if (mainCamera) mainCamera->tweenLetterbox(kHalfWay, duration / 2);
    co_await engine::seconds(duration / 2);
    // Started only after the first half has been waited out, so the two tweens follow each other.
    // Closing over 2 seconds aims at 0.15 in the first second and at 0.5 in the next.
    if (mainCamera) mainCamera->tweenLetterbox(target, duration / 2);
    co_await engine::seconds(duration / 2);
}

RoutineHandle mainScript::blueLetterBoxOpen() { return startRoutine(_blueLetterBoxOpen(), "_blueLetterBoxOpen"); }

RoutineHandle mainScript::blueLetterBoxClose() { return startRoutine(_blueLetterBoxClose(), "_blueLetterBoxClose"); }

Routine mainScript::_blueLetterBoxOpen() {
    engine::World* w = &world();
    setBlur(mainCamera, [](engine::BlurFocusFilter& f) {
        f.setEnabled(true);
        f.eyelid = 0;
        f.blurSize = 10;
    });
    // Not awaited: the bars move while this routine waits, so the lids start to part as the bars
    // begin their second half.
    letterBoxOpen(1);
    co_await engine::seconds(0.5);
    co_await eachFrameFor(w, mainCamera, 2, [](engine::BlurFocusFilter& f, float t) { f.eyelid = 34 * t / 2; });
    setBlur(mainCamera, [](engine::BlurFocusFilter& f) { f.eyelid = 34; });
    co_await eachFrameFor(w, mainCamera, 1, [](engine::BlurFocusFilter& f, float t) { f.eyelid = 34 + 30 * t; });
    setBlur(mainCamera, [](engine::BlurFocusFilter& f) { f.blurSize = 10; });
    // 10 - 20 * t would reach 0 at the end of the phase; the lower bound takes over at t = 0.494
    // and holds the blur at 0.12.
    co_await eachFrameFor(w, mainCamera, 0.5,
                          [](engine::BlurFocusFilter& f, float t) { f.blurSize = std::max(0.12f, 10 - 20 * t); });
    setBlur(mainCamera, [](engine::BlurFocusFilter& f) {
        f.blurSize = 0.12f;
        f.setEnabled(false);
    });
}

Routine mainScript::_blueLetterBoxClose() {
    engine::World* w = &world();
    setBlur(mainCamera, [](engine::BlurFocusFilter& f) {
        f.setEnabled(true);
        f.eyelid = 64;
        f.blurSize = 0.12f;
    });
    // On the first frame 20 * t is 0, so the bound keeps the starting blur of 0.12 until the ramp
    // passes it.
    co_await eachFrameFor(w, mainCamera, 0.5,
                          [](engine::BlurFocusFilter& f, float t) { f.blurSize = std::max(0.12f, 20 * t); });
    setBlur(mainCamera, [](engine::BlurFocusFilter& f) {
        f.blurSize = 10;
        f.eyelid = 64;
    });
    // After 2 seconds this comes to 64 - 50 = 14, the value from which the last phase goes on to
    // 0.
    co_await eachFrameFor(w, mainCamera, 2, [](engine::BlurFocusFilter& f, float t) { f.eyelid = 64 - 25 * t; });
    // Not awaited, so the bars take their second alongside the last phase of the lids and both end
    // together.
    letterBoxClose(1);
    setBlur(mainCamera, [](engine::BlurFocusFilter& f) { f.eyelid = 14; });
    co_await eachFrameFor(w, mainCamera, 1, [](engine::BlurFocusFilter& f, float t) { f.eyelid = 14 - 14 * t; });
    setBlur(mainCamera, [](engine::BlurFocusFilter& f) {
        f.eyelid = 0;
        f.setEnabled(false);  // the closed bars now cover the picture
    });
}

}  // namespace core
