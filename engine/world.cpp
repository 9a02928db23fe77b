/*
 * Keeps the scene's objects alive, steps them frame by frame, and delivers their callbacks and
 * messages. Enabling a component marks it live and queues its start; frame() drains that queue,
 * then runs the update passes, routines, tweens and hooks in a fixed order. Destroying only marks
 * and queues: memory is freed in processDestroys(), at the end of the frame or from destroyAll(),
 * so raw pointers stay valid while callbacks run. Version counters shared with the header's
 * templates tell cached component lists when to rebuild. Component callbacks go through guarded(),
 * so one that throws is logged and the rest still run.
 */
#include "engine/world.hpp"

#include <algorithm>
#include <fstream>

#include "engine/clock.hpp"
#include "engine/log.hpp"
#include "engine/trace.hpp"
#include "engine/tween.hpp"

namespace engine {

World::World() : scheduler_(*this), tweens_(std::make_unique<TweenManager>(*this)) {
    trace().setStampSource([this] {
        TraceStamp s;
        s.frame = time_.frameCount;
        s.gameTime = time_.time;
        if (services_.deviceClock) s.deviceTime = services_.deviceClock->now().toString();
        return s;
    });
}

// The stamp source captures this world, so it is detached before anything it reads goes away.
// Tweens are dropped while the objects still exist.
World::~World() {
    trace().setStampSource(nullptr);
    tweens_.reset();
    // Routines first: their frames may hold refs, never raw pointers into objects.
    for (auto& o : objects_) o->activeInHierarchy_ = false;
    objects_.clear();
    templates_.clear();
}

// The counter is shared by all worlds: a type takes its number on first use and keeps it, and each
// world indexes its own typeLists_ by that number.
size_t World::nextTypeSlot() {
    static size_t next = 0;
    return next++;
}

void World::reportCallbackError(Component& c, const char* what, const char* message) {
    logError("exception in ", what, " of ", c.typeName(), " on ", c.gameObject().path(), ": ", message);
}

// ---- objects ---------------------------------------------------------------

GameObject* World::newObject(std::string name, GameObject* parent, bool isTemplate) {
    auto o = std::unique_ptr<GameObject>(new GameObject());
    o->world_ = this;
    o->name = std::move(name);
    o->template_ = isTemplate;
    GameObject* raw = o.get();
    (isTemplate ? templates_ : objects_).push_back(std::move(o));
    structureChanged();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    }
    // An object made while a scene is loading, under an inactive parent or as a template starts
    // inactive.
    raw->activeInHierarchy_ = !isTemplate && (!parent || parent->activeInHierarchy_) && !loading_;
    // A new object has no components to wake yet. Those that join an awoken object get their
    // awake() from deliverEnable() if they have not had it.
    if (raw->activeInHierarchy_) raw->awoken_ = true;
    return raw;
}

GameObject* World::createObject(std::string name, GameObject* parent) {
    // A destroyed parent is about to be freed, so the new object becomes a root instead of hanging
    // under it.
    if (parent && parent->destroyed()) parent = nullptr;
    return newObject(std::move(name), parent, false);
}

void World::wake(GameObject& o) {
    if (o.awoken_) return;
    // Set before the callbacks, so that a nested call on the same object returns at once.
    o.awoken_ = true;
    // Loops by index and rereads the size, because awake() may add components and move the
    // vector's storage.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->awoken_ || c->destroyed()) continue;
        c->awoken_ = true;
        guarded(*c, "awake", [c] { c->awake(); });
        // The components after this one stay without awake(); deliverEnable() gives it to them
        // when the object is next enabled.
        if (!o.activeInHierarchy_) return;  // set-up turned its own object off
    }
}

void World::deliverEnable(GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        // Checked afresh for each component, since an earlier callback may have turned the object
        // off or destroyed a later component.
        if (!c->enabled_ || c->live_ || c->destroyed() || !o.activeInHierarchy_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            guarded(*c, "awake", [c] { c->awake(); });
            if (!o.activeInHierarchy_ || !c->enabled_) continue;
        }
        c->live_ = true;
        // Moves runningVersion_, so a pass in progress in eachRunning() notices that its list of
        // running components is out of date.
        componentRunning();
        guarded(*c, "onEnable", [c] { c->onEnable(); });
        // A component switched off and on before its start is queued twice; the started_ test in
        // frame() ignores the second entry.
        if (!c->started_) pendingStart_.push_back(c);
    }
}

void World::deliverDisable(GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        // Stopped even when the component is not live, so its routines cannot outlast the object's
        // active state.
        scheduler_.stopAllOf(*c);
        if (!c->live_) continue;
        c->live_ = false;
        guarded(*c, "onDisable", [c] { c->onDisable(); });
    }
}

void World::destroy(GameObject* o) {
    if (!o || o->destroyed()) return;
    // The path is taken before the parent link is cut below.
    if (o->activeInHierarchy_ && trace().enabled()) trace().event("destroy", o->path());
    if (o->parent_) std::erase(o->parent_->children_, o);
    o->parent_ = nullptr;
    o->transformChanged();
    o->markDestroyed();
    // The object stays owned by objects_ until processDestroys() erases it, so this raw pointer
    // holds until then.
    pendingDestroy_.push_back(o);
}

void World::destroy(Component* c) {
    if (!c || c->destroyed()) return;
    scheduler_.stopAllOf(*c);
    pendingComponentDestroy_.push_back(c);
    // Refs read as gone from here on, but live_ is left set so that processDestroys() still
    // delivers onDisable() before onDestroy().
    c->invalidate();
}

// ---- finding -------------------------------------------------------------------

GameObject* World::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroyed() && o->activeInHierarchy_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed() && o->activeInHierarchy_ && o->tag == tag) out.push_back(o.get());
    return out;
}

// A bare name matches an active object at any depth. With a slash, the first part must name a
// root: "Menu/Play" looks for a root "Menu", then for "Play" below it. If that is absent or
// inactive, the search goes on to other roots of the same name.
GameObject* World::find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    for (auto& o : objects_) {
        if (o->destroyed() || !o->activeInHierarchy_) continue;
        if (slash == std::string_view::npos) {
            if (o->name == first) return o.get();
        } else if (!o->parent_ && o->name == first) {
            GameObject* hit = o->findPath(nameOrPath.substr(slash + 1));
            if (hit && hit->activeInHierarchy_) return hit;
        }
    }
    return nullptr;
}

GameObject* World::findTemplate(std::string_view name) const {
    for (auto& o : templates_)
        if (!o->parent_ && o->name == name) return o.get();
    return nullptr;
}

// ---- messages ------------------------------------------------------------------

bool World::dispatch(GameObject* target, std::string_view method, const std::string* argument) {
    bool answered = false;
    if (target && !target->destroyed() && target->activeInHierarchy_) {
        for (size_t i = 0; i < target->components_.size(); ++i) {
            Component* c = target->components_[i].get();
            if (c->destroyed()) continue;
            const MessageTable* table = c->messages();
            const MessageTable::Call* call = table ? table->find(method) : nullptr;
            if (!call) continue;
            // Set before the call, so a handler that throws still counts as an answer. The loop
            // goes on, and every component that knows the method receives it.
            answered = true;
            guarded(*c, "message handler", [&] { (*call)(*c, argument); });
        }
    }
    if (trace().enabled()) {
        nlohmann::json d{{"method", method}, {"answered", answered}};
        if (argument) d["argument"] = *argument;
        // Evaluated after the handlers, so a target destroyed by its own handler is traced as
        // gone.
        trace().event("message", target && !target->destroyed() ? target->path() : "<gone>", std::move(d));
    }
    return answered;
}

bool World::sendMessage(GameObject* target, std::string_view method) { return dispatch(target, method, nullptr); }

bool World::sendMessage(GameObject* target, std::string_view method, const std::string& argument) {
    return dispatch(target, method, &argument);
}

// ---- frames -----------------------------------------------------------------------

int World::addFrameHook(FramePhase phase, Hook hook) {
    // The entry stores the same id that the next line returns; the counter moves on only
    // afterwards.
    hooks_.push_back({nextHookId_, phase, std::move(hook)});
    return nextHookId_++;
}

void World::removeFrameHook(int id) {
    std::erase_if(hooks_, [id](const HookEntry& h) { return h.id == id; });
}

void World::runHooks(FramePhase phase) {
    phase_ = phase;
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase) continue;
        Hook h = hooks_[i].hook;  // a hook may remove itself
        try {
            h();
        } catch (const std::exception& e) {
            logError("exception in a frame hook: ", e.what());
        }
    }
}

void World::frame(double dt) {
    if (dt < 0) dt = 0;
    time_.frameCount++;
    time_.unscaledDeltaTime = dt;
    // With dt 0.02 and timeScale 0.5, game time advances 0.01 while unscaled time advances 0.02.
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;

    runHooks(FramePhase::PlatformEvents);

    phase_ = FramePhase::Update;
    // Starts first: everything enabled since the last frame starts before its first update.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        // A component that is inactive now keeps its place in the queue and starts in a later
        // frame once it is active. One enabled by another's start() is appended and reached by
        // this same loop.
        if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        componentRunning();
        guarded(*c, "start", [c] { c->start(); });
    }
    std::erase_if(pendingStart_, [](const Ref<Component>& r) {
        Component* c = r.get();
        return !c || c->started_;
    });
    eachRunning("update", Component::kSkipUpdate, [](Component& c) { c.update(); });

    phase_ = FramePhase::Routines;
    scheduler_.stepRoutinePhase();

    phase_ = FramePhase::Tweens;
    tweens_->step();
    runHooks(FramePhase::Tweens);
    runHooks(FramePhase::Animation);

    phase_ = FramePhase::LateUpdate;
    eachRunning("lateUpdate", Component::kSkipLateUpdate, [](Component& c) { c.lateUpdate(); });

    runHooks(FramePhase::BeforeDraw);
    runHooks(FramePhase::Draw);

    phase_ = FramePhase::AfterDraw;
    eachRunning("afterDraw", Component::kSkipAfterDraw, [](Component& c) { c.afterDraw(); });
    runHooks(FramePhase::AfterDraw);
    // Runs before endOfFrame(), so objects destroyed during this frame have not been freed yet.
    scheduler_.stepEndOfFrame();

    phase_ = FramePhase::EndOfFrame;
    endOfFrame();
    phase_ = FramePhase::Idle;
}

void World::endOfFrame() {
    // Old destroys are finished before a scene change, and both happen outside the update passes.
    processDestroys();
    if (sceneRequest_) {
        std::string name = std::move(*sceneRequest_);
        // Cleared before loading, so a request made during the load is kept for the end of the
        // next frame.
        sceneRequest_.reset();
        loadSceneNow(name);
    }
}

void World::processDestroys() {
    // Destroy callbacks may destroy more; loop until nothing is left.
    while (!pendingComponentDestroy_.empty() || !pendingDestroy_.empty()) {
        // Taken into a local list, so whatever the callbacks destroy lands in the emptied member
        // and is handled by the next round.
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (Component* c : comps) {
            if (c->live_) {
                c->live_ = false;
                guarded(*c, "onDisable", [c] { c->onDisable(); });
            }
            if (!c->destroyCalled_) {
                c->destroyCalled_ = true;
                // A component that never had awake() gets no onDestroy() either.
                if (c->awoken_) guarded(*c, "onDestroy", [c] { c->onDestroy(); });
            }
        }
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // Components removed alone.
        for (Component* c : comps) {
            GameObject& o = c->gameObject();
            // The components of a destroyed object are freed together with it, so only survivors
            // need theirs removed. Objects are erased after this loop, which keeps gameObject()
            // valid here.
            if (o.destroyed()) continue;
            std::erase_if(o.components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        if (!objs.empty() || !comps.empty()) {
            std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed(); });
            // Also moves freedVersion_, which makes an eachRunning() pass in progress stop before
            // it touches a freed pointer.
            objectsFreed();
        }
    }
    scheduler_.sweep();
}

void World::runFrames(int count, double dt) {
    for (int i = 0; i < count && !quitRequested_; ++i) frame(dt);
}

void World::runFor(double gameSeconds, double dt) {
    // The target is in game time while dt is real time: at timeScale 0.5, one game second with dt
    // 0.02 takes 100 frames.
    const double end = time_.time + gameSeconds;
    // A small tolerance so 60 frames of 1/60 s make exactly one second.
    while (time_.time + 1e-9 < end && !quitRequested_) {
        frame(dt);
        if (time_.timeScale <= 0 && dt > 0) {
            // Paused game time would never reach the end; count real frames instead.
            if (time_.unscaledTime > end + gameSeconds) break;
        }
    }
}

// ---- application --------------------------------------------------------------

void World::setApplicationPaused(bool paused) {
    auto each = [this](const char* what, auto&& f) {
        // Indexed because a callback may create objects, which can move the storage of objects_.
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject* o = objects_[i].get();
            if (o->destroyed() || !o->activeInHierarchy_) continue;
            for (size_t k = 0; k < o->components_.size(); ++k) {
                Component* c = o->components_[k].get();
                if (c->live_ && !c->destroyed()) guarded(*c, what, [&] { f(*c); });
            }
        }
    };
    auto pause = [&](bool v) { each("onApplicationPause", [v](Component& c) { c.onApplicationPause(v); }); };
    auto focus = [&](bool v) { each("onApplicationFocus", [v](Component& c) { c.onApplicationFocus(v); }); };
    if (trace().enabled()) trace().event("application", "", {{"paused", paused}});
    if (paused) {
        pause(true);
        focus(false);
    } else {
        focus(true);
        pause(false);
    }
}

void World::destroyAll() {
    for (auto& o : objects_)
        if (!o->parent_ && !o->destroyed()) destroy(o.get());
    processDestroys();
    // Templates never pass through the pending lists, so they are invalidated by hand before being
    // freed.
    for (auto& t : templates_) t->invalidate();
    templates_.clear();
}

void World::quit() {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed()) continue;
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            // Needs only awoken_, so disabled components and those on inactive objects hear of the
            // quit too, unlike the pause and focus events.
            if (c->awoken_ && !c->destroyed()) guarded(*c, "onApplicationQuit", [c] { c->onApplicationQuit(); });
        }
    }
    // Set after the callbacks; runFrames() and runFor() test it before each further frame.
    quitRequested_ = true;
}

}  // namespace engine
