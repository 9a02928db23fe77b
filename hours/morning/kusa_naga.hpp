#pragma once
// The long grass of the mowing hour: one record per blade, and the mower's
// cutter that lays down the blades of the row group being mowed.
#include "engine/physics/colliders.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/components.hpp"

namespace hours {

class kusa_nagaScript : public engine::Component {
public:
    // Set by the mowing hour when it builds a row, so not scene data.
    bool alive = true;
    bool right = true;
    int groupNum = 0;
    int num = 0;  // the variant, and the name of its cut state
    engine::Ref<engine::SpriteRenderer> kusaSprite;
    engine::Ref<engine::SpriteAnimator> kusaAni;

    static void fields(engine::Fields& f);
};

// What the cutter asks of the mowing hour: the row group it mows now.
struct mowingHour {
    virtual ~mowingHour() = default;
    virtual int groupNumber() const = 0;
};

class car_cutScript : public engine::Component, public engine::TriggerListener {
public:
    engine::Ref<engine::GameObject> script13;  // the mowing hour's scene object

    static constexpr float kFall = 11;  // a right-facing blade falls this far to the right

    static void fields(engine::Fields& f);
    void onTriggerEnter(engine::Collider2D& other) override;
    void onTriggerExit(engine::Collider2D&) override {}

private:
    const mowingHour* hour() const;
};

}  // namespace hours
