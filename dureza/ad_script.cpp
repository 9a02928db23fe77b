#include "dureza/ad_script.hpp"

namespace dureza {

void adScript::start() {}
void adScript::update() {}
void adScript::onPrepare(const std::string&) {}
void adScript::onPrepareFailure(const std::string&, int) {}
void adScript::onStartPlaying(const std::string&, const std::string&) {}
void adScript::onFinishPlaying(const std::string&, const std::string&) {}
void adScript::onFailedPlaying(const std::string&, const std::string&) {}
void adScript::onCloseAd(const std::string&, const std::string&) {}
void adScript::audioPause() {}
void adScript::audioRestart() {}

}  // namespace dureza
