// Toxin particles, their outflow and the life bar's marks.
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"
#include "dureza/toxin_script.hpp"

namespace dureza {

void mavikScript::toxinStart() {}
engine::GameObject* mavikScript::callToxin() { return nullptr; }
void mavikScript::outRun(engine::GameObject&) {}
Routine mavikScript::outBallRun(Obj) { co_return; }
void mavikScript::lifeBarBlackSet(float value) { lifeBarBlackValue = value; }
void mavikScript::lifeBarGraySet(float value) { lifeBarGrayValue = value; }
void mavikScript::lifeBarWeakerLineSet(float value) { lifeBarWeakerLineValue = value; }
void mavikScript::lifeBarGrayEffect() {}
Routine mavikScript::_lifeBarGrayEffect() { co_return; }
Routine mavikScript::lifeBarGrayCleanEffect() { co_return; }
void mavikScript::toxinSleep(toxinScript&) {}

void bloodBlockScript::toxinCreate(int, bool) {}
Routine bloodBlockScript::toxinFlowing(Obj) { co_return; }

void toxinScript::start() {}
void toxinScript::update() {}
void toxinScript::lateUpdate() {}
void toxinScript::afterDraw() {}
void toxinScript::sleep() {}

}  // namespace dureza
