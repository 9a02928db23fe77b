/*
 * Shows the end-roll text piece by piece. Typing and erasing work out from the world clock how
 * many UTF-16 units are due, not from a count of frames, so a slow frame shows several at once and
 * the total time holds. Pinning the text group runs beside them and ends when the canvas is
 * hidden, so the canvas must be shown first.
 */
#include "story/end_roll.hpp"

#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"

namespace story {

RollLine rollLine(const std::string& raw, float plain, float marked) {
    if (hasYen(raw)) return {withoutYen(raw), marked};
    return {raw, plain};
}

namespace {
// Units due after `elapsed` of `duration` for n units; all of them once the time is up.
int unitsDue(double elapsed, float duration, int n) {
    if (elapsed >= duration - 1e-6) return n;
    const double step = duration / n;
    return std::min(n, static_cast<int>(std::floor(elapsed / step + 1e-6)));
}
}  // namespace

// The text is taken by value because the coroutine outlives the call that started it.
Routine typeText(engine::World& world, Ref<engine::UiText> t, std::string text, float duration) {
    const int n = countUtf16(text).total;
    if (n == 0 || duration <= 0) {
        if (engine::UiText* u = t.get()) u->text = text;
        co_return;
    }
    if (engine::UiText* u = t.get()) u->text.clear();
    const double began = world.time().time;
    for (int shown = 0; shown < n;) {
        co_await engine::nextFrame();
        const int due = unitsDue(world.time().time - began, duration, n);
        if (due == shown) continue;
        shown = due;
        if (engine::UiText* u = t.get()) u->text = prefixUnits(text, shown);
    }
}

Routine eraseText(engine::World& world, Ref<engine::UiText> t, float duration) {
    const std::string text = t ? t->text : std::string{};
    const int n = countUtf16(text).total;
    if (n == 0 || duration <= 0) {
        if (engine::UiText* u = t.get()) u->text.clear();
        co_return;
    }
    const double began = world.time().time;
    for (int dropped = 0; dropped < n;) {
        co_await engine::nextFrame();
        const int due = unitsDue(world.time().time - began, duration, n);
        if (due == dropped) continue;
        dropped = due;
        // Cuts from the copy taken at the start, so changes made to the text meanwhile are
        // overwritten.
        if (engine::UiText* u = t.get()) u->text = prefixUnits(text, n - dropped);
    }
}

Routine pinTextGroup(engine::World& world, Obj canvas, Obj group) {
    while (shown(canvas)) {
        if (engine::GameObject* g = group.get()) {
            auto* rect = g->getComponent<engine::UiRect>();
            engine::RenderSystem* render = world.services().renderer;
            engine::Camera2D* cam = render ? render->mainCamera() : nullptr;
            if (rect && cam) {
                // Screen space: move the group's middle to the floor's height on screen.
                const float want = render->worldToScreen({cam->position().x, 182}).y;
                const engine::UiRect::Box box = rect->screenBox();
                const float scale = rect->size.y > 0 ? box.h / rect->size.y : 1;
                const float dy = want - (box.y + box.h * 0.5f);
                // Turns screen distance into layout units: at scale 2, a middle 20 too high moves
                // by 10.
                if (std::abs(dy) > 0.5f && scale > 0) rect->position.y -= dy / scale;
            } else if (g->position().y != 182) {
                g->setPosition({g->position().x, 182, 0});
            }
        }
        co_await engine::nextFrame();
    }
}

}  // namespace story
