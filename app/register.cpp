/*
 * Runs each subsystem's own registration in turn. Game's constructor and the drawing benchmark
 * both call it before they load a scene.
 */
#include "app/register.hpp"

#include "classroom/register.hpp"
#include "core/register.hpp"
#include "dureza/mavik_script.hpp"
#include "framework/register.hpp"
#include "hours/register.hpp"
#include "story/register.hpp"

namespace farm {

void registerGameComponents() {
    core::registerComponents();
    dureza::registerComponents();
    story::registerComponents();
    hours::registerComponents();
    framework::registerComponents();
    classroom::registerComponents();
}

}  // namespace farm
