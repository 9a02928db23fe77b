// The routine rules, frame by frame with the fixed-step driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/world.hpp"

using namespace engine;

namespace {

constexpr double kDt = 0.1;  // a round step keeps the frame arithmetic readable

// Adds nothing of its own: routines are started through a component, so the tests need one that
// has no behaviour to get in the way.
struct Probe : Component {};

struct Journal {
    World* world = nullptr;
    std::vector<std::string> lines;
    // Every line carries the frame count at the moment of the note, so a single comparison of
    // `lines` checks both order and timing. `world` must be set before the first note.
    void note(const std::string& what) { lines.push_back(what + "@" + std::to_string(world->time().frameCount)); }
};

// `name` is taken by value because a coroutine keeps its parameters in its own frame; a reference
// to the temporary made from "a" would dangle after the first wait. With frames = 2 it notes
// begin, 1 and 2, and ends in the same frame as its last note.
Routine noteThenWaitFrames(Journal* j, std::string name, int frames) {
    j->note(name + ":begin");
    for (int i = 0; i < frames; ++i) {
        co_await nextFrame();
        j->note(name + ":" + std::to_string(i + 1));
    }
}

Routine noWait(Journal* j) {
    j->note("nowait");
    // With no wait in the body, this statement is what makes the function a coroutine at all.
    co_return;
}

Routine waitSeconds(Journal* j, double s) {
    co_await seconds(s);
    j->note("seconds");
}

Routine waitRealSeconds(Journal* j, double s) {
    co_await realSeconds(s);
    j->note("real");
}

Routine waitOn(Journal* j, RoutineHandle h, std::string name) {
    co_await h;
    j->note(name + ":resumed");
}

Routine waitEnd(Journal* j) {
    co_await endOfFrame();
    j->note("end");
}

Routine waitFlag(Journal* j, bool* flag) {
    // The lambda holds the pointer, not the value, so a change made between frames is seen at the
    // next check. The bool must outlive the routine.
    co_await waitUntil([flag] { return *flag; });
    j->note("flag");
}

Routine nested(Journal* j) {
    j->note("outer:begin");
    // Waits on a routine object directly, without a handle from startRoutine. The inner one begins
    // inside this expression, so its first note lands in the same frame as "outer:begin".
    co_await noteThenWaitFrames(j, "inner", 2);
    j->note("outer:after");
}

Routine starter(Journal* j, Component* on) {
    // Started in the routine phase: the new one runs its first part now and resumes next frame.
    co_await nextFrame();
    on->startRoutine(noteThenWaitFrames(j, "late", 1));
}

Routine thrower(Journal* j) {
    j->note("thrower");
    // The wait comes first so that the exception leaves the body during a frame, not inside the
    // startRoutine call.
    co_await nextFrame();
    throw std::runtime_error("boom");
}

// Each test gets its own world, so frame counts begin at 0 and a note made before any frame ends
// in "@0". `obj` and `probe` are plain pointers to things made through the world.
struct Fixture : ::testing::Test {
    World world;
    Journal j;
    GameObject* obj = nullptr;
    Probe* probe = nullptr;
    void SetUp() override {
        j.world = &world;
        obj = world.createObject("actor");
        probe = obj->addComponent<Probe>();
    }
    void frames(int n) { world.runFrames(n, kDt); }
};

using Lines = std::vector<std::string>;

TEST_F(Fixture, StartRunsBodyInsideTheCallUpToTheFirstWait) {
    world.frame(kDt);  // frame 1
    probe->startRoutine(noteThenWaitFrames(&j, "a", 2));
    probe->startRoutine(noWait(&j));
    EXPECT_EQ(j.lines, (Lines{"a:begin@1", "nowait@1"}));
    frames(3);
    EXPECT_EQ(j.lines, (Lines{"a:begin@1", "nowait@1", "a:1@2", "a:2@3"}));
}

TEST_F(Fixture, ResumeOncePerFrameInStartOrderAndLateStartsWaitANewFrame) {
    probe->startRoutine(noteThenWaitFrames(&j, "a", 2));
    probe->startRoutine(noteThenWaitFrames(&j, "b", 2));
    probe->startRoutine(starter(&j, probe));
    // In frame 1 the order is a, b, then starter, which starts "late". Its begin is noted at once,
    // but its first resume comes in frame 2, behind a and b.
    frames(3);
    EXPECT_EQ(j.lines, (Lines{"a:begin@0", "b:begin@0", "a:1@1", "b:1@1", "late:begin@1", "a:2@2", "b:2@2", "late:1@2"}));
}

TEST_F(Fixture, SecondsWaitResumesOnFirstFrameWithEnoughGameTime) {
    world.time().timeScale = 0.5;
    probe->startRoutine(waitSeconds(&j, 0.3));  // 0.05 game seconds a frame: needs 6 frames
    // Real time ignores timeScale: 0.3 seconds at 0.1 a frame takes 3 frames, so this one finishes
    // first although it was started second.
    probe->startRoutine(waitRealSeconds(&j, 0.3));
    frames(7);
    EXPECT_EQ(j.lines, (Lines{"real@3", "seconds@6"}));
}

TEST_F(Fixture, ZeroSecondsStillWaitsForTheNextFrame) {
    probe->startRoutine(waitSeconds(&j, 0));
    EXPECT_TRUE(j.lines.empty());
    frames(1);
    EXPECT_EQ(j.lines, (Lines{"seconds@1"}));
}

TEST_F(Fixture, EndOfFrameConditionAndNestedRoutine) {
    bool flag = false;
    probe->startRoutine(waitEnd(&j));
    probe->startRoutine(waitFlag(&j, &flag));
    probe->startRoutine(nested(&j));
    frames(1);
    // Set between frames 1 and 2, so the condition fails in frame 1 and first holds in frame 2.
    flag = true;
    frames(2);
    // "end@1" follows "inner:1@1" although waitEnd was started first, because end-of-frame waits
    // resume after the ordinary ones. "outer:after" shares frame 2 with the last inner note: the
    // outer routine loses no frame when the inner one ends.
    EXPECT_EQ(j.lines, (Lines{"outer:begin@0", "inner:begin@0", "inner:1@1", "end@1", "flag@2", "inner:2@2",
                              "outer:after@2"}));
}

TEST_F(Fixture, WaitingOnAFinishedRoutineGoesOnAtOnce) {
    // noWait runs to its end inside startRoutine, so the handle already names a finished routine
    // and the waiter below passes its co_await without suspending.
    RoutineHandle done = probe->startRoutine(noWait(&j));
    probe->startRoutine(waitOn(&j, done, "w"));
    EXPECT_EQ(j.lines, (Lines{"nowait@0", "w:resumed@0"}));
}

TEST_F(Fixture, WaiterResumesInTheFrameTheOtherFinishes) {
    RoutineHandle a = probe->startRoutine(noteThenWaitFrames(&j, "a", 2));
    probe->startRoutine(waitOn(&j, a, "w"));
    frames(3);
    EXPECT_EQ(j.lines, (Lines{"a:begin@0", "a:1@1", "a:2@2", "w:resumed@2"}));
}

TEST_F(Fixture, StopEndsOnlyThatRoutineAndItsWaitersNeverResume) {
    RoutineHandle a = probe->startRoutine(noteThenWaitFrames(&j, "a", 3));
    RoutineHandle w = probe->startRoutine(waitOn(&j, a, "w"));
    RoutineHandle b = probe->startRoutine(noteThenWaitFrames(&j, "b", 2));
    frames(1);
    probe->stopRoutine(a);
    probe->stopRoutine(a);  // twice is harmless
    frames(5);
    EXPECT_EQ(j.lines, (Lines{"a:begin@0", "b:begin@0", "a:1@1", "b:1@1", "b:2@2"}));
    // Stopped and finished are separate states. Only finishing releases waiters, so w still counts
    // as running although its target can no longer finish.
    EXPECT_TRUE(world.scheduler().stopped(a));
    EXPECT_TRUE(world.scheduler().running(w));
    EXPECT_TRUE(world.scheduler().finished(b));
    // A new waiter on the stopped routine never resumes either.
    probe->startRoutine(waitOn(&j, a, "late"));
    frames(2);
    // Still the five lines from before: "late" added none.
    EXPECT_EQ(j.lines.size(), 5u);
}

TEST_F(Fixture, StoppingTheOuterLeavesTheInnerRunning) {
    RoutineHandle outer = probe->startRoutine(nested(&j));
    // The inner routine had already begun when the outer one was stopped, and it has a life of its
    // own: it runs on to frame 2, and only "outer:after" is absent.
    probe->stopRoutine(outer);
    frames(3);
    EXPECT_EQ(j.lines, (Lines{"outer:begin@0", "inner:begin@0", "inner:1@1", "inner:2@2"}));
}

TEST_F(Fixture, OwnerEndsItsRoutinesWhenStoppedDeactivatedOrDestroyed) {
    GameObject* other = world.createObject("other");
    Probe* otherProbe = other->addComponent<Probe>();
    GameObject* third = world.createObject("third");
    Probe* thirdProbe = third->addComponent<Probe>();

    // Code of one component, owned by another.
    RoutineHandle a = otherProbe->startRoutine(noteThenWaitFrames(&j, "a", 5));
    RoutineHandle b = probe->startRoutine(noteThenWaitFrames(&j, "b", 5));
    RoutineHandle c = thirdProbe->startRoutine(noteThenWaitFrames(&j, "c", 5));
    frames(1);
    // One ending of each kind: a by deactivating its owner's object, b by stopAllRoutines, c by
    // destroying its owner's object. Each had four more notes to make, so a survivor would show up
    // in the next two frames.
    other->setActive(false);
    world.destroy(third);
    probe->stopAllRoutines();
    frames(2);
    EXPECT_EQ(j.lines, (Lines{"a:begin@0", "b:begin@0", "c:begin@0", "a:1@1", "b:1@1", "c:1@1"}));
    for (RoutineHandle h : {a, b, c}) EXPECT_TRUE(world.scheduler().stopped(h));
    // Reactivation does not bring them back; handles stay safe.
    other->setActive(true);
    frames(1);
    EXPECT_EQ(j.lines.size(), 6u);
    // Stopping through the handle of a routine that has already ended must do nothing.
    otherProbe->stopRoutine(a);
}

TEST_F(Fixture, StartingOnAnInactiveObjectStartsNothing) {
    obj->setActive(false);
    LogCapture log;
    RoutineHandle h = probe->startRoutine(noteThenWaitFrames(&j, "a", 1));
    EXPECT_FALSE(h);
    // Not even the part before the first wait ran; otherwise "a:begin@0" would be here.
    EXPECT_TRUE(j.lines.empty());
    EXPECT_TRUE(log.contains("inactive"));
}

TEST_F(Fixture, AnExceptionEndsTheRoutineAndIsLoggedWithThePath) {
    LogCapture log;
    RoutineHandle h = probe->startRoutine(thrower(&j));
    RoutineHandle w = probe->startRoutine(waitOn(&j, h, "w"));
    probe->startRoutine(noteThenWaitFrames(&j, "b", 2));
    frames(3);
    EXPECT_TRUE(log.contains("boom"));
    // The object's name, so the log tells whose routine failed.
    EXPECT_TRUE(log.contains("actor"));
    EXPECT_FALSE(world.scheduler().running(h));
    // Differs from a stop, which leaves the waiter running: after an exception the waiter no
    // longer counts as running. The unrelated b still gets its note in frame 2.
    EXPECT_FALSE(world.scheduler().running(w));
    EXPECT_EQ(j.lines.back(), "b:2@2");
}

// A member coroutine whose component is destroyed while another owns the routine.
struct Walker : Component {
    int steps = 0;
    // The coroutine frame keeps `this`, and every resume writes `steps` through it. Resuming after
    // the component is freed would therefore write to dead memory.
    Routine walk() {
        for (;;) {
            ++steps;
            co_await nextFrame();
        }
    }
};

TEST_F(Fixture, RoutineEndsWhenTheComponentWhoseCodeRunsIsGone) {
    GameObject* w = world.createObject("walker");
    Walker* walker = w->addComponent<Walker>();
    RoutineHandle h = probe->startRoutine(walker->walk());  // owned by probe, code of walker
    frames(2);
    // One step inside startRoutine and one in each of the two frames.
    EXPECT_EQ(walker->steps, 3);
    world.destroy(w);
    frames(3);  // must not touch the freed walker (the sanitizer run checks)
    EXPECT_TRUE(world.scheduler().stopped(h));
}

TEST_F(Fixture, AHandleOfNothingIsDoneAtOnce) {
    // A default handle counts as done, so the waiter goes straight on; it must not wait for a
    // routine that never existed.
    probe->startRoutine(waitOn(&j, RoutineHandle{}, "none"));
    EXPECT_EQ(j.lines, (Lines{"none:resumed@0"}));
}

}  // namespace
