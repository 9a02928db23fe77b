/*
 * Requests only write vibCheck and ios; afterDraw reads the pair, picks the platform call and
 * clears the request.
 */
#include "core/vibration.hpp"

#include "engine/platform/vibrator.hpp"
#include "engine/world.hpp"

namespace core {

// Every strong value stays strong: a later light request must never weaken it.
void vibrationScript::vibration_touch() { vibrationAndroid(0); }

void vibrationScript::vibration_break() {
    vibCheck = 1;
    ios = false;
}

void vibrationScript::vibrationAndroid(int index) {
    if (!strongPending()) vibCheck = index;
    ios = false;
}

void vibrationScript::vibrationIOS(int index) {
    // The strength may be kept from an earlier strong request, but ios is set regardless, so the
    // last caller decides how it plays.
    if (!strongPending()) vibCheck = index;
    ios = true;
}

void vibrationScript::afterDraw() {
    if (vibCheck == -1) return;
    const bool strong = vibCheck != 0;
    if (ios)
        IOSUtil::PlaySystemSound(strong ? iosStrongSound : iosLightSound);
    else if (engine::Vibrator* v = world().services().vibrator)
        v->vibrate(strong ? strongMilliseconds : lightMilliseconds);
    // Cleared even when there is no vibrator, so a request never carries over into a later frame.
    vibCheck = -1;
}

}  // namespace core
