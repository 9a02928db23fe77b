#pragma once
// One of the kidney's 24 blood blocks. Its state lives in the controller's grid
// model (its index there is its id); the object only shows it and takes presses.
#include <string>

#include "engine/fields.hpp"
#include "engine/physics/colliders.hpp"

namespace dureza {

class mavikScript;

class bloodBlockScript : public engine::Component, public engine::PointerListener {
public:
    int id = 0;  // index in the controller's blocks, set by the controller
    std::string shownSprite;  // what the renderer was last told to show

    static void fields(engine::Fields& f);
    void onPointerDown(engine::Vec2 world, int finger) override;

    engine::Ref<mavikScript> mavik;  // set by the controller; else found by the tag "Mavik"
};

}  // namespace dureza
