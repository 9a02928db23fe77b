// The ad block's interval, its question, the newspaper and the festival.
#include "dureza/mavik_script.hpp"

namespace dureza {

Routine mavikScript::adChecker() { co_return; }
void mavikScript::adAlert() {}
void mavikScript::adSelectTrue() {}
void mavikScript::adSelectFalse() {}
Routine mavikScript::adStart(bool) { co_return; }
Routine mavikScript::adInEffect(bool) { co_return; }
Routine mavikScript::adOutEffect(bool) { co_return; }
Routine mavikScript::zozereverodView(int, bool) { co_return; }
void mavikScript::adCountDownButton() {}
Routine mavikScript::_adCountDownButton() { co_return; }
void mavikScript::adComplete(bool) {}
Routine mavikScript::_adComplete(bool) { co_return; }
void mavikScript::adCancel(bool) {}
void mavikScript::adScore() {}
bool mavikScript::zozereverodEnabledCheck() const { return false; }
Routine mavikScript::festival() { co_return; }

}  // namespace dureza
