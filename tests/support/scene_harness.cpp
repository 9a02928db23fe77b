#include "tests/support/scene_harness.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "app/register.hpp"
#include "core/scene/time_zone_script.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"

namespace core {

namespace fs = std::filesystem;
using engine::GameObject;
using nlohmann::json;

namespace {

fs::path freshDir() {
    static std::atomic<int> serial{0};
    fs::path d = fs::temp_directory_path() / ("farm-scene-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void writeJson(const fs::path& file, const json& j) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << j.dump(2);
}

int orderOf(const GameObject* o) {
    if (auto* g = o->getComponent<engine::SortingGroup>()) return g->sortingOrder;
    if (auto* s = o->getComponent<engine::SpriteRenderer>()) return s->sortingOrder;
    return 0;
}

}  // namespace

std::string TraceEvent::text() const {
    std::ostringstream out;
    out << "[" << time << "s] " << kind << " " << path << " " << details.dump();
    return out.str();
}

SceneHarness::SceneHarness(HarnessOptions options) : dir(freshDir()), start_(options.start) {
    previousSink_ = engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors_.emplace_back(line);
    });
    writeData(options);
    device.set(start_);
    trusted.set(start_);
    store = engine::SaveStore::open(dir / "save");
    auto& s = world.services();
    s.deviceClock = &device;
    s.trustedClock = &trusted;
    s.saveStore = store.get();
    engine::PlatformOptions po;
    po.dataDir = dir / "data";
    platform = std::make_unique<engine::Platform>(world, po);
    farm::registerGameComponents();
    engine::trace().setSink([this](const json& line) {
        events_.push_back({line.value("frame", uint64_t{0}), line.value("time", 0.0), line.value("kind", ""),
                           line.value("path", ""), line.value("details", json::object())});
    });
    installRandom();
}

SceneHarness::~SceneHarness() {
    engine::trace().setSink(nullptr);
    world.destroyAll();
    platform.reset();
    world.services() = {};
    store.reset();
    random_.reset();
    engine::setLogSink(previousSink_);
    for (const std::string& e : errors_) {
        bool allowed = false;
        for (const std::string& a : allowed_) allowed |= e.find(a) != std::string::npos;
        if (!allowed) ADD_FAILURE() << "error logged: " << e;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void SceneHarness::writeData(const HarnessOptions& options) const {
    const fs::path data = dir / "data";
    writeJson(data / "sprites" / "harness.json",
              {{"sprites", {{"harness_pixel", {{"size", {1, 1}}, {"color", "#ffffff"}}}}}});
    json controllers = json::object();
    for (const auto& [name, states] : options.animations) {
        json list = json::object();
        auto add = [&](const std::string& state, double length) {
            list[state] = {{"frames", json::array({json::array({"harness_pixel", length})})}, {"loop", true}};
        };
        for (const auto& [state, length] : states) add(state, length);
        if (!list.contains("Default")) add("Default", 1);
        controllers[name] = {{"states", list}};
    }
    writeJson(data / "animations" / "harness.json", {{"controllers", controllers}});
    json clips = json::object();
    for (const auto& [path, length] : options.clips) clips[path] = length;
    writeJson(data / "audio" / "manifest.json", {{"clips", clips}});
}

bool SceneHarness::loadParsed(const json& data, const std::string& name) {
    scene_ = data;
    sceneName_ = name;
    return world.loadSceneFromJson(data, name);
}

bool SceneHarness::loadJson(const std::string& text) {
    json data;
    try {
        data = json::parse(text);
    } catch (const json::exception& e) {
        ADD_FAILURE() << "scene text is not JSON: " << e.what();
        return false;
    }
    return loadParsed(data, "harness scene");
}

bool SceneHarness::loadFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        ADD_FAILURE() << "cannot read " << file;
        return false;
    }
    try {
        return loadParsed(json::parse(in), file.filename().string());
    } catch (const json::exception& e) {
        ADD_FAILURE() << file << " is not JSON: " << e.what();
        return false;
    }
}

void SceneHarness::run(double seconds) {
    runUntil([] { return false; }, seconds);
}

bool SceneHarness::runUntil(const std::function<bool()>& done, double maxSeconds) {
    for (long n = std::lround(maxSeconds / kStep); n > 0; --n) {
        if (done()) return true;
        device.set(start_ + engine::TimeSpan::fromSeconds(world.time().time + kStep - clockBase_));
        world.frame(kStep);
    }
    return done();
}

void SceneHarness::useRandom(RandomPolicy policy, uint64_t seed) {
    policy_ = policy;
    seed_ = seed;
    installRandom();
}

void SceneHarness::installRandom() {
    random_.reset();  // the old scope first, so the process source is put back in order
    std::unique_ptr<engine::RandomSource> source;
    switch (policy_) {
        case RandomPolicy::Lowest: source = std::make_unique<engine::LowestRandom>(); break;
        case RandomPolicy::Highest: source = std::make_unique<engine::HighestRandom>(); break;
        case RandomPolicy::Seeded: source = std::make_unique<engine::SeededRandom>(seed_); break;
    }
    random_ = std::make_unique<engine::ScopedRandom>(std::move(source));
}

GameObject* SceneHarness::object(const std::string& path) const {
    for (const auto& o : world.objects())
        if (!o->destroyed() && o->path() == path) return o.get();
    return nullptr;
}

size_t SceneHarness::countEvents(const std::string& kind, const std::string& path, const std::string& detail) const {
    size_t n = 0;
    for (const TraceEvent& e : events_)
        n += (kind.empty() || e.kind == kind) && e.path.find(path) != std::string::npos &&
             e.details.dump().find(detail) != std::string::npos;
    return n;
}

bool SceneHarness::expectOrdered(const std::vector<ExpectedEvent>& expected) const {
    size_t from = 0;
    for (size_t k = 0; k < expected.size(); ++k) {
        const ExpectedEvent& x = expected[k];
        bool found = false;
        for (size_t i = from; i < events_.size() && !found; ++i) {
            const TraceEvent& e = events_[i];
            if ((x.kind.empty() || e.kind == x.kind) && e.path.find(x.path) != std::string::npos &&
                e.details.dump().find(x.detail) != std::string::npos && e.time >= x.minTime - 1e-9 &&
                e.time <= x.maxTime + 1e-9) {
                found = true;
                from = i + 1;
            }
        }
        if (!found) {
            std::ostringstream near;
            for (const TraceEvent& e : events_)
                if ((x.kind.empty() || e.kind == x.kind) && e.path.find(x.path) != std::string::npos)
                    near << "\n  " << e.text();
            ADD_FAILURE() << "expected event " << k << " not found in order: " << x.kind << " '" << x.path << "' '"
                          << x.detail << "' within [" << x.minTime << ", " << x.maxTime << "] s; events of that kind"
                          << " and path:" << near.str();
            return false;
        }
    }
    return true;
}

int SceneHarness::checkResetAfterEachStep(const std::string& objectPath, const std::string& message,
                                          double maxSeconds, int maxSteps) {
    struct Saved {
        Ref<GameObject> obj;
        engine::Vec3 position;
        float scaleX;
    };
    int checked = 0;
    for (int k = 1; k <= maxSteps; ++k) {
        // A fresh scene, clock and random source for every replay, so each one plays the same.
        if (!world.loadSceneFromJson(scene_, sceneName_)) {
            ADD_FAILURE() << "the scene does not load again";
            return checked;
        }
        clockBase_ = world.time().time;
        device.set(start_);
        installRandom();
        events_.clear();
        GameObject* scene = object(objectPath);
        timeZoneScript* base = scene ? scene->getComponent<timeZoneScript>() : nullptr;
        if (!base) {
            ADD_FAILURE() << "no timeZoneScript on '" << objectPath << "'";
            return checked;
        }
        scene->setActive(true);
        auto save = [](const std::vector<Obj>& list) {
            std::vector<Saved> out;
            for (const Obj& o : list)
                if (o) out.push_back({o, o->position(), o->localScale().x});
            return out;
        };
        const std::vector<Saved> hidden = save(base->resetActiveFalseObjects);
        const std::vector<Saved> shown = save(base->resetActiveTrueObjects);
        std::vector<std::pair<Obj, int>> returning;
        for (const Obj& o : base->parentReturnObjects)
            if (o) returning.emplace_back(o, orderOf(o.get()));
        std::set<const GameObject*> manHad;
        if (GameObject* man = world.findWithTag("Father"))
            for (const GameObject* c : man->children()) manHad.insert(c);

        world.sendMessage(scene, message);
        auto markers = [&] { return static_cast<int>(countEvents("step", objectPath)); };
        if (!runUntil([&] { return markers() >= k; }, maxSeconds)) break;
        const std::string at = "after step " + std::to_string(k) + " of '" + objectPath + "': ";

        world.sendMessage(scene, "reset");
        auto checkPlaces = [&](const char* when) {
            for (const Saved& s : hidden)
                if (s.obj) {
                    EXPECT_FALSE(s.obj->activeSelf()) << at << when << s.obj->path() << " should be hidden";
                }
            for (const Saved& s : shown)
                if (s.obj) {
                    EXPECT_TRUE(s.obj->activeSelf()) << at << when << s.obj->path() << " should be shown";
                }
            if (!base->positionRiset) return;
            for (const auto* list : {&hidden, &shown})
                for (const Saved& s : *list) {
                    if (!s.obj) continue;
                    const engine::Vec3 p = s.obj->position();
                    EXPECT_NEAR(p.x, s.position.x, 1e-3) << at << when << s.obj->path() << " x";
                    EXPECT_NEAR(p.y, s.position.y, 1e-3) << at << when << s.obj->path() << " y";
                    EXPECT_FLOAT_EQ(s.obj->localScale().x, s.scaleX) << at << when << s.obj->path() << " scale x";
                }
        };
        checkPlaces("");
        if (GameObject* home = base->parent.get())
            for (const auto& [o, order] : returning)
                if (o) {
                    EXPECT_EQ(o->parent(), home) << at << o->path() << " should be back under " << home->path();
                    EXPECT_EQ(orderOf(o.get()), order) << at << o->path() << " drawing order";
                }
        for (const TraceEvent& e : events_)
            if (e.kind == "routine_start" && e.path == objectPath) {
                const engine::RoutineHandle h{e.details.value("id", uint64_t{0})};
                EXPECT_FALSE(world.scheduler().running(h)) << at << "routine " << e.details.dump() << " still runs";
            }
        if (GameObject* man = world.findWithTag("Father"))
            for (const GameObject* c : man->children()) {
                EXPECT_TRUE(manHad.count(c)) << at << "the man still holds " << c->path();
            }

        // Nothing of the scene may go on after its reset.
        const int before = markers();
        run(2);
        EXPECT_EQ(markers(), before) << at << "the scene went on after its reset";
        checkPlaces("2 s later: ");
        ++checked;
        if (::testing::Test::HasFailure()) break;  // one replay's report is enough
    }
    return checked;
}

}  // namespace core
