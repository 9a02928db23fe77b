#pragma once
// The shipped farm at one moment of the story, for the story's scenes: the
// save seeded before the load, frames of a chosen step with the device clock
// running along (or jumped), and the trace's step markers and events kept.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/main_script.hpp"
#include "engine/random.hpp"
#include "tests/support/shipped_farm.hpp"

namespace story_test {

struct Event {
    double time;
    std::string kind, path;
    nlohmann::json details;
};

class StoryFarm {
public:
    // seed writes story keys into the empty save; the toxin stands still unless `toxin`.
    StoryFarm(const std::string& name, engine::DateTime at, const std::function<void(engine::SaveStore&)>& seed = {},
              bool toxin = false);
    ~StoryFarm();

    // Frames of `step` seconds; the device and trusted clocks run with the game time.
    void play(double seconds, double step = 0.1);
    // Both clocks jump to t (the game time does not move).
    void jump(engine::DateTime t);
    engine::DateTime clock() const;
    // The random policy from now on.
    void useRandom(std::unique_ptr<engine::RandomSource> source);

    engine::GameObject* object(const std::string& name) const;
    // Game time of the first step marker of `path` equal to marker, -1 when none.
    double markerTime(const std::string& path, const std::string& marker) const;
    std::vector<std::string> markers(const std::string& path) const;
    size_t count(const std::string& kind, const std::string& path, const std::string& detail = {}) const;

    std::unique_ptr<engine::ScopedRandom> random;
    core::ShippedFarm farm;
    core::mainScript* main = nullptr;
    std::vector<Event> events;

private:
    engine::DateTime base_;
    double baseTime_ = 0;
};

// The story keys of a save whose first start was `start`.
void firstStartAt(engine::SaveStore& store, engine::DateTime start);

}  // namespace story_test
