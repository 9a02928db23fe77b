// The incoming queue's tube, block levels and the EXP counter.
#include "dureza/blood_block.hpp"
#include "dureza/mavik_script.hpp"

namespace dureza {

int mavikScript::blockLevelGet() const { return 0; }
void mavikScript::incodeColorStart() {}
QueueEntry mavikScript::blockGet() { return queue_.take([this] { return blockLevelGet(); }); }
void mavikScript::incodeBallChengeSprite(engine::SpriteRenderer&, int) {}
void mavikScript::incodeColorUpdate() {}
Routine mavikScript::incodeColorFlowing(int) { co_return; }
void mavikScript::addExp(int64_t sendExp) { exp += sendExp; }
void mavikScript::setExp() {}
void mavikScript::saveExp() {}
Routine mavikScript::expSaving() { co_return; }
std::string mavikScript::expShorten(int64_t expValue) const { return dureza::expShorten(expValue, false); }

Routine bloodBlockScript::addExp(int) { co_return; }

void bloodBallScript::lateUpdate() {}
void bloodBallScript::afterDraw() {}

}  // namespace dureza
