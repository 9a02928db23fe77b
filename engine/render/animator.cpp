/*
 * Loads animation controllers from JSON and plays them by swapping sprite names on a
 * SpriteRenderer or UiImage. Loading checks a whole file before the library takes anything from
 * it, so the player can rely on non-empty frame lists and positive durations. A SpriteAnimator
 * binds to its controller on first use and then keeps plain pointers to the library's states, so
 * the library must outlive it. After that, play and its relatives choose a state, and the system's
 * frame hook calls step, which moves the time on and picks the frame.
 */
#include "engine/render/animator.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/json_file.hpp"
#include "engine/log.hpp"
#include "engine/render/components.hpp"
#include "engine/trace.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

// Fixed steps summed in floating point land a hair off the frame edges from data.
constexpr double kEdge = 1e-9;

// Thrown by bad() from any depth of the parsing and caught in loadText, which adds the file name
// and logs it.
struct BadData {
    std::string where, what;
};

[[noreturn]] void bad(const std::string& where, const std::string& what) { throw BadData{where, what}; }

std::string describe(const json& j) { return j.is_number() ? j.dump() : jsonTypeName(j); }

// Zero is refused too: state lengths built from these durations are used as divisors during
// playback.
double positive(const json& j, const std::string& where, const char* what) {
    if (!j.is_number() || !std::isfinite(j.get<double>()) || j.get<double>() <= 0)
        bad(where, std::string(what) + " must be a finite number > 0, got " + describe(j));
    return j.get<double>();
}

std::string text(const json& j, const std::string& where) {
    if (!j.is_string()) bad(where, "expected a string, got " + jsonTypeName(j));
    return j.get<std::string>();
}

// Builds one state and adds up its length as the frames come in: frames of 0.1 and 0.2 seconds
// give a duration of 0.3.
AnimationState parseState(const std::string& name, const json& j, const std::string& where) {
    if (!j.is_object()) bad(where, "expected an object, got " + jsonTypeName(j));
    AnimationState s;
    s.name = name;
    for (const auto& [key, v] : j.items()) {
        const std::string at = where + ": key '" + key + "'";
        if (key == "frames") {
            // An empty list is an error because enter takes the first frame and step counts back
            // from the last without checking.
            if (!v.is_array() || v.empty()) bad(at, "expected a non-empty list of [sprite, seconds]");
            for (size_t i = 0; i < v.size(); ++i) {
                const json& f = v[i];
                const std::string fa = at + "[" + std::to_string(i) + "]";
                if (!f.is_array() || f.size() != 2) bad(fa, "expected [sprite, seconds], got " + f.dump());
                if (!f[0].is_string()) bad(fa, "sprite name must be a string, got " + jsonTypeName(f[0]));
                s.frames.push_back({f[0].get<std::string>(), positive(f[1], fa, "duration")});
                s.duration += s.frames.back().duration;
            }
        } else if (key == "loop") {
            if (!v.is_boolean()) bad(at, "expected true or false, got " + jsonTypeName(v));
            s.loop = v.get<bool>();
        } else if (key == "speed") {
            s.speed = positive(v, at, "speed");
        } else {
            // Unknown keys are errors, so a misspelt key is reported instead of silently leaving a
            // default in place.
            bad(at, "unknown key");
        }
    }
    if (s.frames.empty()) bad(where + ": key 'frames'", "missing");
    return s;
}

std::unique_ptr<AnimationController> parseController(const std::string& name, const json& j,
                                                     const std::string& file) {
    const std::string where = "controller '" + name + "'";
    if (!j.is_object()) bad(where, "expected an object, got " + jsonTypeName(j));
    auto c = std::make_unique<AnimationController>();
    c->name = name;
    c->file = file;
    bool hasStates = false;
    for (const auto& [key, v] : j.items()) {
        const std::string at = where + ": key '" + key + "'";
        if (key == "speed") {
            c->speed = positive(v, at, "speed");
        } else if (key == "states") {
            if (!v.is_object()) bad(at, "expected an object of states, got " + jsonTypeName(v));
            for (const auto& [stateName, sj] : v.items())
                c->states.emplace(stateName, parseState(stateName, sj, where + ": state '" + stateName + "'"));
            hasStates = true;
        } else if (key == "parameter") {
            c->parameter = text(v, at);
        } else if (key == "whenTrue") {
            c->whenTrue = text(v, at);
        } else if (key == "whenFalse") {
            c->whenFalse = text(v, at);
        } else {
            bad(at, "unknown key");
        }
    }
    if (!hasStates) bad(where + ": key 'states'", "missing");
    // A SpriteAnimator starts in "Default" unless its startState says otherwise.
    if (!c->states.contains("Default")) bad(where + " has no Default state", "");
    // Any one of the three keys makes the controller driven, and then all three are needed. The
    // check waits until the loop is over because the keys may come in any order, before or after
    // the states they name.
    const bool driven = !c->parameter.empty() || !c->whenTrue.empty() || !c->whenFalse.empty();
    if (driven) {
        if (c->parameter.empty()) bad(where + ": key 'parameter'", "whenTrue / whenFalse need a parameter");
        for (const auto& [key, target] : {std::pair{"whenTrue", c->whenTrue}, std::pair{"whenFalse", c->whenFalse}})
            if (!c->states.contains(target))
                bad(where + ": key '" + key + "'", "no state '" + target + "' to switch to");
    }
    return c;
}

}  // namespace

const AnimationState* AnimationController::state(const std::string& name) const {
    auto it = states.find(name);
    return it == states.end() ? nullptr : &it->second;
}

// ---- library ------------------------------------------------------------------

bool AnimationLibrary::loadDirectory(const std::filesystem::path& dir) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // The error code forms are used, so an unreadable directory ends the loop and is reported
    // below instead of throwing.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        logError("animations: cannot read directory '", dir.string(), "': ", ec.message());
        return false;
    }
    // The order also settles clashes: when two files define the same controller, the earlier one
    // keeps it and the later file is refused whole.
    std::sort(files.begin(), files.end());  // same order on every machine
    bool ok = true;
    // loadFile stands first so that it still runs after an earlier failure; the other way round,
    // one bad file would stop the rest from loading.
    for (const auto& f : files) ok = loadFile(f) && ok;
    return ok;
}

bool AnimationLibrary::loadFile(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::string error;
    const std::optional<std::string> text = readTextFile(file, error);
    if (!text) {
        logError("animations '", name, "': cannot read the file");
        return false;
    }
    return loadText(*text, name);
}

// Errors from the checks and from the JSON library both end here as one log line and false, so
// callers see no exception for bad data.
bool AnimationLibrary::loadText(std::string_view text, const std::string& name) {
    try {
        std::string error;
        const std::optional<json> read = parseJson(text, error);
        if (!read) bad("top level", error);
        const json& doc = *read;
        if (!doc.is_object()) bad("top level", "expected an object, got " + jsonTypeName(doc));
        for (const auto& [key, v] : doc.items())
            if (key != "controllers") bad("key '" + key + "'", "unknown key");
        if (!doc.contains("controllers")) bad("key 'controllers'", "missing");
        const json& list = doc["controllers"];
        if (!list.is_object()) bad("key 'controllers'", "expected an object, got " + jsonTypeName(list));
        // Parse all first: a file with any error adds nothing.
        std::vector<std::unique_ptr<AnimationController>> parsed;
        for (const auto& [cname, cj] : list.items()) {
            // Names are unique across all files loaded so far. Replacing a controller would also
            // leave animators with pointers to freed states.
            if (auto it = controllers_.find(cname); it != controllers_.end())
                bad("controller '" + cname + "'", "already loaded from '" + it->second->file + "'");
            parsed.push_back(parseController(cname, cj, name));
        }
        // Nothing below can fail on bad data, so the file's controllers go in together.
        for (auto& c : parsed) controllers_.emplace(c->name, std::move(c));
        return true;
    } catch (const BadData& e) {
        logError("animations '", name, "': ", e.where, e.what.empty() ? "" : ": ", e.what);
    } catch (const json::exception& e) {
        logError("animations '", name, "': ", e.what());
    }
    return false;
}

const AnimationController* AnimationLibrary::find(const std::string& name) const {
    auto it = controllers_.find(name);
    return it == controllers_.end() ? nullptr : it->second.get();
}

// ---- player -------------------------------------------------------------------

void SpriteAnimator::fields(Fields& f) {
    f.add("controller", &SpriteAnimator::controller)
        .add("speed", &SpriteAnimator::speed)
        .add("startState", &SpriteAnimator::startState);
}

// The set remembers each message, so a script that repeats a mistake every frame logs it once per
// animator.
void SpriteAnimator::reportOnce(const std::string& message) const {
    if (reported_.insert(message).second) logError("spriteAnimator on '", gameObject().path(), "': ", message);
}

// Binds on the first call and keeps the outcome either way. After a failure it does not look
// again, so a controller name or renderer set later has no effect. The bound members are mutable
// because const queries such as stateLength may be the first to call this.
bool SpriteAnimator::ready() const {
    if (bound_) return true;
    if (failed_) return false;
    const AnimationLibrary* library = world().services().animations;
    data_ = library ? library->find(controller) : nullptr;
    renderer_ = gameObject().getComponent<SpriteRenderer>();
    // A SpriteRenderer wins when the object has both.
    if (!renderer_) image_ = gameObject().getComponent<UiImage>();
    if (!library)
        logError("spriteAnimator on '", gameObject().path(), "': the world has no animation library");
    else if (!data_)
        logError("spriteAnimator on '", gameObject().path(), "': no animation controller '", controller, "'");
    else if (!renderer_ && !image_)
        logError("spriteAnimator on '", gameObject().path(), "': no SpriteRenderer or UiImage on the object");
    failed_ = !library || !data_ || (!renderer_ && !image_);
    bound_ = !failed_;
    return bound_;
}

// The shared way to turn a name into a state: null when binding failed or the name is unknown, so
// callers need only one check.
const AnimationState* SpriteAnimator::lookUp(const std::string& state) const {
    if (!ready()) return nullptr;
    const AnimationState* s = data_->state(state);
    if (!s) reportOnce("controller '" + data_->name + "' has no state '" + state + "'");
    return s;
}

// A state that a script has already started is left alone.
void SpriteAnimator::start() {
    if (!state_ && ready()) play(startState);
}

void SpriteAnimator::play(const std::string& state) {
    // This holds for a finished one-shot state as well: it stays on its last frame, and only
    // playFromStart runs it again.
    if (state_ && state_->name == state) return;
    if (const AnimationState* s = lookUp(state)) enter(*s);
}

void SpriteAnimator::playFromStart(const std::string& state) {
    if (const AnimationState* s = lookUp(state)) enter(*s);
}

void SpriteAnimator::crossFade(const std::string& state, double seconds) {
    // Written as a negation so that NaN is refused along with negative values.
    if (!(seconds >= 0)) {
        logError("spriteAnimator on '", gameObject().path(), "': crossFade to '", state, "' over ", seconds,
                 " seconds; expected 0 or more");
        return;
    }
    play(state);
}

void SpriteAnimator::setBool(const std::string& name, bool value) {
    if (!ready()) return;
    if (data_->parameter != name) {
        reportOnce("controller '" + data_->name + "' has no parameter '" + name + "'");
        return;
    }
    // Only a change switches states. As the value starts false, a first call with false does
    // nothing and startState goes on; repeating true does not bring whenTrue back if another state
    // was played since.
    if (value == boolValue_) return;
    boolValue_ = value;
    play(value ? data_->whenTrue : data_->whenFalse);
}

// States are matched by address, which holds because they live in the controller's map and do not
// move. A state without an entry runs at 1.
double SpriteAnimator::scripted(const AnimationState& state) const {
    for (const auto& [s, v] : stateSpeeds_)
        if (s == &state) return v;
    return 1;
}

// The four speeds multiply: controller 2, animator 0.5, state 1.5 and script 1 give 1.5 state
// seconds per scaled second. data_ must be bound, so callers get their state through lookUp or
// enter first.
double SpriteAnimator::rate(const AnimationState& state) const {
    return data_->speed * speed * state.speed * scripted(state);
}

void SpriteAnimator::setStateSpeed(const std::string& state, double value) {
    // Zero is allowed and freezes the state; NaN and infinity are refused because they would spoil
    // the running time.
    if (!(value >= 0) || !std::isfinite(value)) {
        logError("spriteAnimator on '", gameObject().path(), "': speed ", value, " for state '", state,
                 "'; expected a finite number >= 0");
        return;
    }
    const AnimationState* s = lookUp(state);
    if (!s) return;
    // An existing entry is overwritten, so each state has at most one.
    for (auto& [known, v] : stateSpeeds_)
        if (known == s) {
            v = value;
            return;
        }
    stateSpeeds_.emplace_back(s, value);
}

double SpriteAnimator::stateSpeed(const std::string& state) const {
    // Asks the controller directly instead of through lookUp, so an unknown state gives 1 without
    // an error.
    const AnimationState* s = ready() ? data_->state(state) : nullptr;
    return s ? scripted(*s) : 1;
}

void SpriteAnimator::resetStateSpeeds() { stateSpeeds_.clear(); }

double SpriteAnimator::stateLength(const std::string& state) const {
    const AnimationState* s = lookUp(state);
    if (!s) return 0;
    const double r = rate(*s);
    // A state of 0.6 seconds at rate 2 takes 0.3. At rate 0 it would not end, hence infinity
    // instead of a division by zero.
    return r > 0 ? s->duration / r : std::numeric_limits<double>::infinity();
}

const std::string& SpriteAnimator::currentState() const {
    static const std::string none;
    return state_ ? state_->name : none;
}

// The loader keeps durations above zero, so the division holds. time_ is not wrapped for loops:
// 1.5 seconds into a state of 0.6 gives 2.5.
double SpriteAnimator::normalizedTime() const { return state_ ? time_ / state_->duration : 0; }

bool SpriteAnimator::isPlaying(const std::string& state) const {
    // The tolerance matches the one in step, so a one-shot state a rounding error short of its end
    // already counts as finished.
    return state_ && state_->name == state && (state_->loop || time_ + kEdge < state_->duration);
}

void SpriteAnimator::enter(const AnimationState& state) {
    state_ = &state;
    time_ = 0;
    frame_ = 0;
    // Sets the sprite directly, because show(0) would see frame_ already at 0 and leave the old
    // state's picture up.
    showSprite(state.frames.front().sprite);
    if (trace().enabled()) trace().event("animation", gameObject().path(), {{"state", state.name}});
}

void SpriteAnimator::showSprite(const std::string& sprite) {
    if (SpriteRenderer* r = renderer_.get())
        r->setSprite(sprite);
    else if (UiImage* i = image_.get())
        i->spriteName = sprite;
}

void SpriteAnimator::show(size_t frame) {
    if (frame == frame_) return;  // untouched otherwise, so a script's own sprite stays
    frame_ = frame;
    showSprite(state_->frames[frame].sprite);
}

void SpriteAnimator::step(double dt) {
    // Negated like the speed check below, so NaN stops here too.
    if (!state_ || !(dt > 0)) return;
    const double r = rate(*state_);
    if (!(r > 0)) return;  // speed 0 holds the frame
    const double total = state_->duration;
    time_ += dt * r;
    double t = time_;
    if (!state_->loop) {
        // The stored time is clamped as well, which keeps normalizedTime at 1 after the end.
        time_ = t = std::min(time_, total);
    } else if (t + kEdge >= total) {
        // Takes off the whole passes from the local copy only: with a total of 0.6, 1.5 becomes
        // 0.3. A time just under the total counts as a full pass and would come out slightly
        // negative, so it is raised to 0.
        t = std::max(0.0, t - std::floor((t + kEdge) / total) * total);
    }
    // The last frame is the fallback: a one-shot state at its end lies before no edge and so stays
    // on it.
    size_t frame = state_->frames.size() - 1;
    double edge = 0;
    for (size_t i = 0; i < state_->frames.size(); ++i) {
        edge += state_->frames[i].duration;
        // A time on an edge belongs to the next frame: with frames of 0.1 and 0.2, a time of 0.1
        // shows the second. The tolerance makes 0.0999999999 do the same. One long step may pass
        // over several frames, and only the one it lands on is shown.
        if (t + kEdge < edge) {
            frame = i;
            break;
        }
    }
    show(frame);
}

// ---- system -------------------------------------------------------------------

AnimationSystem::AnimationSystem(World& world) : world_(world) {
    // The hook captures the world, not this object, and reads the frame's time once so that all
    // animators advance by the same amount.
    hook_ = world_.addFrameHook(FramePhase::Animation, [&w = world_] {
        const double dt = w.time().deltaTime;
        for (SpriteAnimator* a : w.findObjectsOfType<SpriteAnimator>())
            w.guarded(*a, "animation", [&] { a->step(dt); });
    });
}

// Without this the world would go on stepping animators after the system is gone. The world must
// still exist here.
AnimationSystem::~AnimationSystem() { world_.removeFrameHook(hook_); }

// Ties the type to the name "spriteAnimator" in the component registry.
void registerAnimationComponents() { ComponentRegistry::instance().add<SpriteAnimator>("spriteAnimator"); }

}  // namespace engine
