#pragma once
// The point the follow camera tracks: a parent plus an offset that scenes
// animate to frame a shot. On the object tagged "CameraTarget".
#include <cstdint>

#include "core/color_adjustment.hpp"
#include "engine/curve.hpp"

namespace core {

class cameraTargetScript : public engine::Component {
public:
    bool isRun = false;  // following on; the scene base sets and clears it
    Obj parent;
    engine::Vec2 pos;  // offset from the parent, world units
    engine::AnimationCurve cameraCurve = engine::AnimationCurve::linear();
    bool isMove = false;

    static void fields(engine::Fields& f);
    void lateUpdate() override;

    // reset puts the target on the new parent; otherwise it stays where it is and follows from there.
    void changeParent(Obj nextParent, bool reset);
    // Replaces the running offset move; duration 0 or less sets the offset inside the call.
    engine::RoutineHandle move(float posX, float posY, float duration);
    engine::Routine moveSetup(float posX, float posY, float duration, uint64_t id);

private:
    engine::RoutineHandle moving_;
    uint64_t moveId_ = 0;  // the move that runs now
};

}  // namespace core
