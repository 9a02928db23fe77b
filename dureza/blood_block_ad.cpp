// The ad block's countdown and press, and the sleep block's change, burst and repair.
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"

namespace dureza {

void bloodBlockScript::adSetup() {}
void bloodBlockScript::adUpdate() {}
void bloodBlockScript::adCancel(bool) {}
void bloodBlockScript::adExplosion() {}
Routine bloodBlockScript::_adExplosion() { co_return; }
void bloodBlockScript::sleepBlockChange() {}
void bloodBlockScript::sleepBlockRepair() {}
void bloodBlockScript::sleepBlockExplosion() {}
Routine bloodBlockScript::_sleepBlockExplosion() { co_return; }

}  // namespace dureza
