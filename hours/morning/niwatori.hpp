/*
 * Declares a bird that fills in what farmWalker leaves open (player, pace, cycle) and a group that
 * forwards each command to its birds.
 */
#pragma once
// The flock: chickens that walk to a random point, pause and walk on.
#include <vector>

#include "hours/morning/walker.hpp"

namespace hours {

class niwatoriScript : public farmWalker {
public:
    engine::Ref<engine::SpriteAnimator> niwaAni;
    static constexpr float speed = 6;  // one pace for every chicken

    static void fields(engine::Fields& f);

    void start_room(bool restart);
    void start_world();
    RoutineHandle niwaCross(const std::string& name) { return cross(name); }

    // The right limits are never drawn: indoors a target is a whole number from -205 to 168.
    static constexpr int kCoopLeft = -205, kCoopRight = 169;
    static constexpr int kOutsideLeft = -525, kOutsideRight = -121;
    static constexpr float kCoopFloor = 182, kOutsideFloor = -34;

protected:
    // Null while niwaAni is unset; cross() then logs an error and waits zero time.
    engine::SpriteAnimator* player() const override { return niwaAni.get(); }
    float walkSpeed() const override { return speed; }
    Routine cycle() override;
};

class niwatoriGroupScript : public engine::Component {
public:
    std::vector<engine::Ref<niwatoriScript>> niwas;

    static void fields(engine::Fields& f);
    void onDisable() override;

    void start_room();
    void start_world();
    void lightReflectionRiset();
    void lightReflectionStop();
};

}  // namespace hours
