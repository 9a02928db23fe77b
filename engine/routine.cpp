/*
 * Runs started coroutines a stretch at a time, in step with the world's frame phases. A `co_await`
 * on a wait stores its details in the routine's RoutineRecord and marks it Suspended; the two step
 * functions scan records_, resume what is due and finish with a sweep. Waiting on another routine
 * works by push instead: the target holds its waiters' ids and resumes them as it finishes. Ending
 * a routine just changes its state, because its frame may still be on the call stack; sweep
 * destroys the frame once depth_ is back to zero.
 */
#include <algorithm>

#include "engine/component.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/scheduler.hpp"
#include "engine/trace.hpp"
#include "engine/world.hpp"

namespace engine {

namespace {
// Needs the promise's record pointer to be set; start does that before the first resume, so
// awaiters inside a started routine can rely on it.
RoutineRecord& recordOf(Routine::Handle h) { return *h.promise().record; }

std::string describe(const RoutineRecord& r) {
    std::string s = r.name ? r.name : "routine";
    s += " #" + std::to_string(r.id);
    return s;
}
}  // namespace

// ---- awaiters ---------------------------------------------------------------

void Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    RoutineRecord* r = h.promise().record;
    // The coroutine is already suspended at its final point here, so its promise can still be
    // read; the frame stays until sweep or ~Scheduler destroys it.
    if (r) r->scheduler->onFinished(*r);
}

bool RoutineAwaiter::await_suspend(Routine::Handle waiting) {
    RoutineRecord& me = recordOf(waiting);
    Component* owner = me.owner.get();
    if (!owner) return true;  // never resumes: our owner is already gone
    // start runs the child at once, up to its first wait. If the child has finished by then, or
    // was refused because the owner is inactive, addWaiter returns false and the parent carries on
    // without suspending.
    started = me.scheduler->start(*owner, std::move(routine), nullptr);
    return me.scheduler->addWaiter(me, started);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    RoutineRecord& r = recordOf(h);
    r.waitDuration = duration;
    r.scheduler->beginWait(r, WaitKind::Seconds);
}
void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    RoutineRecord& r = recordOf(h);
    r.waitDuration = duration;
    r.scheduler->beginWait(r, WaitKind::RealSeconds);
}
void WaitFrame::await_suspend(Routine::Handle h) const { recordOf(h).scheduler->beginWait(recordOf(h), WaitKind::Frame); }
void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    recordOf(h).scheduler->beginWait(recordOf(h), WaitKind::EndOfFrame);
}
void WaitUntil::await_suspend(Routine::Handle h) {
    RoutineRecord& r = recordOf(h);
    // Moved into the record because stepRoutinePhase polls it from there while the routine is
    // suspended.
    r.condition = std::move(condition);
    r.scheduler->beginWait(r, WaitKind::Condition);
}
bool WaitRoutine::await_suspend(Routine::Handle h) const {
    RoutineRecord& r = recordOf(h);
    return r.scheduler->addWaiter(r, handle);
}

// ---- scheduler --------------------------------------------------------------

Scheduler::~Scheduler() {
    for (auto& r : records_) {
        // The record took the frame over from its Routine in start, so a frame not yet swept has
        // to be destroyed here.
        if (r->handle) r->handle.destroy();
    }
}

// Binary search, valid because start appends rising ids and sweep keeps the order. Null means the
// id was not issued yet or its record has been swept; finished and stopped tell those cases apart.
RoutineRecord* Scheduler::find(uint64_t id) const {
    auto it = std::lower_bound(records_.begin(), records_.end(), id,
                               [](const std::unique_ptr<RoutineRecord>& r, uint64_t v) { return r->id < v; });
    if (it == records_.end() || (*it)->id != id) return nullptr;
    return it->get();
}

RoutineHandle Scheduler::start(Component& owner, Routine routine, const char* name) {
    if (!routine.valid()) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        logWarning("routine ", name ? name : "", " not started: ", owner.gameObject().path(), " is inactive");
        return {};  // the Routine's destructor frees the frame
    }
    auto rec = std::make_unique<RoutineRecord>();
    rec->id = nextId_++;
    rec->scheduler = this;
    rec->owner = &owner;
    rec->name = name;
    rec->handle = routine.release();
    // Must be set before resume: the routine's first `co_await` reaches the scheduler through this
    // pointer.
    rec->handle.promise().record = rec.get();
    // The record lives on the heap, so this reference holds even if the routine starts others and
    // records_ reallocates.
    RoutineRecord& r = *rec;
    records_.push_back(std::move(rec));
    if (trace().enabled()) trace().event("routine_start", owner.gameObject().path(), {{"id", r.id}, {"name", describe(r)}});
    // The first stretch runs on the caller's stack, so the returned handle may belong to a routine
    // that has already finished.
    resume(r);
    return {r.id};
}

// Two objects can end a routine: the owner it was started on, by being destroyed or inactive, and
// the component whose member function it is, by being destroyed. They differ when A starts a
// routine that is a method of B.
bool Scheduler::ownerGone(RoutineRecord& r) const {
    Component* c = r.owner.get();
    if (!c || !c->gameObject().activeInHierarchy()) return true;
    auto& p = r.handle.promise();
    return p.hasSelf && !p.self.alive();
}

void Scheduler::resume(RoutineRecord& r) {
    // Resuming a coroutine that is at its final suspend point is undefined behaviour.
    if (!r.handle || r.handle.done()) return;
    if (ownerGone(r)) {
        endRecord(r, RoutineState::Stopped);
        return;
    }
    r.state = RoutineState::Running;
    r.wait = WaitKind::None;
    r.waitFrame = world_.time().frameCount;
    // While this is above zero sweep does nothing, so frames of routines that resumed one another
    // are not destroyed under their own running code.
    ++depth_;
    r.handle.resume();  // may finish (onFinished runs inside) or stop itself
    --depth_;
}

// Stamps the frame and the clock that the step functions compare against. RealSeconds measures
// from unscaled time, the other kinds from scaled time, and the step must use the same clock.
void Scheduler::beginWait(RoutineRecord& r, WaitKind kind) {
    r.state = RoutineState::Suspended;
    r.wait = kind;
    r.waitFrame = world_.time().frameCount;
    // Lets an EndOfFrame wait begun earlier in a frame end in that same frame, while one begun
    // during the end phase waits for the next.
    r.waitBeforeEndPhase = world_.phase() < FramePhase::EndOfFrame;
    r.waitStart = kind == WaitKind::RealSeconds ? world_.time().unscaledTime : world_.time().time;
}

// Returns what await_suspend needs: false to run on, true to stay suspended.
bool Scheduler::addWaiter(RoutineRecord& waiter, RoutineHandle target) {
    if (!target || finished(target)) return false;  // resume at once
    beginWait(waiter, WaitKind::Routine);
    waiter.waitingOn = target.id;
    // With a stopped target nobody is told to wake the waiter; it stays suspended until it is
    // stopped itself or its owner goes.
    if (RoutineRecord* t = find(target.id); t && t->state != RoutineState::Stopped) t->waiters.push_back(waiter.id);
    return true;
}

void Scheduler::onFinished(RoutineRecord& r) {
    // A routine that stopped itself and then ran to its end stays Stopped and is not traced as
    // ended twice.
    if (r.state == RoutineState::Stopped) return;
    r.state = RoutineState::Finished;
    needsSweep_ = true;
    // An exception escaping the routine is logged here and goes no further; the routine counts as
    // finished and its waiters resume as usual.
    if (auto& err = r.handle.promise().error) {
        Component* c = r.owner.get();
        std::string where = c ? c->gameObject().path() : std::string("<gone>");
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            logError("exception in ", describe(r), " on ", where, ": ", e.what());
        } catch (...) {
            logError("exception in ", describe(r), " on ", where);
        }
        err = nullptr;
    }
    if (trace().enabled()) {
        Component* c = r.owner.get();
        trace().event("routine_end", c ? c->gameObject().path() : "", {{"id", r.id}, {"how", "finished"}});
    }
    auto waiters = std::move(r.waiters);
    for (uint64_t id : waiters) {
        RoutineRecord* w = find(id);
        // The id may be stale: the waiter may have been stopped or have moved on since it
        // registered.
        if (w && w->state == RoutineState::Suspended && w->wait == WaitKind::Routine && w->waitingOn == r.id) {
            resume(*w);
        }
    }
}

void Scheduler::endRecord(RoutineRecord& r, RoutineState how) {
    // The first ending wins, so repeated stops neither change the state nor trace again.
    if (r.state == RoutineState::Finished || r.state == RoutineState::Stopped) return;
    r.state = how;
    r.waiters.clear();
    r.condition = nullptr;
    needsSweep_ = true;
    // Outlives the record, so that after the sweep a stopped id is not taken for a finished one.
    if (how == RoutineState::Stopped) stoppedIds_.insert(r.id);
    if (trace().enabled()) {
        Component* c = r.owner.get();
        trace().event("routine_end", c ? c->gameObject().path() : "", {{"id", r.id}, {"how", "stopped"}});
    }
}

// Ends this one record; a child it was waiting on keeps running, and finds its waiter no longer
// Suspended when it finishes.
void Scheduler::stop(RoutineHandle h) {
    if (!h) return;
    if (RoutineRecord* r = find(h.id)) endRecord(*r, RoutineState::Stopped);
}

// Also reaches routines started by `co_await` inside the owner's routines, since those get the
// same owner. Records are marked and not erased, so the loop can go on.
void Scheduler::stopAllOf(const Component& owner) {
    Ref<Component> ref(&owner);
    for (auto& r : records_) {
        // A destroyed owner's ref no longer compares equal; match on the raw slot as well.
        if (r->owner == ref || (r->owner.rawSlot() == owner.slot() && r->owner.rawGen() == owner.generation())) {
            endRecord(*r, RoutineState::Stopped);
        }
    }
}

// An id without a record was swept, so it finished unless stoppedIds_ has it. With nextId_ at 8,
// id 9 gives false as not issued yet, and a swept id 5 gives true if it was not stopped.
bool Scheduler::finished(RoutineHandle h) const {
    if (!h) return true;
    if (h.id >= nextId_) return false;
    if (RoutineRecord* r = find(h.id)) return r->state == RoutineState::Finished;
    return !stoppedIds_.contains(h.id);
}

bool Scheduler::stopped(RoutineHandle h) const {
    if (!h || h.id >= nextId_) return false;
    if (RoutineRecord* r = find(h.id)) return r->state == RoutineState::Stopped;
    return stoppedIds_.contains(h.id);
}

bool Scheduler::running(RoutineHandle h) const {
    if (!h) return false;
    RoutineRecord* r = find(h.id);
    return r && (r->state == RoutineState::Running || r->state == RoutineState::Suspended);
}

// Ended records linger until the next sweep, so the size of records_ would count too many.
size_t Scheduler::count() const {
    return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [](const auto& r) {
        return r->state == RoutineState::Running || r->state == RoutineState::Suspended;
    }));
}

void Scheduler::stepRoutinePhase() {
    const uint64_t frame = world_.time().frameCount;
    const double now = world_.time().time;
    const double realNow = world_.time().unscaledTime;
    // Routines started during this phase are appended and wait for the next frame.
    const size_t n = records_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord& r = *records_[i];
        // A wait lasts at least until the next frame: one begun in frame 10 is first looked at in
        // frame 11, even for zero seconds.
        if (r.state != RoutineState::Suspended || r.waitFrame >= frame) continue;
        bool ready = false;
        switch (r.wait) {
            // A 0.5 second wait begun at time 2.0 is ready in the first later frame whose time is
            // 2.5 or more.
            case WaitKind::Seconds: ready = now - r.waitStart >= r.waitDuration; break;
            case WaitKind::RealSeconds: ready = realNow - r.waitStart >= r.waitDuration; break;
            case WaitKind::Frame: ready = true; break;
            case WaitKind::Condition:
                try {
                    // An empty function counts as not ready, so the routine stays suspended.
                    ready = r.condition && r.condition();
                } catch (const std::exception& e) {
                    Component* c = r.owner.get();
                    logError("exception in the wait condition of ", describe(r), " on ",
                             c ? c->gameObject().path() : std::string("<gone>"), ": ", e.what());
                    endRecord(r, RoutineState::Stopped);
                    continue;
                }
                break;
            // EndOfFrame and Routine waits are resumed elsewhere, but still reach the owner check
            // below.
            default: break;
        }
        if (ready) {
            // Dropped before resuming, because the routine may set a new condition with its next
            // waitUntil and clearing afterwards would wipe it.
            r.condition = nullptr;
            resume(r);
        } else if (ownerGone(r)) {
            endRecord(r, RoutineState::Stopped);
        }
    }
    sweep();
}

void Scheduler::stepEndOfFrame() {
    const uint64_t frame = world_.time().frameCount;
    const size_t n = records_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord& r = *records_[i];
        if (r.state != RoutineState::Suspended || r.wait != WaitKind::EndOfFrame) continue;
        // A wait begun during the end phase of frame 7 is skipped in frame 7 and resumed in frame
        // 8.
        if (r.waitFrame == frame && !r.waitBeforeEndPhase) continue;
        resume(r);
    }
    sweep();
}

void Scheduler::sweep() {
    if (!needsSweep_ || depth_ > 0) return;
    // Cleared first, so a routine ended while frames are being destroyed can ask for another
    // sweep.
    needsSweep_ = false;
    std::erase_if(records_, [](const std::unique_ptr<RoutineRecord>& r) {
        if (r->state != RoutineState::Finished && r->state != RoutineState::Stopped) return false;
        if (r->handle) r->handle.destroy();
        return true;
    });
}

}  // namespace engine
