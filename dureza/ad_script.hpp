#pragma once
// The bridge between a rewarded-video service and the kidney game. The service's
// callbacks may come from any thread; they only raise flags, and the next frame
// acts on them on the main thread: game time and sounds stop while a video plays
// and come back when it closes, and the kidney hears whether it was watched.
// No service is wired to it in this game, so it stays idle.
#include <atomic>
#include <string>
#include <vector>

#include "dureza/common.hpp"

namespace core {
class mainScript;
}

namespace dureza {

class mavikScript;

class adScript : public engine::Component {
public:
    Ref<core::mainScript> main;  // found by the tag "Main" at start
    bool adSccess = false;
    std::atomic<bool> isOnPrepare{false}, isOnStartPlaying{false}, isOnFinishPlaying{false}, isOnFailedPlaying{false},
        isOnCloseAd{false};
    std::vector<Ref<engine::AudioSource>> audios;  // scene data: paused during a video
    std::vector<int> pauseNumbers;

    static void fields(engine::Fields& f);
    void start() override;
    void update() override;

    void onPrepare(const std::string& appId);
    void onPrepareFailure(const std::string& appId, int errorCode);
    void onStartPlaying(const std::string& appId, const std::string& adnetworkKey);
    void onFinishPlaying(const std::string& appId, const std::string& adnetworkKey);
    void onFailedPlaying(const std::string& appId, const std::string& adnetworkKey);
    void onCloseAd(const std::string& appId, const std::string& adnetworkKey);

    void audioPause();
    void audioRestart();

private:
    mavikScript* kidney();
    Ref<mavikScript> mavik_;
    bool noKidneyLogged_ = false;
};

}  // namespace dureza
