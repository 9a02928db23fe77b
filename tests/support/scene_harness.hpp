#pragma once
// Test bench for scene scripts: a headless world with its clocks, a save in a
// temporary folder, made-up animation states and clip lengths (an unknown name
// fails the test), a random policy, and every trace event kept for ordered
// matching. Linked into the test program only (it reports through GoogleTest).
#include <cstdint>
#include <filesystem>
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

class SceneHarness {
public:
    static constexpr double kStep = 1.0 / 60.0;

    explicit SceneHarness(HarnessOptions options = {});
    ~SceneHarness();  // fails the test on any error logged and not expected
    SceneHarness(const SceneHarness&) = delete;
    SceneHarness& operator=(const SceneHarness&) = delete;

    bool loadJson(const std::string& text);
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

    // For each step marker of the scene object in turn: reloads the scene,
    // activates the object, sends message, plays to that marker, sends "reset"
    // and checks what the scene base must restore. Returns the markers checked.
    int checkResetAfterEachStep(const std::string& objectPath, const std::string& message = "run",
                                double maxSeconds = 60, int maxSteps = 40);

    // An error the test provokes on purpose: logged lines containing it do not fail the test.
    void expectError(std::string substring) { allowed_.push_back(std::move(substring)); }
    std::vector<std::string> errors() const { return errors_; }

    std::filesystem::path dir;
    engine::ManualClock device, trusted;
    std::unique_ptr<engine::SaveStore> store;
    engine::World world;
    std::unique_ptr<engine::Platform> platform;

private:
    void writeData(const HarnessOptions& options) const;
    bool loadParsed(const nlohmann::json& data, const std::string& name);
    void installRandom();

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
};

}  // namespace core
