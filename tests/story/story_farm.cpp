/*
 * Runs the farm with its wall clocks tied to game time: the moment base_ belongs to game time
 * baseTime_, and any later moment is base_ plus the game seconds passed since. play moves both
 * clocks along that line with each frame, while jump moves the anchor itself. Trace lines reach
 * events through a sink set once the farm is built, and the marker queries only read that list.
 * The destructor detaches the sink and turns logged errors into test failures.
 */
#include "tests/story/story_farm.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/save_store.hpp"
#include "engine/trace.hpp"

namespace story_test {

void firstStartAt(engine::SaveStore& store, engine::DateTime start) {
    store.setDateTime("START_DATE", start);
    store.setInt("FIRST_INFOMATION_COUNT", 3);  // a returning player: no first-play notice
}

// random is declared before farm, so the seeded source is already in force while the farm is
// built.
StoryFarm::StoryFarm(const std::string& name, engine::DateTime at,
                     const std::function<void(engine::SaveStore&)>& seed, bool toxin)
    : random(std::make_unique<engine::ScopedRandom>(std::make_unique<engine::SeededRandom>(5))),
      farm(name, at, [&](engine::SaveStore& s) {
          // Written before the seed runs, so a seed that sets the same key has the last word.
          if (!toxin) s.setBool("OVER_ENDING", true);
          if (seed) seed(s);
      }),
      base_(at) {
    engine::trace().setSink([this](const nlohmann::json& line) {
        events.push_back({line.value("time", 0.0), line.value("kind", ""), line.value("path", ""),
                          line.value("details", nlohmann::json::object())});
    });
    if (engine::GameObject* m = farm.world.findWithTag("Main")) main = m->getComponent<core::mainScript>();
    baseTime_ = farm.world.time().time;
}

StoryFarm::~StoryFarm() {
    engine::trace().setSink(nullptr);
    // Every line of the log that is an error fails the test, with the log for the reader.
    const std::string& text = farm.log.text();
    for (size_t at = text.find("error"); at != std::string::npos; at = text.find("error", at + 1)) {
        const size_t begin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        // A last line without a newline gives npos; the length then overshoots and substr stops at
        // the end of the text.
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(begin, end - begin);
        if (line.rfind("[error]", 0) == 0 || line.rfind("error:", 0) == 0) ADD_FAILURE() << "error logged: " << line;
    }
}

void StoryFarm::useRandom(std::unique_ptr<engine::RandomSource> source) {
    random.reset();  // the old scope first, so the process source is put back in order
    random = std::make_unique<engine::ScopedRandom>(std::move(source));
}

engine::DateTime StoryFarm::clock() const {
    return base_ + engine::TimeSpan::fromSeconds(farm.world.time().time - baseTime_);
}

void StoryFarm::play(double seconds, double step) {
    // Rounded, not truncated, because a quotient such as 1.5 / 0.05 may fall just below 30 and
    // lose a frame.
    for (long n = std::lround(seconds / step); n > 0; --n) {
        const engine::DateTime t = base_ + engine::TimeSpan::fromSeconds(farm.world.time().time + step - baseTime_);
        farm.device.set(t);
        farm.trusted.set(t);
        farm.world.frame(step);
    }
}

void StoryFarm::jump(engine::DateTime t) {
    base_ = t;
    baseTime_ = farm.world.time().time;
    farm.device.set(t);
    farm.trusted.set(t);
}

engine::GameObject* StoryFarm::object(const std::string& name) const {
    for (const auto& o : farm.world.objects())
        if (!o->destroyed() && o->name == name) return o.get();
    return nullptr;
}

double StoryFarm::markerTime(const std::string& path, const std::string& marker) const {
    for (const Event& e : events)
        if (e.kind == "step" && e.path == path && e.details.value("marker", "") == marker) return e.time;
    return -1;
}

std::vector<std::string> StoryFarm::markers(const std::string& path) const {
    std::vector<std::string> out;
    for (const Event& e : events)
        if (e.kind == "step" && e.path == path) out.push_back(e.details.value("marker", ""));
    return out;
}

// kind must match exactly, path and detail only as substrings, and an empty one matches
// everything. A detail of "turn 1" therefore also counts "turn 10".
size_t StoryFarm::count(const std::string& kind, const std::string& path, const std::string& detail) const {
    size_t n = 0;
    for (const Event& e : events)
        n += e.kind == kind && e.path.find(path) != std::string::npos && e.details.dump().find(detail) != std::string::npos;
    return n;
}

}  // namespace story_test
