#pragma once
// Test bench for scene scripts: a headless world with its clocks, a save in a
// temporary folder, made-up animation states and clip lengths (an unknown name
// fails the test), a random policy, and every trace event kept for ordered
// matching. Linked into the test program only (it reports through GoogleTest).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "engine/random.hpp"
#include "engine/save_store.hpp"
#include "engine/world.hpp"

namespace core {

struct HarnessOptions {
    engine::DateTime start = engine::DateTime::make(2024, 6, 3, 9, 0, 0);
    // controller -> state -> length in seconds; "Default" is added when missing.
    std::map<std::string, std::map<std::string, double>> animations;
    // "se/NAME" or "bgm/NAME" -> length in seconds.
    std::map<std::string, double> clips;
};

struct TraceEvent {
    uint64_t frame = 0;
    double time = 0;
    std::string kind, path;
    nlohmann::json details;
    std::string text() const;
};

// One expected event: empty strings match anything; the time window is inclusive.
struct ExpectedEvent {
    std::string kind, path, detail;
    double minTime = 0, maxTime = 1e9;
};

enum class RandomPolicy { Lowest, Highest, Seeded };

class SceneHarness;

// The man (with his hidden mask), the dog and the music source, tagged as the
// scene base finds them: three objects of a scene's "objects" list, comma-separated.
std::string harnessActors();

// What checkResetAfterEachStep plays and checks.
struct ResetCheck {
    std::string objectPath;
    std::string message = "run";
    double maxSeconds = 60;  // from the message to the last marker checked
    int maxSteps = 40;
    // Runs after the scene is loaded afresh, before the object is activated:
    // sets the form to check (the core's dogWeaker or over2030), say.
    std::function<void(SceneHarness&)> prepare;
};

class SceneHarness {
public:
    static constexpr double kStep = 1.0 / 60.0;

    explicit SceneHarness(HarnessOptions options = {});
    ~SceneHarness();  // fails the test on any error logged and not expected
    SceneHarness(const SceneHarness&) = delete;
    SceneHarness& operator=(const SceneHarness&) = delete;

    bool loadJson(const std::string& text);
    // A scene in parts reads its parts from the file's own folder.
    bool loadFile(const std::filesystem::path& file);

    // Whole frames of 1/60 s; the device clock runs with the game time.
    void run(double seconds);
    // Frames until done() or the time is up; true when done() came true.
    bool runUntil(const std::function<bool()>& done, double maxSeconds);

    void useRandom(RandomPolicy policy, uint64_t seed = 1);

    // By path ("a/b"), active or not.
    engine::GameObject* object(const std::string& path) const;
    template <class T>
    T* component(const std::string& path) const {
        engine::GameObject* o = object(path);
        return o ? o->getComponent<T>() : nullptr;
    }

    const std::vector<TraceEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    size_t countEvents(const std::string& kind, const std::string& path, const std::string& detail = {}) const;
    // The expectations in this order (others may come between); a failure names the first unmet one.
    bool expectOrdered(const std::vector<ExpectedEvent>& expected) const;

    // Reloads the scene, activates the object, sends message and plays on; at
    // each of its step markers a copy of the world at that moment gets "reset"
    // and is checked for what the scene base must restore (the reset lists, no
    // routine of the scene left running, nothing left in the man's hands) and
    // for two seconds more in which nothing of the scene may go on. The copy is
    // a fork of this process, so the check costs one play-through plus two
    // seconds a marker; a process with other threads cannot fork safely and
    // replays the scene up to each marker instead. Returns the markers checked;
    // the first failing marker ends the check.
    int checkResetAfterEachStep(const std::string& objectPath, const std::string& message = "run",
                                double maxSeconds = 60, int maxSteps = 40);
    int checkResetAfterEachStep(const ResetCheck& check);
    // Frames played by the last reset check, the play-through and the checks together.
    long resetCheckFrames() const { return resetCheckFrames_; }

    // An error the test provokes on purpose: logged lines containing it do not fail the test.
    void expectError(std::string substring) { allowed_.push_back(std::move(substring)); }
    std::vector<std::string> errors() const { return errors_; }

    std::filesystem::path dir;
    engine::ManualClock device, trusted;
    std::unique_ptr<engine::SaveStore> store;
    engine::World world;
    std::unique_ptr<engine::Platform> platform;

private:
    struct ResetWatch;
    void writeData(const HarnessOptions& options) const;
    bool loadParsed(const nlohmann::json& data, const std::string& name, std::filesystem::path partsDir);
    bool reload();  // the scene last loaded, afresh
    void installRandom();
    bool startResetCheck(const ResetCheck& check, ResetWatch& watch);
    void checkAfterReset(ResetWatch& watch, const std::string& at);
    // Each true when something failed (and was reported).
    bool checkHere(ResetWatch& watch, const std::string& at);
    bool checkInCopy(ResetWatch& watch, const std::string& at);
    int replayEachStep(const ResetCheck& check);

    engine::DateTime start_;
    double clockBase_ = 0;
    std::vector<TraceEvent> events_;
    std::vector<std::string> errors_, allowed_;
    engine::LogSink previousSink_;
    RandomPolicy policy_ = RandomPolicy::Seeded;
    uint64_t seed_ = 1;
    std::unique_ptr<engine::ScopedRandom> random_;
    nlohmann::json scene_;
    std::string sceneName_;
    std::filesystem::path partsDir_;  // empty: the world's data folder
    long resetCheckFrames_ = 0;
};

}  // namespace core
