#pragma once
// Sound. Clips are named by resource path ("se/knock", "bgm/forest") and
// listed with their lengths in data/audio/manifest.json. Every sound keeps its
// own position on the game clock, so a headless run times sounds exactly as
// the game does; the backend only follows what the sources decide.
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/fields.hpp"

struct Mix_Chunk;

namespace engine {

class World;
class AudioSource;

struct AudioClip {
    std::string path;            // "se/door_open"
    double length = 0;           // seconds, from the manifest; 0 for a clip it does not list
    bool hasFile = false;        // without a file the clip plays silence for its length
    std::filesystem::path file;  // the .ogg or .wav, when there is one
};

using VoiceId = int;  // 0: nothing audible

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // offset is where to start, in seconds; backends that cannot seek start at 0.
    virtual VoiceId play(const AudioClip& clip, float volume, float pitch, bool loop, double offset) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual void setPitch(VoiceId voice, float pitch) = 0;
    virtual void pause(VoiceId voice, bool paused) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void pauseAll(bool paused) = 0;
};

// Plays nothing; only counts the voices it was asked to keep.
class HeadlessAudioBackend : public AudioBackend {
public:
    VoiceId play(const AudioClip& clip, float volume, float pitch, bool loop, double offset) override;
    void setVolume(VoiceId, float) override {}
    void setPitch(VoiceId, float) override {}
    void pause(VoiceId, bool) override {}
    void stop(VoiceId voice) override;
    void pauseAll(bool) override {}
    size_t liveVoices() const { return live_.size(); }

private:
    std::vector<VoiceId> live_;
    VoiceId next_ = 1;
};

// SDL2_mixer: one channel per voice, more allocated when all are busy.
// Chunks cannot seek and have no pitch, so both are kept by the sources only.
class SdlMixerAudioBackend : public AudioBackend {
public:
    // Null (logged) when no audio device opens.
    static std::unique_ptr<SdlMixerAudioBackend> open();
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    VoiceId play(const AudioClip& clip, float volume, float pitch, bool loop, double offset) override;
    void setVolume(VoiceId voice, float volume) override;
    void setPitch(VoiceId, float) override {}
    void pause(VoiceId voice, bool paused) override;
    void stop(VoiceId voice) override;
    void pauseAll(bool paused) override;

private:
    SdlMixerAudioBackend() = default;
    Mix_Chunk* chunk(const AudioClip& clip);
    int freeChannel();
    int channelOf(VoiceId voice) const;  // -1 once the channel went to another voice

    struct Voice {
        int channel;
        bool paused;
    };
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: the file would not load (logged once)
    std::unordered_map<VoiceId, Voice> voices_;
    std::vector<VoiceId> owners_;  // the voice on each channel
    VoiceId next_ = 1;
};

// Opens the sound device when the first clip with a sound file plays, not at start:
// probing the device is a good part of a cold start, and clips without files never
// need it. With no device, a warning and the headless backend from then on.
class LazyAudioBackend : public AudioBackend {
public:
    VoiceId play(const AudioClip& clip, float volume, float pitch, bool loop, double offset) override;
    void setVolume(VoiceId voice, float volume) override;
    void setPitch(VoiceId voice, float pitch) override;
    void pause(VoiceId voice, bool paused) override;
    void stop(VoiceId voice) override;
    void pauseAll(bool paused) override;
    bool opened() const { return device_ != nullptr; }

private:
    std::unique_ptr<AudioBackend> device_;
};

// SDL_mixer (opened when first needed) unless headless.
std::unique_ptr<AudioBackend> makeAudioBackend(bool headless);

// Clips and the sources that are sounding. Sets itself as the world's audio service.
class AudioSystem {
public:
    // dataDir is the game's data directory; clips live in dataDir/audio.
    explicit AudioSystem(World& world, std::unique_ptr<AudioBackend> backend, std::filesystem::path dataDir);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Reads audio/manifest.json; false (logged) when missing or bad, and the old list stays.
    bool loadManifest();
    // The clip lengths of a manifest's text; nullopt, with the reason (and the clip) in error, when bad.
    static std::optional<std::unordered_map<std::string, double>> parseManifest(std::string_view text,
                                                                               std::string& error);
    // Never null. A clip the manifest does not list is logged once and has length 0;
    // one without a file is logged once and plays silence for its length.
    std::shared_ptr<AudioClip> clip(const std::string& path);
    // Whether the manifest lists the clip; loads and logs nothing.
    bool listed(const std::string& path) const { return lengths_.contains(path); }

    // The game going to the background: every sound holds still where it is.
    void pauseAll(bool paused);
    bool paused() const { return paused_; }

    AudioBackend& backend() { return *backend_; }
    World& world() { return world_; }

private:
    friend class AudioSource;
    void step(double dt);

    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    std::filesystem::path dir_;
    std::unordered_map<std::string, double> lengths_;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
    std::vector<AudioSource*> sounding_;  // each removes itself before it goes
    bool paused_ = false;
    int hook_ = 0;
};

// Plays one clip (looped or not) plus any number of overlapping one-shots.
// Positions advance with the world's scaled time times the pitch.
class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;
    static void fields(Fields& f);

    void play();  // from time(); restarts from 0 if already playing
    void playOneShot(const std::string& clipPath, float volumeScale = 1);
    void stop();  // the clip and the one-shots; back to time 0
    void pause();
    void unpause();
    // The clip or a one-shot is sounding (a silent clip too, for its length); not while paused.
    bool isPlaying() const;
    double time() const { return main_.position; }
    void setTime(double seconds);
    double clipLength() const;

    const std::string& clip() const { return clipPath_; }
    void setClip(const std::string& path);  // stops the clip that was playing
    float volume() const { return volume_; }
    void setVolume(float volume);
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }
    bool playOnAwake() const { return playOnAwake_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        VoiceId id = 0;
        double position = 0;
        float volumeScale = 1;
        bool paused = false;
    };
    bool sounding() const { return playing_ || !oneShots_.empty(); }
    bool advance(double dt);  // false once nothing sounds
    AudioSystem* join();      // the world's audio system, with this source on its list
    std::shared_ptr<AudioClip> resolve() const;
    void stopVoice(const Voice& v);
    void stopMain();
    void silence();  // everything off, untraced
    void traceSound(const char* action, const std::string& clip, float volume, bool loop) const;

    std::string clipPath_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = false;

    mutable std::shared_ptr<AudioClip> resolved_;
    Voice main_;
    bool playing_ = false;
    std::vector<Voice> oneShots_;
    AudioSystem* system_ = nullptr;  // set while on the system's list
};

void registerAudioComponents();

}  // namespace engine
