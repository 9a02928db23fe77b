#pragma once
// The names the kidney game shares with the core's scripts.
#include "core/animation/public_action.hpp"

namespace dureza {
using core::Obj;
using core::Ref;
using engine::Routine;
using engine::RoutineHandle;
}  // namespace dureza
