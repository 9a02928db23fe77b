#pragma once
// What a cow and a chicken share: one behaviour at a time (a wander cycle, a
// call walk or grazing in place), walks at a steady speed between random
// points of their range, and state changes through "idle".
#include <string>

#include "core/animation/public_action.hpp"
#include "engine/render/animator.hpp"

namespace hours {

using core::Obj;
using engine::Routine;
using engine::RoutineHandle;

class farmWalker : public core::publicAction {
public:
    int leftLimit = 0;   // lowest x of a wander target
    int rightLimit = 0;  // wander targets stay below it

    RoutineHandle walk(float posX);
    // "idle", then at once name; the handle waits the length of name.
    RoutineHandle cross(const std::string& name);
    // Ends every behaviour and walks to posX; 10000 is the milking place at -121.
    RoutineHandle callFather(float posX);
    void callFatherStop();
    void right();
    void left();
    int ranPos() const;
    void setSortingOrder(int order);  // of the animal's sprite

    static constexpr float kMilkingPlace = 10000;
    static constexpr float kMilkingX = -121;

protected:
    virtual engine::SpriteAnimator* player() const = 0;
    virtual float walkSpeed() const = 0;
    virtual Routine cycle() = 0;
    virtual void arrivedAtMilking() {}  // facing right at the milking place

    // One behaviour at a time: whatever ran on the animal stops first.
    void stopBehaviour();
    void place(int x, float y);
    void startBehaviour(Routine routine, const char* name);
    // The wander cycle from the given range; placed at a random x on floorY unless restart.
    void startWander(int left, int right, float floorY, bool restart);

    RoutineHandle current_;

private:
    Routine walkRoutine(float posX);
    Routine callWalk(float posX);
    Routine waitLength(double seconds);
};

}  // namespace hours
