/*
 * Times sounds on the game clock and lets a device follow. A source gets its clip from the
 * system's cache, starts a voice on the backend and joins the system's list of sounding sources. A
 * frame hook then steps that list, each source advances its own positions, and one with nothing
 * left to sound is dropped. Clip lengths come from the manifest, so loadManifest must succeed
 * before clips are played; an unlisted clip has length 0 and does not start. Voice id 0 means
 * nothing audible, and sources still time such a voice but do not pass it to the backend.
 */
#include "engine/audio/audio.hpp"

#include <string_view>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/json_file.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {
// Positions summed from frame steps drift by rounding; 80 frames of 0.01 s must end a 0.8 s clip.
constexpr double kEndSlack = 1e-9;

// Volumes are floats; round them so the trace reads 0.8, not 0.800000011920929.
double traced(float v) { return std::round(static_cast<double>(v) * 1e4) / 1e4; }
}  // namespace

// ---- headless -------------------------------------------------------------

VoiceId HeadlessAudioBackend::play(const AudioClip&, float, float, bool, double) {
    // Ids count up from 1, which keeps them apart from 0, the id for nothing audible.
    live_.push_back(next_);
    return next_++;
}

void HeadlessAudioBackend::stop(VoiceId voice) { std::erase(live_, voice); }

// ---- SDL_mixer --------------------------------------------------------------

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logWarning("audio: no sound device (", SDL_GetError(), "); sounds are timed but silent");
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG);  // without it .ogg files fail to load, each logged
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logWarning("audio: cannot open the sound device (", Mix_GetError(), "); sounds are timed but silent");
        // Each failure undoes what was set up before it, in reverse order, so a null result leaves
        // no audio subsystem open.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlMixerAudioBackend> b(new SdlMixerAudioBackend());
    // Sized by what the mixer really allocated, not by the 16 asked for. Owner 0 marks a channel
    // that has no voice.
    b->owners_.assign(static_cast<size_t>(Mix_AllocateChannels(16)), 0);
    return b;
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    // The order matters: channels stop before the chunks they read are freed, and chunks are freed
    // while the mixer is still open.
    Mix_HaltChannel(-1);
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudioBackend::chunk(const AudioClip& clip) {
    if (!clip.hasFile) return nullptr;
    auto it = chunks_.find(clip.path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(clip.file.string().c_str());
    if (!c) logWarning("audio: cannot load ", clip.file.string(), " (", Mix_GetError(), "); clip '", clip.path, "' plays silence");
    // A failed load is stored as null too, so the file is not tried again and the warning is not
    // repeated on each play.
    chunks_[clip.path] = c;
    return c;
}

// Returns the first idle channel. When all are busy it doubles the count and returns the first new
// one: with 16 busy the mixer grows to 32 and channel 16 is used. If the mixer adds none, the
// result is -1.
int SdlMixerAudioBackend::freeChannel() {
    for (size_t i = 0; i < owners_.size(); ++i)
        if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);  // a paused channel counts as playing
    const size_t n = owners_.size();
    owners_.resize(static_cast<size_t>(Mix_AllocateChannels(static_cast<int>(n * 2))), 0);
    return owners_.size() > n ? static_cast<int>(n) : -1;
}

// A voice that ended by itself keeps its entry until another voice takes the channel, so the
// channel returned may already be silent.
int SdlMixerAudioBackend::channelOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end() || owners_[static_cast<size_t>(it->second.channel)] != voice) return -1;
    return it->second.channel;
}

VoiceId SdlMixerAudioBackend::play(const AudioClip& clip, float volume, float, bool loop, double) {
    Mix_Chunk* c = chunk(clip);
    if (!c) return 0;
    const int ch = freeChannel();
    if (ch < 0) {
        logWarning("audio: no free channel for '", clip.path, "'");
        return 0;
    }
    // The channel still has the volume of its last voice, so the level is set before the sound
    // starts. The 0 to 1 range maps to the mixer's whole steps up to 128: 0.8 gives 102.4, rounded
    // to 102.
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(ch, c, loop ? -1 : 0) < 0) {
        logWarning("audio: cannot play '", clip.path, "' (", Mix_GetError(), ")");
        return 0;
    }
    // The channel's previous voice ended by itself; forget it.
    voices_.erase(owners_[static_cast<size_t>(ch)]);
    // Ownership changes only after the mixer has accepted the sound, so a failed start leaves the
    // records as they were.
    owners_[static_cast<size_t>(ch)] = next_;
    voices_[next_] = {ch, false};
    return next_++;
}

void SdlMixerAudioBackend::setVolume(VoiceId voice, float volume) {
    const int ch = channelOf(voice);
    if (ch >= 0) Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlMixerAudioBackend::pause(VoiceId voice, bool paused) {
    const int ch = channelOf(voice);
    if (ch < 0) return;
    // The flag is remembered because pauseAll(false) uses it to tell which voices must stay held.
    voices_[voice].paused = paused;
    if (paused)
        Mix_Pause(ch);
    else
        Mix_Resume(ch);
}

void SdlMixerAudioBackend::stop(VoiceId voice) {
    const int ch = channelOf(voice);
    if (ch >= 0) {
        Mix_HaltChannel(ch);
        owners_[static_cast<size_t>(ch)] = 0;
    }
    // The entry goes even when the voice no longer has a channel; an unknown id does nothing.
    voices_.erase(voice);
}

void SdlMixerAudioBackend::pauseAll(bool paused) {
    if (paused) {
        Mix_Pause(-1);
        return;
    }
    // Voices their sources paused stay paused.
    for (auto& [id, v] : voices_)
        if (!v.paused && channelOf(id) >= 0) Mix_Resume(v.channel);
}

VoiceId LazyAudioBackend::play(const AudioClip& clip, float volume, float pitch, bool loop, double offset) {
    if (!device_) {
        if (!clip.hasFile) return 0;  // silence; the mixer would not play it either
        device_ = SdlMixerAudioBackend::open();
        // device_ is set whether or not a device opened, so the probe and its warning happen once.
        if (!device_) device_ = std::make_unique<HeadlessAudioBackend>();
    }
    return device_->play(clip, volume, pitch, loop, offset);
}

// Before the device opens no voice exists, so there is nothing to change.
void LazyAudioBackend::setVolume(VoiceId voice, float volume) {
    if (device_) device_->setVolume(voice, volume);
}
void LazyAudioBackend::setPitch(VoiceId voice, float pitch) {
    if (device_) device_->setPitch(voice, pitch);
}
void LazyAudioBackend::pause(VoiceId voice, bool paused) {
    if (device_) device_->pause(voice, paused);
}
void LazyAudioBackend::stop(VoiceId voice) {
    if (device_) device_->stop(voice);
}
void LazyAudioBackend::pauseAll(bool paused) {
    if (device_) device_->pauseAll(paused);
}

std::unique_ptr<AudioBackend> makeAudioBackend(bool headless) {
    if (!headless) return std::make_unique<LazyAudioBackend>();
    return std::make_unique<HeadlessAudioBackend>();
}

// ---- the system -------------------------------------------------------------

AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioBackend> backend, std::filesystem::path dataDir)
    : world_(world), backend_(std::move(backend)), dir_(std::move(dataDir) / "audio") {
    // A null backend is accepted and means headless.
    if (!backend_) backend_ = std::make_unique<HeadlessAudioBackend>();
    world_.services().audio = this;
    hook_ = world_.addFrameHook(FramePhase::PlatformEvents, [this] { step(world_.time().deltaTime); });
}

AudioSystem::~AudioSystem() {
    // The hook captures this, so it must go before the system does.
    world_.removeFrameHook(hook_);
    // Another system may have taken over the service since; its entry is left alone.
    if (world_.services().audio == this) world_.services().audio = nullptr;
    for (AudioSource* s : sounding_) {
        // silence() reaches the backend through system_, so the pointer is cleared only
        // afterwards.
        s->silence();
        s->system_ = nullptr;
    }
}

std::optional<std::unordered_map<std::string, double>> AudioSystem::parseManifest(std::string_view text,
                                                                                 std::string& error) {
    const std::optional<json> j = parseJson(text, error);
    if (!j) return std::nullopt;
    // The size check refuses any key beside "clips".
    if (!j->is_object() || j->size() != 1 || !j->contains("clips") || !(*j)["clips"].is_object()) {
        error = "expected {\"clips\": {\"se/name\": seconds, ...}}";
        return std::nullopt;
    }
    std::unordered_map<std::string, double> lengths;
    for (const auto& [path, length] : (*j)["clips"].items()) {
        // "SE/" is a folder of its own (the classroom's sounds), apart from "se/".
        const std::string& clip = path;  // clang 14 cannot capture a structured binding
        const auto under = [&clip](std::string_view folder) {
            // The length comparison refuses a bare folder such as "se/", which has no clip name.
            return clip.starts_with(folder) && clip.size() > folder.size();
        };
        if (!under("se/") && !under("SE/") && !under("bgm/")) {
            error = "clip '" + path + "': expected a path se/NAME, SE/NAME or bgm/NAME";
            return std::nullopt;
        }
        // Zero is a valid length here, though a clip of that length does not start. One bad entry
        // rejects the whole manifest.
        if (!length.is_number() || !std::isfinite(length.get<double>()) || length.get<double>() < 0) {
            error = "clip '" + path + "': expected a length in seconds, got " + jsonTypeName(length);
            return std::nullopt;
        }
        lengths[path] = length.get<double>();
    }
    return lengths;
}

bool AudioSystem::loadManifest() {
    const std::filesystem::path file = dir_ / "manifest.json";
    std::string error;
    std::optional<std::unordered_map<std::string, double>> lengths;
    if (std::optional<std::string> text = readTextFile(file, error)) lengths = parseManifest(*text, error);
    if (!lengths) {
        logError("audio: ", file.string(), ": ", error);
        return false;
    }
    lengths_ = std::move(*lengths);
    // Cached clips hold the old lengths, so later lookups must build them anew. A sound already
    // playing keeps its old clip through its shared pointer.
    clips_.clear();
    return true;
}

std::shared_ptr<AudioClip> AudioSystem::clip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    auto c = std::make_shared<AudioClip>();
    c->path = path;
    if (auto it = lengths_.find(path); it == lengths_.end()) {
        logError("audio: unknown clip '", path, "' (not in ", (dir_ / "manifest.json").string(), ")");
    } else {
        c->length = it->second;
        // The order is a preference: with both files present the .ogg is used.
        for (const char* ext : {".ogg", ".wav"}) {
            std::error_code ec;
            std::filesystem::path f = dir_ / (path + ext);
            // With the error code given, a file system error counts as no file instead of
            // throwing.
            if (std::filesystem::is_regular_file(f, ec)) {
                c->hasFile = true;
                c->file = std::move(f);
                break;
            }
        }
        if (!c->hasFile) logWarning("audio: no file for clip '", path, "'; it plays ", c->length, " s of silence");
    }
    clips_[path] = c;
    return c;
}

void AudioSystem::pauseAll(bool paused) {
    // This flag stops step(), so positions hold still together with the backend's voices and do
    // not run ahead of them.
    paused_ = paused;
    backend_->pauseAll(paused);
}

void AudioSystem::step(double dt) {
    if (paused_) return;
    // Leaving the list and clearing system_ go together: a source has system_ set exactly while it
    // is on the list. join() relies on this to add a source only once.
    std::erase_if(sounding_, [dt](AudioSource* s) {
        if (s->advance(dt)) return false;
        s->system_ = nullptr;
        return true;
    });
}

// ---- the source -------------------------------------------------------------

void AudioSource::fields(Fields& f) {
    f.add("clip", &AudioSource::clipPath_)
        .add("volume", &AudioSource::volume_)
        .add("pitch", &AudioSource::pitch_)
        .add("loop", &AudioSource::loop_)
        .add("playOnAwake", &AudioSource::playOnAwake_);
}

AudioSource::~AudioSource() {
    if (system_) {
        // The list holds plain pointers, so a source must take itself off before its memory goes.
        // It can still be listed after silence(), until the next step.
        std::erase(system_->sounding_, this);
        silence();
    }
}

AudioSystem* AudioSource::join() {
    if (system_) return system_;
    AudioSystem* sys = world().services().audio;
    if (!sys) {
        // The flag is shared by all sources, so the warning appears once per run and not for each
        // sound.
        static bool told = false;
        if (!std::exchange(told, true)) logWarning("audio: no audio system; sounds are not played");
        return nullptr;
    }
    sys->sounding_.push_back(this);
    system_ = sys;
    return sys;
}

std::shared_ptr<AudioClip> AudioSource::resolve() const {
    if (clipPath_.empty()) return nullptr;
    // The cached clip is compared by path, so a changed clipPath_ is looked up again without any
    // explicit reset.
    if (resolved_ && resolved_->path == clipPath_) return resolved_;
    if (AudioSystem* sys = system_ ? system_ : world().services().audio) resolved_ = sys->clip(clipPath_);
    return resolved_;
}

void AudioSource::traceSound(const char* action, const std::string& clip, float volume, bool loop) const {
    if (trace().enabled())
        trace().event("sound", gameObject().path(),
                      {{"action", action}, {"clip", clip}, {"volume", traced(volume)}, {"loop", loop}});
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        logWarning("audio: ", gameObject().path(), ": play() on an inactive source");
        return;
    }
    // Traced before the system and clip are looked up, so the trace shows the request even when
    // nothing can sound.
    traceSound("play", clipPath_, volume_, loop_);
    AudioSystem* sys = join();
    if (!sys) return;
    // Read before stopMain(), which resets the position. After setTime(0.5) on a stopped source,
    // play() starts at 0.5; calling play() again while it runs starts at 0.
    double start = playing_ ? 0 : main_.position;
    stopMain();
    auto c = resolve();
    if (!c) {
        if (clipPath_.empty()) logWarning("audio: ", gameObject().path(), ": play() with no clip");
        return;
    }
    if (c->length <= 0) return;
    start = std::clamp(start, 0.0, c->length);
    // The id may be 0, for a missing file or a full mixer. playing_ is set all the same, so the
    // clip is timed as silence.
    main_ = {c, sys->backend().play(*c, volume_, pitch_, loop_, start), start};
    playing_ = true;
}

void AudioSource::playOneShot(const std::string& clipPath, float volumeScale) {
    if (!isActiveAndEnabled()) {
        logWarning("audio: ", gameObject().path(), ": playOneShot() on an inactive source");
        return;
    }
    traceSound("oneShot", clipPath, volume_ * volumeScale, false);
    AudioSystem* sys = join();
    if (!sys) return;
    auto c = sys->clip(clipPath);
    if (c->length <= 0) return;
    // The scale is kept with the voice so that setVolume() can work out its level again later.
    oneShots_.push_back({c, sys->backend().play(*c, volume_ * volumeScale, pitch_, false, 0), 0, volumeScale});
}

void AudioSource::stop() {
    // A source with nothing sounding returns here, so disabling a quiet source adds no stop event
    // to the trace.
    if (!sounding()) return;
    traceSound("stop", clipPath_, volume_, loop_);
    silence();
}

void AudioSource::stopVoice(const Voice& v) {
    if (system_ && v.id) system_->backend().stop(v.id);
}

void AudioSource::stopMain() {
    if (playing_) stopVoice(main_);
    playing_ = false;
    // Also clears a start position left by setTime() and lets go of the clip.
    main_ = {};
}

// Does not touch the system's list, because the system's destructor calls this while walking it.
void AudioSource::silence() {
    stopMain();
    for (const Voice& v : oneShots_) stopVoice(v);
    oneShots_.clear();
    // The system drops this source at its next step.
}

// Holds the voices that exist now; one started later is not paused. advance() skips held voices,
// so their positions stay put.
void AudioSource::pause() {
    auto hold = [this](Voice& v) {
        if (v.paused) return;
        v.paused = true;
        if (system_ && v.id) system_->backend().pause(v.id, true);
    };
    if (playing_) hold(main_);
    for (Voice& v : oneShots_) hold(v);
}

void AudioSource::unpause() {
    auto go = [this](Voice& v) {
        if (!v.paused) return;
        v.paused = false;
        if (system_ && v.id) system_->backend().pause(v.id, false);
    };
    if (playing_) go(main_);
    for (Voice& v : oneShots_) go(v);
}

bool AudioSource::isPlaying() const {
    // The end is checked as well because setTime() can put the position at the clip's end, where
    // it stays until the next step stops it.
    if (playing_ && !main_.paused && (loop_ || main_.position < main_.clip->length - kEndSlack)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return !v.paused; });
}

void AudioSource::setTime(double seconds) {
    const double length = playing_ ? main_.clip->length : clipLength();
    seconds = std::clamp(seconds, 0.0, length);
    if (!playing_) {
        // Kept as the starting point for the next play().
        main_.position = seconds;
        return;
    }
    // Start the voice again at the new place (for backends that can seek).
    stopVoice(main_);
    main_.position = seconds;
    // system_ is set whenever playing_ is: play() joins first, and the system drops only sources
    // that have gone quiet.
    main_.id = system_->backend().play(*main_.clip, volume_, pitch_, loop_, seconds);
    // The new voice starts running, so a pause held by the old one has to be applied again.
    if (main_.paused && main_.id) system_->backend().pause(main_.id, true);
}

double AudioSource::clipLength() const {
    auto c = resolve();
    return c ? c->length : 0;
}

void AudioSource::setClip(const std::string& path) {
    // Setting the same path again leaves the clip playing. A different one stops it and resets the
    // time, while one-shots sound on.
    if (path == clipPath_) return;
    stopMain();
    clipPath_ = path;
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!system_) return;
    if (playing_ && main_.id) system_->backend().setVolume(main_.id, volume_);
    // A one-shot keeps its own share of the source's volume: at volume 0.5 a scale of 0.6 gives
    // 0.3.
    for (const Voice& v : oneShots_)
        if (v.id) system_->backend().setVolume(v.id, volume_ * v.volumeScale);
}

void AudioSource::setPitch(float pitch) {
    // Pitch 0 is allowed and freezes the positions, so the sounds do not end until it rises.
    pitch_ = std::max(pitch, 0.0f);
    if (!system_) return;
    if (playing_ && main_.id) system_->backend().setPitch(main_.id, pitch_);
    for (const Voice& v : oneShots_)
        if (v.id) system_->backend().setPitch(v.id, pitch_);
}

bool AudioSource::advance(double dt) {
    // Bounded again because pitch_ is also registered in fields() and can be set without
    // setPitch().
    const double step = dt * std::max(pitch_, 0.0f);
    if (playing_ && !main_.paused) {
        const double length = main_.clip->length;
        main_.position += step;
        if (main_.position >= length - kEndSlack) {
            if (loop_) {
                // Takes off all whole rounds at once, so a long frame may span several. With a
                // length of 0.8, position 2.45 loses 3 rounds and becomes 0.05. The length is
                // above 0 because play() refuses others.
                main_.position -= length * std::floor((main_.position + kEndSlack) / length);
                // The slack can count a round just before its end, which leaves a tiny negative
                // position.
                main_.position = std::max(main_.position, 0.0);
            } else {
                stopMain();
            }
        }
    }
    std::erase_if(oneShots_, [&](Voice& v) {
        if (v.paused) return false;
        v.position += step;
        if (v.position < v.clip->length - kEndSlack) return false;
        // The game clock decides the end, so the backend's voice is stopped even if it has sound
        // left.
        stopVoice(v);
        return true;
    });
    // Paused voices count as sounding, which keeps a paused source on the list.
    return sounding();
}

void AudioSource::onEnable() {
    if (playOnAwake_) play();
}

// Goes through stop(), so the cut is traced; onDestroy() uses silence() and adds no event.
void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { silence(); }

void registerAudioComponents() { ComponentRegistry::instance().add<AudioSource>("audioSource"); }

}  // namespace engine
