#pragma once
// The world's routine scheduler (internal to the engine; components use
// Component::startRoutine and the waits of routine.hpp).
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/routine.hpp"

namespace engine {

class World;

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, Frame, EndOfFrame, Condition, Routine };
enum class RoutineState : uint8_t { Running, Suspended, Finished, Stopped };

struct RoutineRecord {
    uint64_t id = 0;
    Scheduler* scheduler = nullptr;
    Ref<Component> owner;
    Routine::Handle handle;
    const char* name = nullptr;
    RoutineState state = RoutineState::Running;
    WaitKind wait = WaitKind::None;
    uint64_t waitFrame = 0;       // frame in which the wait began
    bool waitBeforeEndPhase = false;
    double waitStart = 0;         // game or unscaled time at the wait's start
    double waitDuration = 0;
    uint64_t waitingOn = 0;
    std::function<bool()> condition;
    std::vector<uint64_t> waiters;
};

class Scheduler {
public:
    explicit Scheduler(World& world) : world_(world) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle start(Component& owner, Routine routine, const char* name);
    void stop(RoutineHandle h);
    void stopAllOf(const Component& owner);
    bool finished(RoutineHandle h) const;  // ended normally (waiters resume)
    bool stopped(RoutineHandle h) const;   // stopped (waiters never resume)
    bool running(RoutineHandle h) const;   // started and not ended
    size_t count() const;                  // routines not yet ended

    // Frame phases.
    void stepRoutinePhase();
    void stepEndOfFrame();
    void sweep();  // frees the frames of ended routines

    // Used by the awaiters.
    World& world() { return world_; }
    void beginWait(RoutineRecord& r, WaitKind kind);
    bool addWaiter(RoutineRecord& waiter, RoutineHandle target);  // false: target already finished
    void onFinished(RoutineRecord& r);

private:
    RoutineRecord* find(uint64_t id) const;
    void resume(RoutineRecord& r);
    void endRecord(RoutineRecord& r, RoutineState how);
    bool ownerGone(RoutineRecord& r) const;

    World& world_;
    uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<RoutineRecord>> records_;  // in start order (ids rise)
    std::unordered_set<uint64_t> stoppedIds_;              // ended by a stop, after their record is swept
    bool needsSweep_ = false;
    int depth_ = 0;  // nesting of resumes; frames are only freed at depth 0
};

}  // namespace engine
