#pragma once
// One toxin particle of the kidney's pool: thrown by a block, falls with its
// physics body, flows out along a path, and goes back to the pool when it leaves
// the kidney's area.
#include "dureza/common.hpp"

namespace dureza {

class mavikScript;

class toxinScript : public engine::Component {
public:
    int number = 0;  // index in the pool
    Ref<mavikScript> mavik;
    int status = 0;  // 0 in the pool, 1 in the kidney, 2 flowing out
    engine::Vec3 cashPosition;
    engine::TweenHandle path;  // the running outflow move
    // Counts the times the particle was taken from the pool: a timer started for
    // an earlier throw must not act on the particle's next life.
    int throwCount = 0;

    static void fields(engine::Fields& f);
    void start() override;
    void update() override;
    void lateUpdate() override;
    void afterDraw() override;
    void sleep();

private:
    friend class mavikScript;
    bool snapped_ = false;  // the drawn position is rounded; cashPosition holds the exact one
};

}  // namespace dureza
