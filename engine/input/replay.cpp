/*
 * Reads a script of timed input and plays it into an Input as the game clock advances. load()
 * opens the file, and parse() turns each line into an Entry through parseLine(), giving up at the
 * first bad one, then sorts by time. attach() adds a frame hook that walks the sorted entries with
 * a cursor, queues those that are due and flushes the Input. detach() takes the hook out again and
 * runs before a new attach, on move assignment and on destruction.
 */
#include "engine/input/replay.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/log.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

// Every event hit-tests the whole scene; more than this would hold a run for many seconds.
constexpr size_t kMaxEvents = 100'000;

// The whole token must be a number: for "1.5x" from_chars stops at the x, so end falls short and
// the result is false.
template <class T>
bool number(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// One line's event, or an error message.
std::string parseLine(const std::vector<std::string>& t, InputReplay::Entry& out) {
    using K = InputEvent::Kind;
    // from_chars accepts "inf" and "nan", hence the isfinite test; a NaN time would also break the
    // ordering the sort relies on.
    if (!number(t[0], out.time) || !std::isfinite(out.time) || out.time < 0)
        return "bad time \"" + t[0] + "\" (seconds, not negative)";
    if (t.size() < 2) return "missing event after the time";
    InputEvent& e = out.event;
    if (t[1] == "key") {
        // The time counts as a token, so "1.5 key down space" has four.
        if (t.size() != 4 || (t[2] != "down" && t[2] != "up")) return "expected: key down|up NAME";
        auto key = keyFromName(t[3]);
        if (!key) return "unknown key \"" + t[3] + "\"";
        e.kind = t[2] == "down" ? K::KeyDown : K::KeyUp;
        e.key = *key;
        return {};
    }
    if (t[1] == "down") e.kind = K::PointerDown;
    else if (t[1] == "move") e.kind = K::PointerMove;
    else if (t[1] == "up") e.kind = K::PointerUp;
    else return "unknown event \"" + t[1] + "\" (down, move, up or key)";
    const std::string usage = "expected: " + t[1] + " world|screen X Y [finger N]";
    // Five tokens without a finger, seven with one, as in "2 down world 3 4 finger 1". Left out,
    // the finger stays 0.
    if ((t.size() != 5 && t.size() != 7) || (t[2] != "world" && t[2] != "screen")) return usage;
    e.screen = t[2] == "screen";
    if (!number(t[3], e.point.x) || !number(t[4], e.point.y) || !std::isfinite(e.point.x) || !std::isfinite(e.point.y))
        return "bad coordinates \"" + t[3] + " " + t[4] + "\"";
    if (t.size() == 7 && (t[5] != "finger" || !number(t[6], e.finger) || e.finger < 0)) return usage;
    return {};
}

}  // namespace

std::optional<InputReplay> InputReplay::load(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::error_code ec;
    // Opening a directory as a stream can succeed on some platforms, so the file type is checked
    // too. The error_code overload keeps that check from throwing.
    if (!in || !std::filesystem::is_regular_file(path, ec)) {
        logError("input replay ", path.string(), ": cannot be read");
        return std::nullopt;
    }
    return parse(in, path.string());
}

std::optional<InputReplay> InputReplay::parse(std::istream& in, const std::string& name) {
    InputReplay replay;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(std::move(w));
        // Blank and comment-only lines still advance lineNo, so errors name the true line.
        if (tokens.empty()) continue;
        Entry entry;
        if (std::string error = parseLine(tokens, entry); !error.empty()) {
            logError("input replay ", name, ":", lineNo, ": ", error);
            return std::nullopt;
        }
        // Tested before the push, so exactly kMaxEvents entries are accepted and the next one is
        // refused.
        if (replay.state_->entries.size() >= kMaxEvents) {
            logError("input replay ", name, ":", lineNo, ": more than ", kMaxEvents,
                     " events; a replay holds at most that many (an hour of busy tapping is a tenth of it)");
            return std::nullopt;
        }
        replay.state_->entries.push_back(entry);
    }
    // Stable, because a down and an up at the same time must not change places. The playback loop
    // stops at the first entry not yet due and so depends on this order.
    std::stable_sort(replay.state_->entries.begin(), replay.state_->entries.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
    return replay;
}

void InputReplay::attach(World& world, Input& input) {
    // Keeps at most one hook per replay. The cursor is not reset, so attaching again carries on
    // where playback stopped.
    detach();
    State* s = state_.get();
    s->world = &world;
    s->hook = world.addFrameHook(FramePhase::PlatformEvents, [s, &world, &input] {
        // A hair of slack: fixed steps summed in floating point fall just short.
        const double now = world.time().time + 1e-9;
        bool fed = false;
        // One frame may feed several entries: if it reaches 0.12, those at 0.10 and 0.11 both
        // play. With the slack, an event at 1.0 still fires after ten steps of 0.1, which sum to
        // 0.9999999999999999 in doubles.
        for (; s->next < s->entries.size() && s->entries[s->next].time <= now; ++s->next, fed = true)
            input.queue(s->entries[s->next].event);
        if (fed) input.flush();  // the input's own hook ran earlier this phase
    });
}

void InputReplay::detach() {
    // state_ is null once the replay has been moved from, and a null world means no hook is
    // registered.
    if (state_ && state_->world) {
        state_->world->removeFrameHook(state_->hook);
        state_->world = nullptr;
    }
}

InputReplay& InputReplay::operator=(InputReplay&& other) noexcept {
    if (this != &other) {
        // The old hook points into the State that the next line frees, so it must go first.
        detach();
        state_ = std::move(other.state_);
    }
    return *this;
}

InputReplay::~InputReplay() { detach(); }

}  // namespace engine
