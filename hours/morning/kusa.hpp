#pragma once
// The landscape's grass tufts: a fixed set that sways by the core's shared
// curves and jumps from one edge of the view to the other as the camera moves.
#include "core/main_script.hpp"
#include "engine/render/components.hpp"

namespace hours {

class kusaScript : public engine::Component {
public:
    int number = 0;            // the variant, 0..9
    int animationNumber = -1;  // the sprite shown now
    int curveNumber = 0;
    engine::Ref<engine::SpriteRenderer> spr;
    float truthPosition = 0;  // the slot's x, before jitter
    engine::Ref<core::mainScript> main;
    float duration = 5;  // one sway
    float time = 0;

    static constexpr int kVariants = 10, kFrames = 3;
    static constexpr float kHalfSpan = 90;

    static void fields(engine::Fields& f);
    void start() override;
    void update() override;

    // A fresh variant, drawn without replacement across all tufts, and a side of the path.
    void kusaRecreate();
};

}  // namespace hours
