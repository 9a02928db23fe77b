#pragma once
// The 2D follow camera and its full-screen filters.
#include <vector>

#include "engine/fields.hpp"
#include "engine/render/image.hpp"
#include "engine/tween.hpp"

namespace engine {

class Camera2D : public Component {
public:
    // View size: half the view's height in world units (its width follows the screen's aspect).
    float orthographicSize = 64;
    Color background{0, 0, 0, 1};
    // Follow.
    struct Target {
        Ref<GameObject> object;
        float influenceX = 1, influenceY = 1;
    };
    std::vector<Target> targets;
    float offsetY = 0;                         // the camera sits this far above what it tracks
    float horizontalFollowSmoothness = 0.15f;  // seconds to close most of the gap; 0 snaps
    float verticalFollowSmoothness = 0;
    bool followHorizontal = true, followVertical = true;
    // Letterbox: 0 open, 0.5 closed; amounts up to 1 stay closed (each bar covers at most half the
    // height), so an opening from 1 looks shut until it passes 0.5.
    float letterboxAmount = 0;
    Color letterboxColor{0, 0, 0, 1};

    static void fields(Fields& f);

    void removeAllTargets();
    void addTarget(GameObject& target, float influenceX = 1, float influenceY = 1);
    void moveInstantlyTo(Vec2 position);  // jump there, no smoothing
    // The point the camera is tracking now (targets by influence, plus the offset); parallax reads it.
    Vec2 trackedPoint() const;
    Vec2 position() const;  // where the camera is
    TweenHandle zoomTo(float size, double duration, Ease ease = Ease::InOutQuad);
    TweenHandle tweenLetterbox(float amount, double duration, Ease ease = Ease::Linear);

    void lateUpdate() override;  // follows its targets after the frame's moves
};

// A full-screen effect on the camera's picture, applied in component order when enabled.
class CameraFilter : public Component {
public:
    virtual void apply(Image& frame, double time) = 0;
};

class BlurFocusFilter : public CameraFilter {
public:
    float eyelid = 64;     // opening 0 (shut) .. 64 (open)
    float blurSize = 0.12f;  // 0.12 .. 10
    static void fields(Fields& f);
    void apply(Image& frame, double time) override;
};

class OldTvFilter : public CameraFilter {
public:
    float fade = 1;  // strength 0..1
    static void fields(Fields& f);
    void apply(Image& frame, double time) override;
};

class TvNoiseFilter : public CameraFilter {
public:
    float strength = 0.3f;
    static void fields(Fields& f);
    void apply(Image& frame, double time) override;
};

// The four colour filters: electric gradient, neon gradient, hue gradient, thermal.
class ColorGradientFilter : public CameraFilter {
public:
    std::string kind = "neon";  // "electric", "neon", "hue", "thermal"
    float switchValue = 0;      // 0 or 1 picks the variant
    float strength = 0;         // 0..1
    static void fields(Fields& f);
    void apply(Image& frame, double time) override;
};

class VignettingFilter : public CameraFilter {
public:
    float strength = 0.5f;
    static void fields(Fields& f);
    void apply(Image& frame, double time) override;
};

void registerCameraComponents();

}  // namespace engine
