// Sound on the game clock: clip lengths from the manifest, how long sources
// play (pitch, loops, seeking, one-shots), missing and unknown clips, what
// stops a sound, and the trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/audio/audio.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Creates the parent directories first, because an ofstream doesn't make them and would silently
// write nothing. The stream is a temporary, so it is flushed and closed by the end of the
// statement and the text is on disk when the loader runs. An existing file is replaced, which the
// bad-manifest test uses to swap in one text after another.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Resumes the search one character past the last match, so overlapping matches count too. The
// tests use it to tell "logged once" from "logged on every play".
size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// SetUp creates a file for se/knock alone. The other two clips have a length but no file, so a
// test picks between audible and silent playback by its choice of clip.
constexpr const char* kManifest = R"({"clips": {"se/door_open": 0.8, "se/knock": 0.3, "bgm/forest": 2.0}})";

// Gives each test its own world, sound system and directory. The process id and test name in the
// path keep test processes running side by side from overwriting each other's manifest.
struct Audio : ::testing::Test {
    LogCapture log;  // outlives everything below: clips log when first used
    fs::path dir = fs::temp_directory_path() /
                   ("farm_audio_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    World world;
    // Borrowed: `audio` owns the backend once SetUp is done, so this pointer dangles after
    // audio.reset().
    HeadlessAudioBackend* backend = nullptr;
    std::unique_ptr<AudioSystem> audio;

    void SetUp() override {
        registerAudioComponents();
        writeFile(dir / "audio/manifest.json", kManifest);
        // An empty file is enough: the length comes from the manifest, and the clip need only find
        // that the file exists.
        writeFile(dir / "audio/se/knock.wav", "");
        auto b = std::make_unique<HeadlessAudioBackend>();
        // The raw pointer has to be taken before the move below, which leaves `b` null.
        backend = b.get();
        audio = std::make_unique<AudioSystem>(world, std::move(b), dir);
        ASSERT_TRUE(audio->loadManifest()) << log.text();
    }
    // The system goes first, while the world it was built on is still alive. The reset does
    // nothing if a test has already dropped the system.
    void TearDown() override {
        audio.reset();
        fs::remove_all(dir);
    }
    // The world owns the object, so the returned pointer is good until that object is destroyed.
    // The fixed name "speaker" shows up in traced paths: under a parent "radio" the source reports
    // as "radio/speaker".
    AudioSource* source(const std::string& clip, GameObject* parent = nullptr) {
        auto* s = world.createObject("speaker", parent)->addComponent<AudioSource>();
        s->setClip(clip);
        return s;
    }
};

TEST_F(Audio, ClipsTakeTheirLengthFromTheManifestAndNoteTheirFile) {
    auto door = audio->clip("se/door_open");
    EXPECT_DOUBLE_EQ(door->length, 0.8);
    EXPECT_FALSE(door->hasFile);
    auto knock = audio->clip("se/knock");
    EXPECT_DOUBLE_EQ(knock->length, 0.3);
    EXPECT_TRUE(knock->hasFile);
    EXPECT_EQ(knock->file, dir / "audio/se/knock.wav");
    EXPECT_EQ(audio->clip("se/knock"), knock);  // loaded once
}

TEST(AudioManifest, TheGamesManifestLoads) {
    World world;
    // No backend is needed, since this test looks clips up and plays none.
    AudioSystem audio(world, nullptr, FARM_DATA_DIR);
    ASSERT_TRUE(audio.loadManifest());
    LogCapture log;
    EXPECT_DOUBLE_EQ(audio.clip("se/door_open")->length, 0.8);
    EXPECT_DOUBLE_EQ(audio.clip("bgm/forest")->length, 120.0);
    EXPECT_FALSE(log.contains("unknown clip"));
}

TEST_F(Audio, ABadManifestIsRefusedAndTheOldListStays) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"{\"clips\": ", "not valid JSON"},
        {R"({"clip": {"se/a": 1}})", "expected {\"clips\""},
        {R"({"clips": {"se/a": -1}})", "clip 'se/a': expected a length"},
        {R"({"clips": {"se/a": "long"}})", "clip 'se/a': expected a length"},
        {R"({"clips": {"voice/a": 1}})", "clip 'voice/a': expected a path"},
        {R"({"clips": {"se/": 1}})", "clip 'se/': expected a path"},
    };
    // Every case overwrites the same manifest and clears the log, so a message left by the
    // previous case can't satisfy the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(dir / "audio/manifest.json", c.text);
        log.clear();
        EXPECT_FALSE(audio->loadManifest());
        EXPECT_TRUE(log.contains("manifest.json")) << log.text();
        EXPECT_TRUE(log.contains(c.says)) << log.text();
    }
    fs::remove(dir / "audio/manifest.json");
    EXPECT_FALSE(audio->loadManifest());
    // This is the first lookup of the clip in this test, so its length can't come from an already
    // loaded clip. It must come from the list read in SetUp, which has survived six bad manifests
    // and a deleted one.
    EXPECT_DOUBLE_EQ(audio->clip("se/door_open")->length, 0.8);
}

// Plays for exactly its length on the scaled game clock, the pitch setting the pace.
TEST_F(Audio, PlaysForItsLengthInGameTimeAtItsPitch) {
    // The expected frame is length / (dt * timeScale * pitch). In slow motion that is 0.8 / (0.1 *
    // 0.5 * 1) = 16, and at pitch 2 it is 0.8 / 0.2 = 4.
    struct Case {
        const char* clip;
        double dt, timeScale;
        float pitch;
        int frames;  // the frame in which it ends
    };
    const Case cases[] = {
        {"se/door_open", 0.1, 1, 1, 8},  // 0.1 summed 8 times falls just short of 0.8
        {"se/door_open", 0.01, 1, 1, 80},
        {"se/knock", 0.05, 1, 1, 6},      // has a file: timed the same
        {"se/door_open", 0.1, 1, 2, 4},   // pitch 2: half the time
        {"se/door_open", 0.1, 0.5, 1, 16},  // slow motion stretches it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip + (" dt " + std::to_string(c.dt)) + " scale " + std::to_string(c.timeScale) +
                     " pitch " + std::to_string(c.pitch));
        world.time().timeScale = c.timeScale;
        AudioSource* s = source(c.clip);
        s->setPitch(c.pitch);
        s->play();
        EXPECT_TRUE(s->isPlaying());
        // Stops one frame short, so the checks pin the exact end: with 8 frames expected, the clip
        // still plays at 0.7 and is over after the next step. As the rounded sum stays just under
        // 0.8 there, the end test must allow a little slack.
        world.runFrames(c.frames - 1, c.dt);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), (c.frames - 1) * c.dt * c.timeScale * c.pitch, 1e-9);
        EXPECT_EQ(backend->liveVoices(), 1u);
        world.frame(c.dt);
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->time(), 0);
        EXPECT_EQ(backend->liveVoices(), 0u);  // the voice that ran out was stopped
    }
}

TEST_F(Audio, ALoopKeepsPlayingAndWrapsAround) {
    AudioSource* s = source("bgm/forest");
    s->setLoop(true);
    s->play();
    // Eight frames reach the 2 s end and two more lead to 0.5 in the second round. Steps of 0.25
    // are exact in binary, so no rounding blurs the wrap.
    world.runFrames(10, 0.25);  // 2.5 s of a 2 s clip
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5, 1e-9);
    EXPECT_EQ(backend->liveVoices(), 1u);

    s->setLoop(false);  // now it ends at the end of this round
    // From 0.5, five steps lead to 1.75, still inside the round. The sixth reaches 2.0, where the
    // clip now ends instead of wrapping.
    world.runFrames(5, 0.25);
    EXPECT_TRUE(s->isPlaying());
    world.frame(0.25);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Audio, SetTimeMovesThePlacePlayingOrNot) {
    AudioSource* s = source("se/door_open");
    s->setTime(0.5);  // before play: starts from there
    s->play();
    EXPECT_DOUBLE_EQ(s->time(), 0.5);
    world.runFrames(2, 0.1);
    EXPECT_TRUE(s->isPlaying());
    world.frame(0.1);
    EXPECT_FALSE(s->isPlaying());

    s->play();  // an ended clip starts over
    world.runFrames(2, 0.1);
    s->setTime(0.1);  // seeking back while playing
    EXPECT_DOUBLE_EQ(s->time(), 0.1);
    // From 0.1, six steps lead to 0.7. Without the seek the clip would have reached 0.8 and ended
    // by now.
    world.runFrames(6, 0.1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(backend->liveVoices(), 1u);  // the old voice made way for the new place

    s->setTime(5);  // past the end: clamped, and it ends
    EXPECT_DOUBLE_EQ(s->time(), 0.8);
    EXPECT_FALSE(s->isPlaying());
    world.frame(0.1);
    EXPECT_EQ(backend->liveVoices(), 0u);
}

TEST_F(Audio, AMissingFileIsLoggedOnceAndPlaysSilenceForItsLength) {
    AudioSource* a = source("se/door_open");
    AudioSource* b = source("se/door_open");
    a->play();
    b->play();
    // Three plays across two sources share one warning, so the note belongs to the clip and not to
    // the source that plays it.
    a->playOneShot("se/door_open");
    EXPECT_EQ(count(log.text(), "se/door_open"), 1u) << log.text();
    EXPECT_TRUE(log.contains("warning: audio: no file for clip 'se/door_open'")) << log.text();
    world.runFrames(7, 0.1);
    EXPECT_TRUE(a->isPlaying() && b->isPlaying());
    world.frame(0.1);
    EXPECT_FALSE(a->isPlaying() || b->isPlaying());
}

TEST_F(Audio, AnUnknownClipIsAnErrorOnceAndPlaysNothing) {
    AudioSource* a = source("se/no_such_clip");
    a->play();
    a->playOneShot("se/no_such_clip");
    // A second source asking for the same unknown name must not log again either.
    source("se/no_such_clip")->play();
    EXPECT_EQ(count(log.text(), "error: audio: unknown clip 'se/no_such_clip'"), 1u) << log.text();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->clipLength(), 0);
    EXPECT_EQ(backend->liveVoices(), 0u);
}

TEST_F(Audio, OneShotsOverlapAndEachEndsAfterItsOwnLength) {
    AudioSource* s = source("");
    // play() is never called here, so isPlaying() answers for the one-shots alone.
    s->playOneShot("se/door_open");  // 0.8 s
    world.frame(0.1);
    s->playOneShot("se/knock", 0.5f);  // 0.3 s, ends at 0.4
    EXPECT_EQ(backend->liveVoices(), 2u);
    world.runFrames(3, 0.1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(backend->liveVoices(), 1u);  // the knock is over, the door still creaks
    // Seven frames have passed since the door began, which puts it at 0.7. The next one ends it
    // and leaves no voice.
    world.runFrames(3, 0.1);
    EXPECT_TRUE(s->isPlaying());
    world.frame(0.1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(backend->liveVoices(), 0u);
}

TEST_F(Audio, StopSilencesTheClipAndItsOneShotsAndRewinds) {
    AudioSource* s = source("bgm/forest");
    s->play();
    s->playOneShot("se/knock");
    world.frame(0.1);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
    EXPECT_EQ(backend->liveVoices(), 0u);
    // One more frame shows that a stopped source doesn't keep advancing its place.
    world.frame(0.1);
    EXPECT_EQ(s->time(), 0);
}

TEST_F(Audio, PauseHoldsThePlace) {
    AudioSource* s = source("se/door_open");
    s->play();
    world.runFrames(3, 0.1);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    world.runFrames(10, 0.1);
    EXPECT_NEAR(s->time(), 0.3, 1e-9);
    s->unpause();
    // Playback resumes at 0.3, so four frames lead to 0.7 and the fifth ends the clip. The ten
    // paused frames don't count towards its length.
    world.runFrames(4, 0.1);
    EXPECT_TRUE(s->isPlaying());
    world.frame(0.1);
    EXPECT_FALSE(s->isPlaying());

    s->play();  // the whole game in the background holds every sound still
    audio->pauseAll(true);
    world.runFrames(10, 0.1);
    EXPECT_EQ(s->time(), 0);
    audio->pauseAll(false);
    world.frame(0.1);
    EXPECT_NEAR(s->time(), 0.1, 1e-9);
}

TEST_F(Audio, GoingInactiveOrAwayStopsTheSound) {
    enum class How { DeactivateObject, DeactivateParent, DisableComponent, DestroyObject };
    for (How how : {How::DeactivateObject, How::DeactivateParent, How::DisableComponent, How::DestroyObject}) {
        SCOPED_TRACE(static_cast<int>(how));
        GameObject* room = world.createObject("room");
        AudioSource* s = source("bgm/forest", room);
        Ref<AudioSource> ref = s;
        s->play();
        s->playOneShot("se/knock");
        world.frame(0.1);
        switch (how) {
            case How::DeactivateObject: s->gameObject().setActive(false); break;
            case How::DeactivateParent: room->setActive(false); break;
            case How::DisableComponent: s->setEnabled(false); break;
            case How::DestroyObject: world.destroy(&s->gameObject()); break;
        }
        // Voices are checked a frame later, so a stop carried out during the frame counts as well
        // as an immediate one.
        world.frame(0.1);
        EXPECT_EQ(backend->liveVoices(), 0u);
        // A Ref tests false once its object is destroyed. The raw pointer `s` can't tell, so it
        // must not be used after the switch.
        if (ref) {
            EXPECT_FALSE(ref->isPlaying());
        }
        // Clears the room so the next round starts with no voices or sources left from this one.
        world.destroy(room);
        world.frame(0.1);
    }
}

TEST_F(Audio, ASceneSourceSetToPlayOnAwakePlaysWhenItComesUp) {
    ASSERT_TRUE(world.loadSceneFromJson(json::parse(R"({"objects": [{"name": "radio", "components": [
        {"type": "audioSource", "fields": {"clip": "bgm/forest", "volume": 0.5, "pitch": 1,
                                           "loop": true, "playOnAwake": true}}]}]})"),
                                        "radio.json"))
        << log.text();
    auto* s = world.find("radio")->getComponent<AudioSource>();
    // Playing is expected straight after the load, before any frame has run.
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    s->gameObject().setActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->gameObject().setActive(true);  // comes up again, plays again
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(Audio, PlaysOneShotsAndStopsAreTracedButVolumeChangesAreNot) {
    std::vector<json> events;
    // The sink captures the local `events` by reference, so it has to be removed before the test
    // returns.
    trace().setSink([&](const json& line) {
        if (line["kind"] == "sound") events.push_back(line);
    });
    GameObject* radio = world.createObject("radio");
    AudioSource* s = source("bgm/forest", radio);
    s->setVolume(0.8f);
    s->setLoop(true);
    s->play();
    s->playOneShot("se/knock", 0.5f);
    s->setVolume(0.3f);
    s->stop();
    s->stop();  // nothing left to stop
    trace().setSink(nullptr);

    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["path"], "radio/speaker");
    // JSON numbers compare exactly, and 0.8f widened to double is about 0.800000012. The match
    // therefore needs the traced volume to be rounded. The one-shot below reports 0.4, the
    // source's 0.8 times its own 0.5.
    EXPECT_EQ(events[0]["details"], json({{"action", "play"}, {"clip", "bgm/forest"}, {"volume", 0.8}, {"loop", true}}));
    EXPECT_EQ(events[1]["details"],
              json({{"action", "oneShot"}, {"clip", "se/knock"}, {"volume", 0.4}, {"loop", false}}));
    EXPECT_EQ(events[2]["details"]["action"], "stop");
    EXPECT_EQ(events[2]["details"]["clip"], "bgm/forest");
}

TEST_F(Audio, TheSystemMayGoBeforeItsSources) {
    AudioSource* s = source("bgm/forest");
    s->play();
    // Sources belong to the world and outlive the system here. Querying, stopping and destroying
    // them afterwards must work without it, as must running frames.
    audio.reset();
    EXPECT_FALSE(s->isPlaying());
    world.frame(0.1);
    s->stop();
    world.destroy(&s->gameObject());
    world.frame(0.1);
}

}  // namespace

namespace {

// The sound device opens when the first clip with a file plays, not before: the
// game's clips without files never probe it.
TEST(LazyAudio, TheDeviceOpensOnlyForAClipWithAFile) {
    LogCapture log;  // no device here: its warning
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    LazyAudioBackend lazy;
    const AudioClip silent{"se/knock", 0.3, false, {}};
    EXPECT_EQ(lazy.play(silent, 1, 1, false, 0), 0);
    // Volume and pause calls must not open the device either, even for a voice number that was
    // never handed out.
    lazy.setVolume(1, 0.5f);
    lazy.pauseAll(true);
    lazy.pauseAll(false);
    EXPECT_FALSE(lazy.opened());
    // The clip claims a file that isn't there. The flag alone decides whether the device opens,
    // not whether the sound can be read.
    const AudioClip heard{"se/door_open", 0.8, true, fs::temp_directory_path() / "farm_no_such_clip.wav"};
    lazy.play(heard, 1, 1, false, 0);
    EXPECT_TRUE(lazy.opened());
}

}  // namespace
