#pragma once
// Routines: C++20 coroutines stepped by the world once a frame.
//
//   Routine walk(Ref<GameObject> who, float x) {   // parameters by value
//       co_await seconds(0.5f);
//       co_await otherRoutine();                  // starts it and waits for it
//   }
//   RoutineHandle h = component.startRoutine(walk(obj, 10));
//   co_await h;                                   // wait for a started routine
//
// The rules are in docs/engine.md.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/object.hpp"

namespace engine {

class Component;
class Scheduler;
struct RoutineRecord;

// An id of a started routine; 0 is "none". Safe to keep after the routine ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;
        // The component whose code runs, when the routine is a member function:
        // if it goes away the routine ends instead of touching freed memory.
        Ref<Object> self;
        bool hasSelf = false;
        std::exception_ptr error;

        promise_type() = default;
        template <class Self, class... Args>
            requires std::is_base_of_v<Component, std::remove_cvref_t<Self>>
        promise_type(Self& s, Args&&...) : self(static_cast<const Object*>(&s)), hasSelf(true) {}

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_;
};

// `co_await routine()` inside a routine: starts it on the same owner and waits for it.
struct RoutineAwaiter {
    Routine routine;
    RoutineHandle started;
    bool await_ready() const noexcept { return !routine.valid(); }
    bool await_suspend(Routine::Handle waiting);
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(Routine&& r) { return RoutineAwaiter{std::move(r), {}}; }

// ---- what a routine can wait on ------------------------------------------

struct WaitSeconds {  // scaled game time
    double duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitRealSeconds {  // unscaled time
    double duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {  // checked from the next frame on, once a frame
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct WaitRoutine {
    RoutineHandle handle;
    bool await_ready() const noexcept { return !handle; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds seconds(double s) { return {s}; }
inline WaitRealSeconds realSeconds(double s) { return {s}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitEndOfFrame endOfFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }
inline WaitRoutine operator co_await(RoutineHandle h) { return {h}; }

}  // namespace engine
