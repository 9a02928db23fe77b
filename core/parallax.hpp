#pragma once
// Background layers that scroll with the camera at their own speeds and settle
// on whole pixels when the camera rests, the endless panorama strip, and
// snapping objects to whole units for drawing.
#include <vector>

#include "core/animation/public_action.hpp"
#include "core/color_adjustment.hpp"
#include "engine/render/components.hpp"

namespace core {

class mainScript;

class parallaxScript : public publicAction {
public:
    float cameraRimitLength = 1;
    std::vector<Obj> parallaxObjects;
    std::vector<float> parallaxRimitLengths;  // one per layer: its travel over cameraRimitLength
    engine::Ref<engine::Camera2D> procamera;
    float targetCashPosition = 0;
    bool isAdjustment = false;
    float adjustmentCameraStartPosition = 0;
    std::vector<float> adjustmentLengthArray;

    static void fields(engine::Fields& f);
    void start() override;
    // After the camera's own follow in the same phase, so layers use where it is now.
    void lateUpdate() override;
};

class zenkeiScript : public engine::Component {
public:
    int number = 0;  // the panorama sprite shown
    engine::Ref<engine::SpriteRenderer> spr;
    engine::Ref<mainScript> main;

    static void fields(engine::Fields& f);
    void start() override;
    void lateUpdate() override;
};

// Drawn at whole units; the rounded position is kept.
class pixelBase : public engine::Component {
public:
    engine::Vec3 cashPosition;  // the local position before the snap

    void onEnable() override;
    void onDisable() override;

protected:
    bool snapped_ = false;

private:
    void snap();
    int hook_ = 0;
};

// Drawn at whole units while its motion keeps the fractions: the exact
// position is put back after drawing (falling blocks, particles, queue balls, flies).
class pixelSnapRestore : public pixelBase {
public:
    void afterDraw() override;
};

engine::Camera2D* mainCameraOf(engine::World& world);

}  // namespace core
