/*
 * Changes values over time: positions, scales, colours and plain floats. A public call wraps its
 * getter and setter in a driver, and add() numbers the tween and stores it. step(), meant to run
 * once per frame, turns the elapsed time into progress and calls the driver, until finish() sets
 * the exact end value and runs onComplete. Killed and completed tweens are only marked dead, and
 * step() erases them after its loop. Drivers hold plain pointers, so they are called only after a
 * check that the target is alive.
 */
#include "engine/tween.hpp"

#include <algorithm>
#include <cmath>

#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {

// Sums of frame times drift; 10 frames of 0.1 s must still end a 1 s tween.
constexpr double kTimeSlack = 1e-9;
constexpr int kPathResolution = 10;  // arc-length samples per path segment

// What a tween's driver is asked to do.
struct Step {
    // Begin comes once, before any Update or End. End comes only on completion, which includes a
    // kill that asks to complete; a plain kill sends nothing more.
    enum Kind { Begin, Update, End } kind;
    float t = 0;      // raw progress 0..1
    float eased = 0;  // eased progress
};
using Driver = std::function<void(const Step&)>;

float mix(float a, float b, float e) { return a + (b - a) * e; }
Vec3 mix(Vec3 a, Vec3 b, float e) { return a + (b - a) * e; }
Color mix(Color a, Color b, float e) {
    return {mix(a.r, b.r, e), mix(a.g, b.g, e), mix(a.b, b.b, e), mix(a.a, b.a, e)};
}

float snapped(float v) { return static_cast<float>(roundHalfEven(v)); }
Vec3 snapped(Vec3 v) { return {snapped(v.x), snapped(v.y), snapped(v.z)}; }
Color snapped(Color c) { return {snapped(c.r), snapped(c.g), snapped(c.b), snapped(c.a)}; }

template <class V, class Get, class Set>
Driver lerpDriver(Get get, Set set, V target, bool snap) {
    // The start value is read at Begin and not when the tween is made, so a delayed tween leaves
    // from wherever the value is by then. From 2 to 10, an eased progress of 0.25 gives 4. End
    // uses the target itself, so rounding in the blend cannot leave the value slightly off.
    return [get = std::move(get), set = std::move(set), target, snap, start = V{}](const Step& s) mutable {
        if (s.kind == Step::Begin) {
            start = get();
            return;
        }
        V v = s.kind == Step::End ? target : mix(start, target, s.eased);
        set(snap ? snapped(v) : v);
    };
}

float length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

nlohmann::json xyz(Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }
nlohmann::json rgba(Color c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

// The object a tween is named by in the trace: its target, or the target component's object.
std::string pathOf(const Object& target) {
    if (auto* o = dynamic_cast<const GameObject*>(&target)) return o->path();
    if (auto* c = dynamic_cast<const Component*>(&target)) return c->gameObject().path();
    return {};
}

// Uniform Catmull-Rom through the points, walked by arc length so the
// speed does not jump between short and long segments.
class Path {
public:
    void build(std::vector<Vec3> points) {
        pts_ = std::move(points);
        cum_.assign(1, 0.0f);
        // cum_[j] is the length up to parameter j / 10, with cum_[0] being 0. Four points make 3
        // segments, 30 samples and 31 entries. The list must hold at least one point; a single one
        // gives no samples.
        const int samples = segments() * kPathResolution;
        Vec3 prev = pts_.front();
        for (int j = 1; j <= samples; ++j) {
            Vec3 p = atParam(float(j) / kPathResolution);
            cum_.push_back(cum_.back() + length(p - prev));
            prev = p;
        }
    }

    Vec3 at(float progress) const {
        // A single point or a path of no length has nowhere to go. Returning here also keeps
        // atParam() from running without a segment.
        if (segments() == 0 || cum_.back() <= 0) return pts_.front();
        const float d = std::clamp(progress, 0.0f, 1.0f) * cum_.back();
        size_t j = size_t(std::lower_bound(cum_.begin(), cum_.end(), d) - cum_.begin());
        // Distance 0 finds entry 0, which has none before it, hence the lower limit of 1. With
        // lengths 0, 2, 6 and a distance of 3, j is 2 and f is (3 - 2) / 4 = 0.25, so the
        // parameter is 1.25 / 10 = 0.125.
        j = std::clamp<size_t>(j, 1, cum_.size() - 1);
        const float span = cum_[j] - cum_[j - 1];
        const float f = span > 0 ? (d - cum_[j - 1]) / span : 0.0f;
        return atParam((float(j - 1) + f) / kPathResolution);
    }

private:
    int segments() const { return int(pts_.size()) - 1; }

    // s runs 0..segments(); the end points stand in for the missing neighbours.
    Vec3 atParam(float s) const {
        const int last = int(pts_.size()) - 1;
        // The very end belongs to the last segment: with 3 segments, s = 3 gives seg 2 and u = 1,
        // which lands on the last point.
        const int seg = std::clamp(int(s), 0, last - 1);
        const float u = s - float(seg);
        const Vec3 p0 = pts_[size_t(std::max(seg - 1, 0))], p1 = pts_[size_t(seg)], p2 = pts_[size_t(seg + 1)],
                   p3 = pts_[size_t(std::min(seg + 2, last))];
        const float u2 = u * u, u3 = u2 * u;
        return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                       (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
    }

    std::vector<Vec3> pts_;
    std::vector<float> cum_;  // path length up to each sample
};

}  // namespace

struct TweenManager::Tween {
    uint64_t id = 0;
    Ref<Object> target;
    double duration = 0;
    TweenOptions opt;
    Driver drive;
    double created = 0;  // on the tween's own clock
    uint64_t frame = 0;  // made in this frame, so first stepped in the next
    double startTime = 0;
    bool started = false;
    bool dead = false;  // completed or killed; erased at the end of a step
    std::string tracePath;  // only kept while the trace is on

    void traceEnd(const char* how) const {
        if (trace().enabled() && !tracePath.empty()) trace().event("tween_end", tracePath, {{"id", id}, {"how", how}});
    }

    double now(const World& w) const { return opt.unscaled ? w.time().unscaledTime : w.time().time; }

    bool live() const { return !dead && target.alive(); }

    // Compares slot and generation without touching the target, so it also works on a tween whose
    // target is gone.
    bool is(const Object& o) const { return target.rawSlot() == o.slot() && target.rawGen() == o.generation(); }

    void begin(double at) {
        started = true;
        startTime = at;
        drive({Step::Begin, 0, 0});
    }

    // Marked dead first so a kill from inside the driver or onComplete is a no-op.
    void finish(bool complete) {
        if (dead) return;
        dead = true;
        traceEnd(!target.alive() ? "gone" : complete ? "completed" : "killed");
        // Without complete, the value stays where the last Update left it. A target that is gone
        // gets neither End nor onComplete, since the driver would use a dead pointer.
        if (!complete || !target.alive()) return;
        // A tween completed during its delay has not begun, and its driver still needs Begin
        // before End. The time passed is not used again, as the tween is already dead.
        if (!started) begin(0);
        drive({Step::End, 1, 1});
        if (!opt.onComplete) return;
        try {
            opt.onComplete();
        } catch (const std::exception& e) {
            logError("exception in a tween's onComplete: ", e.what());
        } catch (...) {
            logError("exception in a tween's onComplete");
        }
    }

    static std::unique_ptr<Tween> make(const Object& target, double duration, TweenOptions o, Driver d) {
        auto t = std::make_unique<Tween>();
        t->target = &target;
        t->duration = duration;
        t->opt = std::move(o);
        t->drive = std::move(d);
        return t;
    }
};

TweenManager::TweenManager(World& world) : world_(world) {}
TweenManager::~TweenManager() = default;

template <class To>
TweenHandle TweenManager::add(std::unique_ptr<Tween> t, const char* op, To&& to) {
    // Ids only rise and tweens are appended, so tweens_ stays sorted by id. kill() and active()
    // rely on that for their binary search.
    t->id = nextId_++;
    t->created = t->now(world_);
    t->frame = world_.time().frameCount;
    if (trace().enabled() && t->target.alive()) {
        t->tracePath = pathOf(*t->target.get());
        nlohmann::json d{{"id", t->id}, {"op", op}, {"to", to()}, {"duration", t->duration}};
        if (t->opt.delay > 0) d["delay"] = t->opt.delay;
        trace().event("tween", t->tracePath, std::move(d));
    }
    // Without a delay the start value is taken during this call, so changes made later in the same
    // frame do not move the starting point.
    if (t->opt.delay <= 0 && t->target.alive()) t->begin(t->created);
    tweens_.push_back(std::move(t));
    return {tweens_.back()->id};
}

TweenHandle TweenManager::moveTo(GameObject& obj, Vec3 worldTarget, double duration, TweenOptions o) {
    GameObject* g = &obj;
    auto d = lerpDriver([g] { return g->position(); }, [g](Vec3 v) { g->setPosition(v); }, worldTarget, o.snap);
    return add(Tween::make(obj, duration, std::move(o), std::move(d)), "moveTo", [&] { return xyz(worldTarget); });
}

TweenHandle TweenManager::localMoveTo(GameObject& obj, Vec3 localTarget, double duration, TweenOptions o) {
    GameObject* g = &obj;
    auto d = lerpDriver([g] { return g->localPosition(); }, [g](Vec3 v) { g->setLocalPosition(v); }, localTarget,
                        o.snap);
    return add(Tween::make(obj, duration, std::move(o), std::move(d)), "localMoveTo", [&] { return xyz(localTarget); });
}

TweenHandle TweenManager::scaleTo(GameObject& obj, Vec3 target, double duration, TweenOptions o) {
    GameObject* g = &obj;
    auto d = lerpDriver([g] { return g->localScale(); }, [g](Vec3 v) { g->setLocalScale(v); }, target, o.snap);
    return add(Tween::make(obj, duration, std::move(o), std::move(d)), "scaleTo", [&] { return xyz(target); });
}

TweenHandle TweenManager::colorTo(const Object& owner, ColorHolder& holder, Color target, double duration,
                                  TweenOptions o) {
    // Only the owner is checked for being alive, so the holder must live at least as long as the
    // owner. The same goes for whatever the callbacks of floatTo() capture.
    ColorHolder* h = &holder;
    auto d = lerpDriver([h] { return h->tweenColor(); }, [h](Color c) { h->setTweenColor(c); }, target, o.snap);
    return add(Tween::make(owner, duration, std::move(o), std::move(d)), "colorTo", [&] { return rgba(target); });
}

TweenHandle TweenManager::alphaTo(const Object& owner, ColorHolder& holder, float target, double duration,
                                  TweenOptions o) {
    ColorHolder* h = &holder;
    // Reads the colour each step so changes to r, g, b meanwhile are kept.
    auto set = [h](float a) {
        Color c = h->tweenColor();
        c.a = a;
        h->setTweenColor(c);
    };
    auto d = lerpDriver([h] { return h->tweenColor().a; }, set, target, o.snap);
    return add(Tween::make(owner, duration, std::move(o), std::move(d)),
               "alphaTo", [&] { return nlohmann::json(target); });
}

TweenHandle TweenManager::floatTo(const Object& owner, std::function<float()> get, std::function<void(float)> set,
                                  float target, double duration, TweenOptions o) {
    auto d = lerpDriver(std::move(get), std::move(set), target, o.snap);
    return add(Tween::make(owner, duration, std::move(o), std::move(d)),
               "floatTo", [&] { return nlohmann::json(target); });
}

TweenHandle TweenManager::localPath(GameObject& obj, std::vector<Vec3> points, double duration, TweenOptions o) {
    GameObject* g = &obj;
    const bool snap = o.snap;
    nlohmann::json pathPoints;
    // Copied for the trace before the driver below moves the points away.
    if (trace().enabled())
        for (const Vec3& p : points) pathPoints.push_back(xyz(p));
    auto d = [g, snap, points = std::move(points), path = Path{}](const Step& s) mutable {
        if (s.kind == Step::Begin) {
            // The object's position at Begin becomes the first point, so the path starts without a
            // jump.
            std::vector<Vec3> all{g->localPosition()};
            all.insert(all.end(), points.begin(), points.end());
            path.build(std::move(all));
            return;
        }
        Vec3 p = s.kind != Step::End ? path.at(s.eased) : points.empty() ? path.at(0) : points.back();
        g->setLocalPosition(snap ? snapped(p) : p);
    };
    return add(Tween::make(obj, duration, std::move(o), std::move(d)), "localPath", [&] { return pathPoints; });
}

TweenHandle TweenManager::shakePosition(GameObject& obj, double duration, Vec3 strength, int vibrato,
                                        TweenOptions o) {
    GameObject* g = &obj;
    const bool snap = o.snap;
    const int changes = std::max(vibrato, 1);
    // Linear in time whatever the ease: the shake dies out evenly.
    auto d = [g, snap, strength, changes, origin = Vec3{}, offset = Vec3{}, last = -1](const Step& s) mutable {
        switch (s.kind) {
            case Step::Begin:
                origin = g->localPosition();
                last = -1;
                return;
            case Step::End: g->setLocalPosition(origin); return;
            case Step::Update: break;
        }
        // The duration is cut into equal slots, each with one random offset. With 10 changes,
        // progress 0.35 falls in slot 3; if the offset is drawn there, k is 0.65 and a strength of
        // 2 gives at most 1.3 either way. The upper limit keeps progress 1 in the last slot.
        const int index = std::min(int(s.t * float(changes)), changes - 1);
        if (index != last) {
            last = index;
            const float k = 1.0f - s.t;
            offset = {random().rangeFloat(-1, 1) * strength.x * k, random().rangeFloat(-1, 1) * strength.y * k,
                      random().rangeFloat(-1, 1) * strength.z * k};
        }
        Vec3 p = origin + offset;
        g->setLocalPosition(snap ? snapped(p) : p);
    };
    return add(Tween::make(obj, duration, std::move(o), std::move(d)), "shakePosition", [&] { return xyz(strength); });
}

void TweenManager::kill(TweenHandle h, bool complete) {
    // An id that was already erased is not found, and the call then does nothing.
    auto it = std::lower_bound(tweens_.begin(), tweens_.end(), h.id,
                               [](const std::unique_ptr<Tween>& t, uint64_t id) { return t->id < id; });
    if (it != tweens_.end() && (*it)->id == h.id) (*it)->finish(complete);
}

void TweenManager::killAllOf(const Object& target, bool complete) {
    // By index: an onComplete may start new tweens (those are left alone).
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i)
        if (tweens_[i]->is(target)) tweens_[i]->finish(complete);
}

bool TweenManager::active(TweenHandle h) const {
    auto it = std::lower_bound(tweens_.begin(), tweens_.end(), h.id,
                               [](const std::unique_ptr<Tween>& t, uint64_t id) { return t->id < id; });
    return it != tweens_.end() && (*it)->id == h.id && (*it)->live();
}

size_t TweenManager::count() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->live(); }));
}

WaitUntil TweenManager::wait(TweenHandle h) {
    // Also ends when the tween is killed or its target is gone, not just when it completes.
    return waitUntil([this, h] { return !active(h); });
}

void TweenManager::step() {
    const uint64_t frame = world_.time().frameCount;
    // Nothing is erased until the loop is over, and tweens made meanwhile are
    // appended past n, so callbacks may start or kill tweens freely.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // The reference stays valid when a callback adds tweens: the vector may move its pointers,
        // but not the Tween they own.
        Tween& t = *tweens_[i];
        if (t.dead || t.frame == frame) continue;
        if (!t.target.alive()) {
            t.dead = true;
            t.traceEnd("gone");
            continue;
        }
        const double now = t.now(world_);
        if (!t.started) {
            if (now - t.created + kTimeSlack < t.opt.delay) continue;
            // Begins at the exact end of the delay and not at the current time, so the overshoot
            // counts as progress. Made at 2.0 with a delay of 0.5 and seen at 2.6, it starts at
            // 2.5 and has already run 0.1.
            t.begin(t.created + t.opt.delay);
        }
        const double elapsed = now - t.startTime;
        // A duration of zero or less completes at the first step after any delay, and never
        // reaches the division below.
        if (t.duration <= 0 || elapsed + kTimeSlack >= t.duration) {
            t.finish(true);
            continue;
        }
        const float p = std::clamp(float(elapsed / t.duration), 0.0f, 1.0f);
        t.drive({Step::Update, p, applyEase(t.opt.ease, p)});
    }
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->dead; });
}

}  // namespace engine
