// The blood-power shop: prices, the sliding menu, buying and the hint.
#include "dureza/mavik_script.hpp"

namespace dureza {

int64_t mavikScript::blockPlaceGet(int) const { return 0; }
void mavikScript::menuStart() {}
void mavikScript::menuSetup() {}
void mavikScript::menuLevelGageSetup() {}
void mavikScript::callMenu() {}
Routine mavikScript::_callMenu(bool) { co_return; }
Routine mavikScript::menuChecker() { co_return; }
void mavikScript::buyEnabledCheck() {}
void mavikScript::menuButtonDown() {}
Routine mavikScript::buyButtonEffect() { co_return; }
bool mavikScript::expBuyEnabledCheck() const { return false; }
Routine mavikScript::expBuyEnableEffectChecker() { co_return; }
void mavikScript::saveParameter() {}

}  // namespace dureza
