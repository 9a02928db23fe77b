#include "core/camera_target.hpp"

namespace core {

void cameraTargetScript::fields(engine::Fields& f) {
    f.add("isRun", &cameraTargetScript::isRun)
        .add("parent", &cameraTargetScript::parent)
        .add("pos", &cameraTargetScript::pos)
        .add("cameraCurve", &cameraTargetScript::cameraCurve);
}

// After the frame's moves, so the camera sees where the parent is now.
void cameraTargetScript::lateUpdate() {
    const engine::GameObject* p = parent.get();
    if (!isRun || !p) return;
    const engine::Vec3 at = p->position();
    gameObject().setPosition({at.x + pos.x, at.y + pos.y, 0});
}

void cameraTargetScript::changeParent(Obj nextParent, bool reset) {
    parent = nextParent;
    const engine::GameObject* p = parent.get();
    if (reset || !p) {
        if (reset) move(0, 0, 0);
        return;
    }
    const engine::Vec3 own = gameObject().position(), at = p->position();
    move(own.x - at.x, own.y - at.y, 0);
}

engine::RoutineHandle cameraTargetScript::move(float posX, float posY, float duration) {
    // The replaced move ends at its next step where it stands; ended rather than
    // stopped, so a scene waiting on it goes on instead of hanging.
    ++moveId_;
    moving_ = {};
    if (duration <= 0) {
        pos = {posX, posY};
        isMove = false;
        return {};
    }
    moving_ = startRoutine(moveSetup(posX, posY, duration, moveId_), "cameraTargetMove");
    return moving_;
}

engine::Routine cameraTargetScript::moveSetup(float posX, float posY, float duration, uint64_t id) {
    isMove = true;
    const engine::Vec2 start = pos, target{posX, posY};
    double elapsed = 0;
    while (elapsed <= duration) {
        const float t = cameraCurve.evaluate(float(elapsed / duration));
        pos = {start.x + (target.x - start.x) * t, start.y + (target.y - start.y) * t};
        co_await engine::nextFrame();
        if (id != moveId_) co_return;
        elapsed += world().time().deltaTime;
    }
    pos = target;
    isMove = false;
}

}  // namespace core
