#include "dureza/ad_script.hpp"

#include "core/main_script.hpp"
#include "dureza/mavik_script.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"

namespace dureza {

void adScript::start() {
    if (!main)
        if (engine::GameObject* o = world().findWithTag("Main")) main = o->getComponent<core::mainScript>();
}

mavikScript* adScript::kidney() {
    if (!mavik_)
        if (engine::GameObject* o = world().findWithTag("Mavik")) mavik_ = o->getComponent<mavikScript>();
    if (!mavik_ && !noKidneyLogged_) {
        noKidneyLogged_ = true;
        engine::logWarning("adScript: no mavikScript on an object tagged \"Mavik\"; video results go nowhere");
    }
    return mavik_.get();
}

void adScript::update() {
    // Taken newest first: a close seen here guarantees that the start raised before it
    // is seen too, so a video can never be closed in one frame and started in the next
    // (which would leave the game frozen). Then acted on in the video's own order.
    const bool close = isOnCloseAd.exchange(false);
    const bool failed = isOnFailedPlaying.exchange(false);
    isOnFinishPlaying.exchange(false);
    const bool started = isOnStartPlaying.exchange(false);
    isOnPrepare.exchange(false);

    engine::Time& time = world().time();
    if (started) {
        adSccess = true;
        time.timeScale = 0;
        audioPause();
    }
    if (failed) adSccess = false;
    if (close) {
        if (core::mainScript* m = main.get()) m->isReward = false;
        if (mavikScript* k = kidney()) {
            k->startRoutine(k->adOutEffect(false), "adOutEffect");
            if (adSccess)
                k->adComplete(true);
            else
                k->adCancel(true);
        }
        // The outcome belongs to the video that just closed; the next one earns its own.
        adSccess = false;
        time.timeScale = 1;
        audioRestart();
    }
}

// The service may call these from its own thread: flags and a log line only.
void adScript::onPrepare(const std::string&) {
    isOnPrepare = true;
    engine::logInfo("adlume_onPrepare!!-------------------------");
}

void adScript::onPrepareFailure(const std::string&, int) {
    engine::logInfo("adlume_onPrepareFailure!!-------------------------");
}

void adScript::onStartPlaying(const std::string&, const std::string&) {
    isOnStartPlaying = true;
    engine::logInfo("adlume_onStartPlaying!!-------------------------");
}

void adScript::onFinishPlaying(const std::string&, const std::string&) {
    isOnFinishPlaying = true;
    engine::logInfo("adlume_onFinishPlaying!!---------------------------------------");
}

void adScript::onFailedPlaying(const std::string&, const std::string&) {
    isOnFailedPlaying = true;
    engine::logInfo("adlume_onFailedPlaying!!---------------------------------------");
}

void adScript::onCloseAd(const std::string&, const std::string&) {
    isOnCloseAd = true;
    engine::logInfo("adlume_onCloseAd!!---------------------------------------");
}

void adScript::audioPause() {
    for (size_t i = 0; i < audios.size(); ++i) {
        engine::AudioSource* a = audios[i].get();
        if (!a || !a->isPlaying()) continue;
        a->pause();
        pauseNumbers.push_back(static_cast<int>(i));
    }
}

void adScript::audioRestart() {
    // Resumed where they stopped; a source that went away meanwhile is skipped.
    for (int i : pauseNumbers)
        if (i >= 0 && static_cast<size_t>(i) < audios.size())
            if (engine::AudioSource* a = audios[static_cast<size_t>(i)].get()) a->unpause();
    pauseNumbers = {};
}

}  // namespace dureza
