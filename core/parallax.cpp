#include "core/parallax.hpp"

#include <algorithm>
#include <cmath>

#include "core/main_script.hpp"
#include "engine/render/render_system.hpp"

namespace core {

using engine::GameObject;
using engine::Vec3;

engine::Camera2D* mainCameraOf(engine::World& world) {
    if (engine::RenderSystem* r = world.services().renderer) return r->mainCamera();
    return world.findObjectOfType<engine::Camera2D>();
}

// ---- parallaxScript ------------------------------------------------------------

void parallaxScript::fields(engine::Fields& f) {
    publicAction::fields(f);
    f.add("cameraRimitLength", &parallaxScript::cameraRimitLength)
        .add("parallaxObjects", &parallaxScript::parallaxObjects)
        .add("parallaxRimitLengths", &parallaxScript::parallaxRimitLengths);
}

void parallaxScript::start() {
    procamera = gameObject().getComponent<engine::Camera2D>();
    adjustmentLengthArray.assign(parallaxObjects.size(), 0.0f);
}

void parallaxScript::lateUpdate() {
    const engine::Camera2D* camera = procamera.get();
    if (!camera || cameraRimitLength == 0) return;
    const float camX = camera->position().x;
    const float targetX = camera->trackedPoint().x;
    if (targetX != targetCashPosition) {
        targetCashPosition = targetX;
        isAdjustment = false;
    } else if (!isAdjustment) {
        isAdjustment = true;
        adjustmentCameraStartPosition = camX;
    }
    adjustmentLengthArray.resize(parallaxObjects.size(), 0.0f);
    const float dt = float(world().time().deltaTime);
    for (size_t i = 0; i < parallaxObjects.size(); ++i) {
        GameObject* layer = parallaxObjects[i].get();
        if (!layer) continue;
        const float length = i < parallaxRimitLengths.size() ? parallaxRimitLengths[i] : 0.0f;
        const float base = camX / cameraRimitLength * length;
        float& stored = adjustmentLengthArray[i];
        float correction = 0;
        if (isAdjustment) {
            // Where the layer will stand once the camera reaches the target, eased onto a whole unit
            // by the time the camera has covered half its way.
            const float f = targetX / cameraRimitLength * length;
            const float rounded = float(engine::roundHalfEven(f));
            const float way = std::fabs(targetX - adjustmentCameraStartPosition);
            // A camera already on its target has no way to cover: the layer settles at once.
            const float progress =
                way < 1e-4f ? 1.0f : std::min(1.0f, 2 * std::fabs(camX - adjustmentCameraStartPosition) / way);
            stored = (rounded - f) * progress;
            correction = stored;
        } else if (stored >= 0) {
            stored -= 0.5f * dt;
            correction = std::max(0.0f, stored);
        }
        layer->setPosition({base + correction, layer->position().y, 0});
    }
}

// ---- zenkeiScript --------------------------------------------------------------

void zenkeiScript::fields(engine::Fields& f) {
    f.add("number", &zenkeiScript::number).add("spr", &zenkeiScript::spr);
}

void zenkeiScript::start() {
    if (!spr) spr = gameObject().getComponent<engine::SpriteRenderer>();
    if (GameObject* m = world().findWithTag("Main")) main = m->getComponent<mainScript>();
}

void zenkeiScript::lateUpdate() {
    const engine::Camera2D* camera = mainCameraOf(world());
    if (!camera) return;
    const Vec3 p = gameObject().position();
    const float camX = camera->position().x;
    float x = p.x;
    // A camera that jumped across the farm leaves a tile several strips behind: it leaps
    // again until it is beside the camera, handing the sprites on at every leap.
    while (std::fabs(x - camX) > 193) {
        x += x > camX ? -384.0f : 384.0f;
        // The tiles hand the panorama sprites round in a ring.
        if (mainScript* m = main.get()) {
            const int shown = m->zenkeiNextNumber;
            if (spr && shown >= 0 && size_t(shown) < m->zenkeiSprites.size())
                spr->setSprite(m->zenkeiSprites[size_t(shown)]);
            m->zenkeiNextNumber = number;
            number = shown;
        }
    }
    if (x != p.x) gameObject().setPosition({x, p.y, 0});
}

// ---- pixel snap ----------------------------------------------------------------

void pixelBase::onEnable() {
    // Before drawing, once every update of the frame has moved things.
    hook_ = world().addFrameHook(engine::FramePhase::BeforeDraw, [self = engine::Ref<pixelBase>(this)] {
        if (pixelBase* p = self.get()) p->snap();
    });
}

void pixelBase::onDisable() {
    world().removeFrameHook(hook_);
    hook_ = 0;
    snapped_ = false;
}

void pixelBase::snap() {
    cashPosition = gameObject().localPosition();
    gameObject().setLocalPosition(
        {float(engine::roundHalfEven(cashPosition.x)), float(engine::roundHalfEven(cashPosition.y)), cashPosition.z});
    snapped_ = true;
}

void pixelSnapRestore::afterDraw() {
    if (!snapped_) return;
    gameObject().setLocalPosition(cashPosition);
    snapped_ = false;
}

}  // namespace core
