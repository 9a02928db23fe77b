#include "dureza/dureza_script.hpp"

namespace dureza {

void durezaScript::start() {}
void durezaScript::update() {}
void durezaScript::lateUpdate() {}
void durezaScript::afterDraw() {}
bool durezaScript::toxinEnabled() const { return false; }
engine::GameObject* durezaScript::callToxin() { return nullptr; }
void durezaScript::shakePlay() {}
void durezaScript::shakeResetPosition() {}
Routine durezaScript::bloodFactory() { co_return; }

}  // namespace dureza
