#pragma once
// The herd: three cows (the horse of hour 5 is one more cow) that wander
// between random points, rest in the barn and graze by themselves.
#include <vector>

#include "hours/morning/walker.hpp"

namespace hours {

class usiScript : public farmWalker {
public:
    engine::Ref<engine::SpriteAnimator> usiAni;
    bool room = false;  // indoors: a rest after each walk
    float speed = 8;

    static void fields(engine::Fields& f);

    void start_room(bool restart);
    void start_world();
    void goHomeWait();
    RoutineHandle usiCross(const std::string& name) { return cross(name); }
    Routine milkWait();  // grazing in place, endlessly

    static constexpr int kBarnLeft = -196, kBarnRight = -4;
    static constexpr int kPastureLeft = -525, kPastureRight = -121;
    static constexpr float kBarnFloor = 182, kPastureFloor = -33;

protected:
    engine::SpriteAnimator* player() const override { return usiAni.get(); }
    float walkSpeed() const override { return speed; }
    Routine cycle() override;
    void arrivedAtMilking() override;

private:
    Routine grazeBout();
};

class usiGroupScript : public engine::Component {
public:
    std::vector<engine::Ref<usiScript>> usis;  // the hours count on exactly three

    static void fields(engine::Fields& f);
    void awake() override;

    void start_room();
    void start_world();
};

}  // namespace hours
