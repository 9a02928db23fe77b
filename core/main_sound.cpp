// The core's six sound-effect channels: 0 plays overlapping one-shots, 1..5
// each hold one looping clip. Fades run on the core, so they finish even when
// the scene that asked for them is switched off meanwhile.
#include <algorithm>

#include "core/main_script.hpp"
#include "core/se_name_script.hpp"
#include "engine/audio/audio.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"

namespace core {
namespace {
// Plays effects by clip name from "se/" and fades the looping ones. A request goes from sePlay
// into a routine that makes sure the channels exist, picks one, starts the clip and then waits its
// length, so a caller can await the sound. The fade handles are kept per channel: a running
// fade-out marks a channel as already stopping, and old fades are ended before a channel is used
// again. Channels are set up on demand, so each entry point that touches them calls seSetup first
// and does without the sound when it fails.
constexpr int kChannels = 6;
}

bool mainScript::seSetup() {
    if (!se) {
        se = gameObject().getComponent<seNameScript>();
        if (!se) se = gameObject().addComponent<seNameScript>();
    }
    // Just the first six entries count, so a longer list is fine, but one empty reference among
    // them causes the whole list to be collected again.
    auto complete = [this] {
        return seAudio.size() >= kChannels && std::all_of(seAudio.begin(), seAudio.begin() + kChannels,
                                                          [](const Ref<engine::AudioSource>& a) { return bool(a); });
    };
    if (complete()) return true;
    seAudio.clear();
    if (engine::GameObject* holder = world().findWithTag("AudioSource_Se")) {
        // The order decides the roles: the holder's own sources come before those of its children,
        // and the first one becomes the one-shot channel.
        for (engine::AudioSource* a : holder->getComponents<engine::AudioSource>()) seAudio.emplace_back(a);
        for (engine::GameObject* child : holder->children())
            if (auto* a = child->getComponent<engine::AudioSource>()) seAudio.emplace_back(a);
        if (complete()) return true;
        engine::logError("mainScript: the object tagged \"AudioSource_Se\" holds ", seAudio.size(),
                         " audio sources, not ", kChannels, "; making the channels instead");
        seAudio.clear();
    }
    // Nothing is made under an inactive object; the list stays empty and a later call tries again.
    if (!gameObject().activeInHierarchy()) return false;
    for (int i = 0; i < kChannels; ++i) {
        engine::GameObject* o = world().createObject("se_" + std::to_string(i), &gameObject());
        auto* a = o->addComponent<engine::AudioSource>();
        // Looping is set here once and not at play time, so channels taken from the scene keep
        // their own loop setting.
        a->setLoop(i > 0);
        seAudio.emplace_back(a);
    }
    return true;
}

RoutineHandle mainScript::sePlay(std::string seName, float delayTime, float volumeScale, bool loop) {
    if (delayTime <= 0) return startRoutine(sePlayRoutine(std::move(seName), volumeScale, loop), "sePlayRoutine");
    return startRoutine(_sePlay(std::move(seName), delayTime, volumeScale, loop), "_sePlay");
}

Routine mainScript::_sePlay(std::string seName, float delayTime, float volumeScale, bool loop) {
    // The delay adds to the clip's length: a delay of 2 and a clip of 3 seconds end after 5.
    co_await engine::seconds(delayTime);
    co_await sePlayRoutine(std::move(seName), volumeScale, loop);
}

Routine mainScript::sePlayRoutine(std::string seName, float volumeScale, bool loop) {
    // Overrides whatever the caller passed, including a negative scale, so a knock never fades in.
    if (seName.find("knock") != std::string::npos) volumeScale = 0.4f;
    const std::string path = "se/" + seName;
    engine::AudioSystem* audio = world().services().audio;
    const double length = audio ? audio->clip(path)->length : 0;
    if (seSetup()) {
        if (!loop) {
            seAudio[0]->playOneShot(path, volumeScale);
        } else {
            // All five busy: the sound is dropped, but the caller still waits its length.
            for (int i = 1; i < kChannels; ++i) {
                engine::AudioSource* channel = seAudio[i].get();
                if (channel->isPlaying()) continue;
                // A fade left over from the last clip would go on changing the volume of the new
                // one.
                world().scheduler().stop(seFadeIns[i]);
                world().scheduler().stop(seFadeOuts[i]);
                channel->setClip(path);
                // A negative scale asks for a fade-in: -0.5 rises from 0 to 0.5 within one second.
                if (volumeScale < 0) {
                    channel->play();
                    seFadeIns[i] = fadeAudio(seAudio[i], 0, -volumeScale, 1);
                } else {
                    channel->setVolume(volumeScale);
                    channel->play();
                }
                break;
            }
        }
    }
    // Waits even if no channel could be had. For a loop this is one pass of the clip; the channel
    // plays on afterwards.
    if (length > 0) co_await engine::seconds(length);
}

void mainScript::seFadeOut(int channel, float duration) {
    // Ended first so that two fades do not pull at one volume. The fade-out starts from the
    // current volume, so a half-finished fade-in sinks from where it stands.
    world().scheduler().stop(seFadeIns[channel]);
    seFadeOuts[channel] = fadeAudio(seAudio[channel], seAudio[channel]->volume(), 0, duration);
}

void mainScript::seStop(std::string seName, float fadeDuration) {
    if (!seSetup()) return;
    const std::string path = "se/" + seName;
    // Starts at 1: one-shots on channel 0 cannot be stopped by name and play to their end.
    for (int i = 1; i < kChannels; ++i) {
        engine::AudioSource* channel = seAudio[i].get();
        // A channel already fading out is on its way; the same clip elsewhere is the one meant.
        if (!channel->isPlaying() || channel->clip() != path || world().scheduler().running(seFadeOuts[i])) continue;
        seFadeOut(i, fadeDuration);
        // One channel per call. If a clip loops on two channels, a second call passes over the one
        // still fading and takes the other.
        return;
    }
}

void mainScript::seStopDelay(float delayTime, std::string seName) {
    startRoutine(_seStopDelay(delayTime, std::move(seName)), "_seStopDelay");
}

Routine mainScript::_seStopDelay(float delayTime, std::string seName) {
    co_await engine::seconds(delayTime);
    // The fade is fixed at one second, so silence comes a second after the delay.
    seStop(std::move(seName), 1);
}

void mainScript::seAllStop() {
    if (!seSetup()) return;
    for (int i = 1; i < kChannels; ++i)
        if (seAudio[i]->isPlaying() && !world().scheduler().running(seFadeOuts[i])) seFadeOut(i, 1);
}

void mainScript::blockTouchSe(bool explosion) {
    if (!seSetup()) return;
    // A step of 1 or 2 never lands on the knock just played.
    blockTouchNum = (blockTouchNum + engine::random().rangeInt(1, 3)) % 5;
    // The number stays within 0 to 4: after 4, a step of 1 gives 0 and a step of 2 gives 1.
    const std::string name = se ? se->table_knock_Array.at(blockTouchNum) : "table_knock_" + std::to_string(blockTouchNum);
    // Goes straight to channel 0 and past sePlayRoutine, so the fixed 0.4 for knocks does not
    // apply here.
    seAudio[0]->playOneShot("se/" + name, explosion ? 1.0f : 0.8f);
}

}  // namespace core
