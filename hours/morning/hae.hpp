#pragma once
// A fly circling its centre on an endless random path. It is drawn at whole
// units by the object's pixelSnapRestore while the path runs on exact values.
#include <array>

#include "engine/mathutil.hpp"
#include "engine/tween.hpp"
#include "engine/world.hpp"

namespace hours {

class haeScript : public engine::Component {
public:
    int areaHalfLength = 5;
    std::array<engine::Vec3, 10> lines{};
    engine::Vec2 centerDiff;  // in the parent's coordinates (the world's without one)

    static void fields(engine::Fields& f);
    void start() override;

    // Flies on around a centre given in the new parent's coordinates (the dung cart's, say).
    void changeParent(engine::GameObject* parent, float diffX, float diffY);

private:
    engine::Routine haeFly();
    engine::RoutineHandle flight_;
    engine::TweenHandle path_;
};

}  // namespace hours
