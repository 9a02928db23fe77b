#pragma once
// What every reset of a scene that drives the farm's tedder leaves: the tedder
// parked in the yard, "idle_empty" at x 309 facing right, order -30.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/animator.hpp"
#include "engine/render/components.hpp"
#include "tests/support/scene_harness.hpp"

namespace core::testing {

inline void expectTedderParked(const engine::GameObject& car, const std::string& at) {
    EXPECT_EQ(car.position().x, 309) << at;
    EXPECT_EQ(car.position().y, -34) << at;
    EXPECT_EQ(car.localScale().x, 1) << at;
    EXPECT_EQ(car.getComponent<engine::SpriteRenderer>()->sortingOrder, -30) << at;
    EXPECT_EQ(car.getComponent<engine::SpriteAnimator>()->currentState(), "idle_empty") << at;
    EXPECT_EQ(car.tag, "Back_World") << at;
}

}  // namespace core::testing
