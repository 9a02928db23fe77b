// The cold sleep's kidney: putting it to sleep and repairing it.
#include "dureza/mavik_script.hpp"

namespace dureza {

Routine mavikScript::_sleepBlockAllChange() { co_return; }
RoutineHandle mavikScript::sleepBlockAllChange() { return {}; }
Routine mavikScript::sleepBlockAllRepair() { co_return; }

}  // namespace dureza
