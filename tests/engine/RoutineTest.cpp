/*
 * Tests coroutine routines that a component starts and the scene's ticks resume. Runner's routines
 * push a line to steps around each wait, so a test ticks a known number of frames and compares the
 * lines to see how far a routine has come. Starting one runs it up to its first wait before
 * StartRoutine returns; after that it moves on inside Scene::Tick. The cases cover game and real
 * time, nested awaits, stopping, deactivated owners and reuse of coroutine frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

struct Runner : Component {
    std::vector<std::string> steps;

    Routine Timed() {
        steps.push_back("begin");
        co_await WaitSeconds(0.5);
        steps.push_back("after 0.5");
        co_await NextFrame();
        steps.push_back("next frame");
        co_await EndOfFrame();
        steps.push_back("end of frame");
    }
    Routine Child() {
        steps.push_back("child begin");
        co_await WaitSeconds(0.1);
        steps.push_back("child end");
    }
    Routine Parent() {
        steps.push_back("parent begin");
        co_await Child();
        steps.push_back("parent end");
    }
    int instant = 0;
    Routine Instant() {
        ++instant;
        co_return;
    }
    // Awaits a routine that never waits, many times over, then one two levels down that does.
    Routine ManyInstantThenNested() {
        // All these awaits finish inside the StartRoutine call, since Instant has no wait; the
        // count is high enough that a stack growing with each await would show.
        for (int i = 0; i < 100000; ++i)
            co_await Instant();
        steps.push_back("instant done");
        co_await Parent();
        steps.push_back("nested done");
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame();
            steps.push_back("tick");
        }
    }
    Routine Real() {
        co_await WaitRealSeconds(0.2);
        steps.push_back("real");
    }
    // Takes a pointer because the handle exists only once StartRoutine has returned, while the
    // body already runs up to its first wait during that call. The NextFrame before the read gives
    // the caller time to store the handle, which must outlive the routine.
    Routine StopsItself(RoutineHandle* self) {
        co_await NextFrame();
        StopRoutine(*self);
        steps.push_back("still runs to the next wait");
        co_await NextFrame();
        steps.push_back("never");
    }
};

constexpr float FRAME = 0.1f;

}  // namespace

TEST(Routines, RunSynchronouslyToTheFirstWaitThenFollowTheClock) {
    Scene scene;
    Runner& r = scene.CreateObject("r").AddComponent<Runner>();
    scene.Start();
    RoutineHandle h = r.StartRoutine(r.Timed());
    EXPECT_EQ(r.steps, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(r.IsRoutineRunning(h));
    // Four frames of 0.1 s make 0.4 s, short of the 0.5 s wait; the fifth, below, reaches it.
    for (int i = 0; i < 4; ++i)
        scene.Tick(FRAME);
    EXPECT_EQ(r.steps.size(), 1u) << "0.4 s of game time is not yet 0.5";
    scene.Tick(FRAME);
    EXPECT_EQ(r.steps.back(), "after 0.5");
    // NextFrame and EndOfFrame are both met within this one tick, so the last line is already that
    // of the end of the frame.
    scene.Tick(FRAME);
    EXPECT_EQ(r.steps.back(), "end of frame") << "next frame, then the end of that same frame";
    EXPECT_FALSE(r.IsRoutineRunning(h));
}

TEST(Routines, AwaitedRoutineResumesItsCaller) {
    Scene scene;
    Runner& r = scene.CreateObject("r").AddComponent<Runner>();
    scene.Start();
    r.StartRoutine(r.Parent());
    EXPECT_EQ(r.steps, (std::vector<std::string>{"parent begin", "child begin"}));
    // Two frames give 0.2 s against the child's wait of 0.1 s, so the result does not hang on
    // rounding at exactly one frame.
    scene.Tick(FRAME);
    scene.Tick(FRAME);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end"}));
}

// A routine that finishes without waiting hands back at once, however many times it is awaited (the stack
// does not grow with them); one finishing later, from the scheduler, resumes its callers level by level.
TEST(Routines, AwaitedRoutinesThatNeverWaitHandBackAtOnceAndNestedOnesResumeEachLevel) {
    Scene scene;
    Runner& r = scene.CreateObject("r").AddComponent<Runner>();
    scene.Start();
    RoutineHandle h = r.StartRoutine(r.ManyInstantThenNested());
    EXPECT_EQ(r.instant, 100000);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"instant done", "parent begin", "child begin"}));
    scene.Tick(FRAME);
    scene.Tick(FRAME);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"instant done", "parent begin", "child begin", "child end",
                                                 "parent end", "nested done"}));
    EXPECT_FALSE(r.IsRoutineRunning(h));
}

TEST(Routines, EndWhenTheOwnerIsDeactivatedAndCannotStartWhileInactive) {
    Scene scene;
    GameObject& parent = scene.CreateObject("parent");
    Runner& r = scene.CreateObject("child", &parent).AddComponent<Runner>();
    scene.Start();
    RoutineHandle h = r.StartRoutine(r.Forever());
    scene.Tick(FRAME);
    EXPECT_EQ(r.steps.size(), 1u);
    // Deactivating the parent is enough: the child that owns the routine becomes inactive with it,
    // and the routine ends at once, without a tick.
    parent.SetActive(false);
    EXPECT_FALSE(r.IsRoutineRunning(h));
    parent.SetActive(true);
    scene.Tick(FRAME);
    EXPECT_EQ(r.steps.size(), 1u) << "reactivation does not bring a stopped routine back";
    EXPECT_EQ(scene.routines().ActiveCount(), 0u);

    parent.SetActive(false);
    // Captured from here on, so the one error counted belongs to the refused start, which also
    // gives back a handle that tests false.
    testsupport::LogCapture capture;
    EXPECT_FALSE(r.StartRoutine(r.Forever()));
    EXPECT_EQ(capture.Count(LogLevel::Error, "inactive"), 1);
}

TEST(Routines, StopByHandleIncludingFromInside) {
    Scene scene;
    Runner& r = scene.CreateObject("r").AddComponent<Runner>();
    scene.Start();
    RoutineHandle forever = r.StartRoutine(r.Forever());
    RoutineHandle self;
    // The handle is stored in the very variable whose address the routine holds, before the first
    // tick makes the routine read it.
    self = r.StartRoutine(r.StopsItself(&self));
    scene.Tick(FRAME);
    // Forever has logged one tick by now. Stopped from outside, it adds nothing in the two frames
    // that follow, just as the routine that stopped itself does not get past its next wait.
    r.StopRoutine(forever);
    scene.Tick(FRAME);
    scene.Tick(FRAME);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"tick", "still runs to the next wait"}));
    EXPECT_EQ(scene.routines().ActiveCount(), 0u);
}

TEST(Routines, RealTimeWaitIgnoresTimeScale) {
    Scene scene;
    Runner& r = scene.CreateObject("r").AddComponent<Runner>();
    scene.Start();
    // With a scale of 0 game time stands still, so a wait that followed it would not end; two
    // frames of 0.1 s still add up to 0.2 s of real time.
    scene.clock().timeScale = 0.0f;
    r.StartRoutine(r.Real());
    scene.Tick(FRAME);
    EXPECT_TRUE(r.steps.empty());
    scene.Tick(FRAME);
    EXPECT_EQ(r.steps, (std::vector<std::string>{"real"})) << "0.2 s of real time passed, no game time";
}

TEST(Routines, WarmFramesComeFromThePool) {
    Scene scene;
    Runner& r = scene.CreateObject("r").AddComponent<Runner>();
    scene.Start();
    // Four frames give 0.4 s, past the 0.2 s wait, so each routine has finished before the next
    // one starts and its coroutine frame can be used again.
    for (int i = 0; i < 3; ++i) {
        r.StartRoutine(r.Real());
        for (int f = 0; f < 4; ++f)
            scene.Tick(FRAME);
    }
    const std::size_t before = GetRoutineFramePoolStats().heapAllocations;
    for (int i = 0; i < 10; ++i) {
        r.StartRoutine(r.Real());
        for (int f = 0; f < 4; ++f)
            scene.Tick(FRAME);
    }
    EXPECT_EQ(GetRoutineFramePoolStats().heapAllocations, before);
}
