#pragma once
// Taps and breaks are felt. Requests come from many places within a frame;
// they are merged and at most one vibration plays after the frame is drawn,
// the strong one winning.
#include <cstdint>

#include "engine/fields.hpp"

namespace core {

// iOS plays system sounds instead of pulses; this build has no iOS side.
struct IOSUtil {
    static void PlaySystemSound(int) {}
};

class vibrationScript : public engine::Component {
public:
    int vibCheck = -1;  // this frame's request: -1 none, 0 light, any other value strong
    bool ios = false;   // play it as an iOS system sound

    static constexpr int64_t strongMilliseconds = 20, lightMilliseconds = 3;
    static constexpr int iosStrongSound = 1521, iosLightSound = 1519;

    static void fields(engine::Fields&) {}

    void vibration_touch();  // light, unless a strong one is pending
    void vibration_break();  // strong
    void vibrationAndroid(int index);
    void vibrationIOS(int index);

    void afterDraw() override;

private:
    bool strongPending() const { return vibCheck != -1 && vibCheck != 0; }
};

}  // namespace core
