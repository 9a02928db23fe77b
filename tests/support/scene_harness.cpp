/*
 * Plays a scene headless in frames of 1/60 s and judges it by the trace events and logged errors
 * collected on the way. Options become JSON files in a private temporary folder that the platform
 * is pointed to, and a loaded scene is kept so that it can be loaded again. The trace sink fills
 * one event list, which the counting, ordering and reset checks read. A reset check plays to a
 * step marker and sends the reset in a forked copy, in place or in a replay, because checking
 * moves the world on. It needs a scene loaded beforehand.
 */
#include "tests/support/scene_harness.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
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

// The process id keeps parallel test processes apart and the serial keeps benches of one process
// apart, as in farm-scene-4242-0 and farm-scene-4242-1. Removing the folder first clears what an
// earlier process with the same id may have left.
fs::path freshDir() {
    static std::atomic<int> serial{0};
    fs::path d = fs::temp_directory_path() / ("farm-scene-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void writeJson(const fs::path& file, const json& j) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete when the function returns.
    std::ofstream(file) << j.dump(2);
}

// A sorting group takes precedence over the object's own sprite renderer; an object with neither
// counts as 0.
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

// The log sink goes in first, so errors logged while the platform is built are collected too. The
// data files are written before the platform gets their folder, and the world's services point at
// the clocks and the store, which this object owns. Both sinks capture this, so the destructor has
// to take them out.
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
    po.draw = false;  // scene tests read the trace, not pixels: hours of game time stay cheap
    platform = std::make_unique<engine::Platform>(world, po);
    farm::registerGameComponents();
    engine::trace().setSink([this](const json& line) {
        events_.push_back({line.value("frame", uint64_t{0}), line.value("time", 0.0), line.value("kind", ""),
                           line.value("path", ""), line.value("details", json::object())});
    });
    installRandom();
}

// The order matters. The trace sink goes first, so teardown adds no events; the objects are
// destroyed while platform, services and store still exist; the services are cleared before the
// store they point to is freed. The log sink is restored late, so errors logged during teardown
// are judged as well.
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
    // With an error code given, a folder that cannot be deleted does not throw out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The controllers father and dog get their states from options.animations; writeData writes no
// controller that is not named there.
std::string harnessActors() {
    return R"({"id": "father", "name": "father", "tag": "Father", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "father"}}],
   "children": [{"name": "fatherMask", "active": false}]},
  {"id": "dog", "name": "dog", "tag": "Dog", "components": [
     {"type": "spriteRenderer", "fields": {"spriteName": "harness_pixel"}},
     {"type": "spriteAnimator", "fields": {"controller": "dog"}}]},
  {"id": "music", "name": "music", "tag": "AudioSource", "components": [{"type": "audioSource"}]})";
}

void SceneHarness::writeData(const HarnessOptions& options) const {
    const fs::path data = dir / "data";
    json sprites = {{"harness_pixel", {{"size", {1, 1}}, {"color", "#ffffff"}}}};
    for (const std::string& name : options.sprites) sprites[name] = {{"size", {1, 1}}, {"color", "#ffffff"}};
    writeJson(data / "sprites" / "harness.json", {{"sprites", sprites}});
    json controllers = json::object();
    // Each state becomes one looping frame that lasts the given length. For example, dog with sit
    // at 0.5 gives sit with a single 0.5 s frame, plus a Default state of 1 s unless the options
    // set one.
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

// The scene is stored before it is loaded, because reload works from these three members alone and
// a reset check calls it again, possibly many times.
bool SceneHarness::loadParsed(const json& data, const std::string& name, fs::path partsDir) {
    scene_ = data;
    sceneName_ = name;
    partsDir_ = std::move(partsDir);
    return reload();
}

bool SceneHarness::reload() {
    return partsDir_.empty() ? world.loadSceneFromJson(scene_, sceneName_)
                             : world.loadSceneFromJson(scene_, sceneName_, partsDir_);
}

bool SceneHarness::loadJson(const std::string& text) {
    json data;
    try {
        data = json::parse(text);
    } catch (const json::exception& e) {
        ADD_FAILURE() << "scene text is not JSON: " << e.what();
        return false;
    }
    return loadParsed(data, "harness scene", {});
}

bool SceneHarness::loadFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        ADD_FAILURE() << "cannot read " << file;
        return false;
    }
    try {
        return loadParsed(json::parse(in), file.filename().string(), file.parent_path());
    } catch (const json::exception& e) {
        ADD_FAILURE() << file << " is not JSON: " << e.what();
        return false;
    }
}

void SceneHarness::run(double seconds) {
    runUntil([] { return false; }, seconds);
}

// The time is rounded to whole frames: 2 s gives 120, 0.01 s gives 1, and 0.005 s gives none. The
// condition is tested before each frame and once after the last, so something already true costs
// no frame, and with zero or negative time it is still tested once.
bool SceneHarness::runUntil(const std::function<bool()>& done, double maxSeconds) {
    for (long n = std::lround(maxSeconds / kStep); n > 0; --n) {
        if (done()) return true;
        // The device clock is set ahead of the frame to the time that frame will reach, so scripts
        // running in it see both clocks agree. Subtracting clockBase_ makes a reset check begin at
        // start_ whatever the world's time is by then.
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

// This also restarts the sequence: a Seeded source is built anew from seed_, so each call gives
// the same numbers from the beginning.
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

// The kind must match exactly, while path and detail match as substrings. The detail is sought in
// the compact JSON text, which has no spaces after colons or commas, so "id":7 matches but "id": 7
// does not; "id":7 also matches an id of 71.
size_t SceneHarness::countEvents(const std::string& kind, const std::string& path, const std::string& detail) const {
    size_t n = 0;
    for (const TraceEvent& e : events_)
        n += (kind.empty() || e.kind == kind) && e.path.find(path) != std::string::npos &&
             e.details.dump().find(detail) != std::string::npos;
    return n;
}

// Each expectation takes the earliest fitting event after the previous match, so one event never
// serves two expectations. With events A, B, A, the list B, A matches indexes 1 and 2; the list A,
// A, B takes 0 and 2 and then fails at expectation 2, as nothing is left for B.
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
            // The listing ignores order, detail and time window, so the reader can see a near
            // miss, such as the right event a moment too late.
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

namespace {

struct Saved {
    Ref<GameObject> obj;
    engine::Vec3 position;
    float scaleX;
};

// Empty entries of the scene's lists are left out here, so later an empty reference in a Saved
// means that the object has gone since.
std::vector<Saved> savedPlaces(const std::vector<Obj>& list) {
    std::vector<Saved> out;
    for (const Obj& o : list)
        if (o) out.push_back({o, o->position(), o->localScale().x});
    return out;
}

// A process with other threads cannot be forked safely: the copy would hold
// only this thread, and whatever locks the others held at that moment.
bool onlyThread() {
    // Each thread has one entry in this folder. Where the folder cannot be read the answer is
    // false, which sends the reset check down the replay path instead of the fork.
    std::error_code ec;
    int threads = 0;
    for (fs::directory_iterator it("/proc/self/task", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        ++threads;
    return !ec && threads == 1;
}

// A pipe may take only part of the text in one call, so writing goes on from where it stopped; a
// call interrupted by a signal is repeated.
bool writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads until every write end of the pipe is closed. A read error also ends it with the text so
// far, which the caller then finds out by parsing.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

struct Failure {
    std::string file;
    int line;
    std::string message;
};

// What check fails, caught instead of reported (the bench decides when to
// stop by its own failures, whatever the test has reported before).
std::vector<Failure> caught(const std::function<void()>& check) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        check();
    }
    // The strings are copied out because results, which owns them, ends with this function.
    std::vector<Failure> out;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        if (r.failed()) out.push_back({r.file_name() ? r.file_name() : "", r.line_number(), r.message()});
    }
    return out;
}

bool reported(const std::vector<Failure>& failures) {
    // Each failure is raised again under the file and line where it first occurred, so the test
    // output points at the broken expectation and not at this loop.
    for (const Failure& f : failures) ADD_FAILURE_AT(f.file.c_str(), f.line) << f.message;
    return !failures.empty();
}

}  // namespace

// What a reset must put back, as the activation found it, and what the check
// has read of the trace so far (read on from where it stopped, so that a long
// scene costs no more a frame than a short one).
struct SceneHarness::ResetWatch {
    ResetCheck check;
    Ref<GameObject> scene;
    Ref<timeZoneScript> base;
    std::vector<Saved> hidden, shown;
    std::vector<std::pair<Obj, int>> returning;
    std::set<const GameObject*> manHad;
    std::vector<Obj> under;  // everything under the scene object before the message
    size_t scanned = 0;
    int markers = 0;
    std::string lastMarker;
    std::vector<engine::RoutineHandle> routines;  // started on the scene object, running when last read

    // Only events past scanned are read, so events_ must not be cleared while a watch is in use,
    // or the index would point beyond new events. Step markers count on any path containing
    // objectPath; routines count only when started on exactly that path.
    void read(const std::vector<TraceEvent>& events, const engine::Scheduler& scheduler) {
        for (; scanned < events.size(); ++scanned) {
            const TraceEvent& e = events[scanned];
            if (e.kind == "step" && e.path.find(check.objectPath) != std::string::npos) {
                ++markers;
                lastMarker = e.details.value("marker", "");
            } else if (e.kind == "routine_start" && e.path == check.objectPath) {
                routines.push_back({e.details.value("id", uint64_t{0})});
            }
        }
        // Finished routines are dropped at each reading, so after a reset whatever remains in the
        // list is still running.
        std::erase_if(routines, [&](engine::RoutineHandle h) { return !scheduler.running(h); });
    }
    std::string at() const {
        return "after step " + std::to_string(markers) + " (\"" + lastMarker + "\") of '" + check.objectPath + "': ";
    }
};

int SceneHarness::checkResetAfterEachStep(const std::string& objectPath, const std::string& message,
                                          double maxSeconds, int maxSteps) {
    ResetCheck check;
    check.objectPath = objectPath;
    check.message = message;
    check.maxSeconds = maxSeconds;
    check.maxSteps = maxSteps;
    return checkResetAfterEachStep(check);
}

// Brings the world to the moment just after the message. Clearing events_ fits the watch's scanned
// index, which starts at 0. Places, parents and children are recorded after activation but before
// the message, so whatever the message moves shows up as a difference once the reset has been
// sent.
bool SceneHarness::startResetCheck(const ResetCheck& check, ResetWatch& watch) {
    // A fresh scene, clock and random source, so every check plays the same.
    if (!reload()) {
        ADD_FAILURE() << "the scene does not load again";
        return false;
    }
    clockBase_ = world.time().time;
    device.set(start_);
    installRandom();
    events_.clear();
    if (check.prepare) check.prepare(*this);
    watch.check = check;
    GameObject* scene = object(check.objectPath);
    timeZoneScript* base = scene ? scene->getComponent<timeZoneScript>() : nullptr;
    if (!base) {
        ADD_FAILURE() << "no timeZoneScript on '" << check.objectPath << "'";
        return false;
    }
    watch.scene = scene;
    watch.base = base;
    scene->setActive(true);
    watch.hidden = savedPlaces(base->resetActiveFalseObjects);
    watch.shown = savedPlaces(base->resetActiveTrueObjects);
    for (const Obj& o : base->parentReturnObjects)
        if (o) watch.returning.emplace_back(o, orderOf(o.get()));
    // These pointers are only compared and never followed, so the set may outlive the objects.
    // What the man holds at this point is his own; a child found later that is not in the set was
    // left in his hands.
    if (GameObject* man = world.findWithTag("Father"))
        for (const GameObject* c : man->children()) watch.manHad.insert(c);
    std::function<void(GameObject*)> collect = [&](GameObject* o) {
        for (GameObject* c : o->children()) {
            watch.under.emplace_back(c);
            collect(c);
        }
    };
    collect(scene);
    world.sendMessage(scene, check.message);
    return true;
}

// Sends the reset, compares the world with the watch at once, then plays 2 s more and compares
// again. The world is moved on by this, so it cannot continue the play-through afterwards; callers
// use a copy, the last marker or a fresh replay.
void SceneHarness::checkAfterReset(ResetWatch& watch, const std::string& at) {
    timeZoneScript* base = watch.base.get();
    if (!base) {
        ADD_FAILURE() << at << "the scene object is gone";
        return;
    }
    world.sendMessage(watch.scene.get(), "reset");
    auto checkPlaces = [&](const char* when) {
        for (const Saved& s : watch.hidden)
            if (s.obj) {
                EXPECT_FALSE(s.obj->activeSelf()) << at << when << s.obj->path() << " should be hidden";
            }
        for (const Saved& s : watch.shown)
            if (s.obj) {
                EXPECT_TRUE(s.obj->activeSelf()) << at << when << s.obj->path() << " should be shown";
            }
        // Positions and scale are compared only when the scene asks for them to be restored; the
        // visibility checks above apply either way.
        if (!base->positionRiset) return;
        for (const auto* list : {&watch.hidden, &watch.shown})
            for (const Saved& s : *list) {
                if (!s.obj) continue;
                const engine::Vec3 p = s.obj->position();
                EXPECT_NEAR(p.x, s.position.x, 1e-3) << at << when << s.obj->path() << " x";
                EXPECT_NEAR(p.y, s.position.y, 1e-3) << at << when << s.obj->path() << " y";
                EXPECT_FLOAT_EQ(s.obj->localScale().x, s.scaleX) << at << when << s.obj->path() << " scale x";
            }
    };
    checkPlaces("");
    if (watch.check.afterReset) watch.check.afterReset(*this, at);
    if (GameObject* home = base->parent.get())
        for (const auto& [o, order] : watch.returning)
            if (o) {
                EXPECT_EQ(o->parent(), home) << at << o->path() << " should be back under " << home->path();
                EXPECT_EQ(orderOf(o.get()), order) << at << o->path() << " drawing order";
            }
    for (size_t i = 0; i < watch.under.size(); ++i) {
        const GameObject* o = watch.under[i].get();
        if (!o) {
            // The object's path went with it, so the index in the recorded depth-first order is
            // all that can be named.
            ADD_FAILURE() << at << "object " << i << " under " << watch.scene->path() << " is gone";
            continue;
        }
        bool home = false;
        // Any depth under the scene object is accepted; only leaving its tree altogether fails.
        for (const GameObject* p = o->parent(); p && !home; p = p->parent()) home = p == watch.scene.get();
        EXPECT_TRUE(home) << at << o->path() << " should be under " << watch.scene->path() << " again";
    }
    watch.read(events_, world.scheduler());
    for (const engine::RoutineHandle h : watch.routines)
        ADD_FAILURE() << at << "routine " << h.id << " still runs";
    if (GameObject* man = world.findWithTag("Father"))
        for (const GameObject* c : man->children()) {
            EXPECT_TRUE(watch.manHad.count(c)) << at << "the man still holds " << c->path();
        }

    // Nothing of the scene may go on after its reset.
    const int before = watch.markers;
    // Markers logged by the reset itself were read above and are already in before. These 120
    // frames must add none: with before at 3, a count of 4 afterwards means that a step was still
    // played.
    run(2);
    watch.read(events_, world.scheduler());
    EXPECT_EQ(watch.markers, before) << at << "the scene went on after its reset";
    checkPlaces("2 s later: ");
    if (watch.check.afterReset) watch.check.afterReset(*this, at + "2 s later: ");
}

// Runs the check in this very world, which is used up by it; the failures are caught first so that
// the result speaks of this check alone.
bool SceneHarness::checkHere(ResetWatch& watch, const std::string& at) {
    return reported(caught([&] { checkAfterReset(watch, at); }));
}

// The child process runs the check and sends frames, failures and errors back as JSON through the
// pipe; the parent's world stays at the marker and can play on. A pipe, fork or report that fails
// is reported and returns true, which ends the caller's loop.
bool SceneHarness::checkInCopy(ResetWatch& watch, const std::string& at) {
    int channel[2];
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << at << "no pipe to a copy of the world: " << std::strerror(errno);
        return true;
    }
    // The child inherits the errors logged so far. Sending only those from this index on keeps the
    // parent from counting the earlier ones twice.
    const size_t errorsBefore = errors_.size();
    const uint64_t framesBefore = world.time().frameCount;
    const pid_t copy = ::fork();
    if (copy < 0) {
        ADD_FAILURE() << at << "the world cannot be copied: " << std::strerror(errno);
        ::close(channel[0]);
        ::close(channel[1]);
        return true;
    }
    if (copy == 0) {
        // The copy: its own save, so nothing it writes reaches the original's file.
        ::close(channel[0]);
        fs::path own;
        if (engine::SaveStore* save = world.services().saveStore; save && !save->path().empty()) {
            own = dir / ("reset-check-" + std::to_string(::getpid()));
            std::error_code ec;
            fs::create_directories(own, ec);
            // The -wal file beside an SQLite database can hold commits that are not yet in the
            // main file, so both are copied when present.
            for (const char* suffix : {"", "-wal"}) {
                const fs::path from = save->path().string() + suffix;
                if (fs::exists(from, ec)) fs::copy_file(from, own / ("save.db" + std::string(suffix)), ec);
            }
            world.services().saveStore = engine::SaveStore::open(own).release();  // lives until _exit
        }
        const std::vector<Failure> failures = caught([&] { checkAfterReset(watch, at); });
        json report{{"frames", world.time().frameCount - framesBefore},
                    {"failures", json::array()},
                    {"errors", json::array()}};
        for (const Failure& f : failures)
            report["failures"].push_back({{"file", f.file}, {"line", f.line}, {"message", f.message}});
        for (size_t i = errorsBefore; i < errors_.size(); ++i) report["errors"].push_back(errors_[i]);
        // Invalid UTF-8 in a message is replaced, because dump would otherwise throw and the
        // report would be lost.
        const bool sent = writeAll(channel[1], report.dump(-1, ' ', false, json::error_handler_t::replace));
        if (!own.empty()) {
            std::error_code ec;
            fs::remove_all(own, ec);
        }
        ::_exit(sent ? 0 : 3);  // no destructors, no test-end handlers: they belong to the original
    }
    ::close(channel[1]);
    // The report is read before waiting: one larger than the pipe's buffer would block the child
    // in write while the parent waited for it to exit. End of file arrives only because the parent
    // has closed its own write end above.
    const std::string text = readAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(copy, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << at << "the copy of the world ended abnormally ("
                      << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "exit " + std::to_string(WEXITSTATUS(status)))
                      << ")";
        return true;
    }
    // With exceptions turned off, cut-off or empty text gives a discarded value, which is handled
    // as a failure below.
    const json report = json::parse(text, nullptr, false);
    if (report.is_discarded()) {
        ADD_FAILURE() << at << "the copy of the world sent no report";
        return true;
    }
    resetCheckFrames_ += report.value("frames", 0L);
    // The copy's errors join the original's list, so the destructor judges them against the
    // expected ones like any other.
    for (const json& e : report["errors"]) errors_.push_back(e.get<std::string>());
    std::vector<Failure> failures;
    for (const json& f : report["failures"])
        failures.push_back({f.value("file", ""), f.value("line", 0), f.value("message", "")});
    return reported(failures);
}

// Plays the scene once and checks at each marker. With markers at 2, 5 and 9 s and maxSteps 3, the
// play-through takes 540 frames and the checks 360, 900 in all, when no callback plays frames of
// its own. A scene with fewer markers plays on until maxSeconds and returns the number found.
int SceneHarness::checkResetAfterEachStep(const ResetCheck& check) {
    resetCheckFrames_ = 0;
    if (!onlyThread()) return replayEachStep(check);
    const uint64_t framesBefore = world.time().frameCount;
    ResetWatch watch;
    int checked = 0;
    if (startResetCheck(check, watch)) {
        // The limit is fixed once for the whole play-through, so each wait below gets only the
        // time that remains.
        const double end = world.time().time + check.maxSeconds;
        while (checked < check.maxSteps) {
            const auto next = [&] {
                watch.read(events_, world.scheduler());
                return watch.markers > checked;
            };
            if (!runUntil(next, end - world.time().time)) break;
            // Several markers may arrive in one frame. If the count goes from 1 to 3, one check
            // covers both new markers and the next wait is for a fourth.
            checked = std::min(watch.markers, check.maxSteps);
            // The last marker is checked in place: nothing plays on after it.
            const bool failed =
                checked == check.maxSteps ? checkHere(watch, watch.at()) : checkInCopy(watch, watch.at());
            if (failed) break;  // one marker's report is enough
        }
    }
    resetCheckFrames_ += static_cast<long>(world.time().frameCount - framesBefore);
    return checked;
}

// Starts afresh for each marker, because an in-place check spends the world. Markers at 2, 5 and 9
// s cost 120, 300 and 540 frames of play plus 360 for the checks, 1320 in all. Here maxSeconds
// applies to each replay anew.
int SceneHarness::replayEachStep(const ResetCheck& check) {
    const uint64_t framesBefore = world.time().frameCount;
    int checked = 0;
    for (int k = 1; k <= check.maxSteps; ++k) {
        ResetWatch watch;
        if (!startResetCheck(check, watch)) break;
        const auto reached = [&] {
            watch.read(events_, world.scheduler());
            return watch.markers >= k;
        };
        // A scene with no k-th marker ends the loop here, after one last replay that runs to the
        // time limit.
        if (!runUntil(reached, check.maxSeconds)) break;
        ++checked;
        if (checkHere(watch, watch.at())) break;
    }
    resetCheckFrames_ = static_cast<long>(world.time().frameCount - framesBefore);
    return checked;
}

}  // namespace core
