/*
 * Runs an Engine by hand and checks when its delayed calls, repeating calls and coroutines fire,
 * and that seeded random draws repeat and stay in range. Most tests create an object to own the
 * work, register it, then step the engine and look at what the callbacks recorded through captured
 * references or pointers. The expected numbers rest on a fixed step of 0.02 s, so 50 steps make
 * one second. Destroying the owner or suspending the engine must stop the work, and both are
 * checked by stepping on afterwards.
 */
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

using namespace bb;

namespace {
// Rounds to the nearest whole step, because a quotient such as 1.98 / 0.02 may land just under 99
// and plain truncation would then lose a step.
void StepSeconds(Engine& e, double seconds) {
    const int steps = static_cast<int>(seconds / Engine::kFixedStep + 0.5);
    for (int i = 0; i < steps; ++i)
        e.StepHeadless();
}
} // namespace

TEST(Scheduling, DelayedCallRunsOnGameTimeAlsoOnHiddenObjects) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    o->SetActive(false);
    // A negative time marks "not run yet", since game time starts at zero.
    double ranAt = -1;
    engine.scheduler().After(o, 2.0, [&] { ranAt = engine.Time(); });
    // 99 steps reach 1.98 s, one short of the delay; the single step after the check reaches 2.0 s
    // and must fire the call.
    StepSeconds(engine, 1.98);
    EXPECT_LT(ranAt, 0);
    engine.StepHeadless();
    EXPECT_NEAR(ranAt, 2.0, 1e-6);
}

TEST(Scheduling, DelayedCallIsDroppedWithItsOwner) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    bool ran = false;
    engine.scheduler().After(o, 0.1, [&] { ran = true; });
    engine.Destroy(o);
    // Steps well past the 0.1 s delay, so a call that outlived its owner would have had time to
    // run.
    StepSeconds(engine, 0.5);
    EXPECT_FALSE(ran);
}

TEST(Scheduling, RepeatingCallFirstAfterAThenEveryBUntilCancelled) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    std::vector<double> times;
    const auto id = engine.scheduler().Repeat(o, 1.0, 0.5, [&] { times.push_back(engine.Time()); });
    StepSeconds(engine, 2.0);
    // Calls at 1.0, 1.5 and 2.0 s make three; the one at 2.0 s falls on the last step and must be
    // included.
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0], 1.0, 1e-6);
    EXPECT_NEAR(times[1], 1.5, 1e-6);
    EXPECT_NEAR(times[2], 2.0, 1e-6);
    engine.scheduler().Cancel(id);
    // Without the cancel these two seconds would add four more calls.
    StepSeconds(engine, 2.0);
    EXPECT_EQ(times.size(), 3u);
}

TEST(Scheduling, GameTimeKeepsRunningInWindowedFrames) {
    Engine engine;
    int steps = 0;
    // A frame of 1/60 s is shorter than a step of 0.02 s, so some frames run no step and their
    // time has to carry over to later ones. Dropping the remainder would leave the total below 50.
    for (int i = 0; i < 60; ++i)
        steps += engine.Advance(1.0 / 60.0);
    EXPECT_EQ(steps, 50);
    EXPECT_NEAR(engine.Time(), 1.0, 1e-6);
    // A long stall runs a bounded number of steps instead of catching up forever.
    EXPECT_EQ(engine.Advance(10.0, 8), 8);
}

namespace {
// Records a counter after each wait, so the length of the vector tells how far the routine got.
// The last entry counts frames, the others fixed steps. The engine and the vector are held by
// reference and pointer across the waits, so both must outlive the routine.
Routine TwoSteps(Engine& engine, std::vector<uint64_t>* seen) {
    seen->push_back(engine.FixedStepCount());
    co_await NextFixedStep{};
    seen->push_back(engine.FixedStepCount());
    co_await NextFixedStep{};
    seen->push_back(engine.FixedStepCount());
    co_await WaitSeconds{0.1};
    seen->push_back(engine.FixedStepCount());
    co_await EndOfFrame{};
    seen->push_back(engine.FrameCount());
}
} // namespace

TEST(Scheduling, RoutinesWaitForFixedStepsTimeAndFrames) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    std::vector<uint64_t> seen;
    engine.StartRoutine(o, TwoSteps(engine, &seen));
    ASSERT_EQ(seen.size(), 1u) << "a routine runs at once up to its first wait";
    EXPECT_EQ(seen[0], 0u);
    engine.FixedStep();
    engine.FixedStep();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], 1u);
    EXPECT_EQ(seen[2], 2u);
    // Ten more steps: the 0.1 s wait takes five of them, from step 2 to step 7, and the rest let
    // the end-of-frame wait finish the routine.
    StepSeconds(engine, 0.2);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[3], 7u); // 0.1 s after step 2, at the frame of step 7
    EXPECT_EQ(engine.RunningRoutines(), 0u);
}

TEST(Scheduling, RoutineStopsWithItsOwner) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    std::vector<uint64_t> seen;
    engine.StartRoutine(o, TwoSteps(engine, &seen));
    engine.Destroy(o);
    engine.FixedStep();
    // The one entry is from the run up to the first wait, made inside StartRoutine; the step after
    // Destroy must not resume the routine.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(engine.RunningRoutines(), 0u);
}

namespace {
struct CountingSteps : Component {
    int fixed = 0, frames = 0;
    void OnFixedStep() override { ++fixed; }
    void OnFrame() override { ++frames; }
};
struct SuspendedWork : System {
    double seconds = 0;
    void SuspendedFrame(double dt) override { seconds += dt; }
};
// The flag is a reference kept in the coroutine's frame, so the caller's variable must live until
// the routine ends.
Routine Wait(double s, bool& done) {
    co_await WaitSeconds{s};
    done = true;
}
} // namespace

TEST(Scheduling, ASuspendedEngineStandsStillAndGoesOnWhereItWas) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    auto& counting = o->AddComponent<CountingSteps>();
    auto& work = engine.AddSystem<SuspendedWork>();
    bool called = false, routineDone = false;
    engine.scheduler().After(o, 0.5, [&] { called = true; });
    engine.StartRoutine(o, Wait(0.5, routineDone));
    // Uses up 0.3 s of both 0.5 s waits before the engine is suspended, so the test can tell a
    // paused wait from one that restarts or runs on.
    StepSeconds(engine, 0.3);
    const double time = engine.Time();
    const int fixed = counting.fixed, frames = counting.frames;
    engine.SetSuspended(true);
    StepSeconds(engine, 2.0);
    EXPECT_DOUBLE_EQ(engine.Time(), time) << "game time stands";
    EXPECT_NEAR(engine.HostTime(), time + 2.0, 1e-9) << "the host's time runs on";
    EXPECT_EQ(counting.fixed, fixed);
    EXPECT_EQ(counting.frames, frames);
    EXPECT_FALSE(called);
    EXPECT_FALSE(routineDone);
    EXPECT_NEAR(work.seconds, 2.0, 1e-9) << "systems still get their suspended frames";
    engine.SetSuspended(false);
    // 0.3 + 0.18 = 0.48 s of game time, one step short of the wait; the 0.04 s that follows takes
    // it to 0.52 s.
    StepSeconds(engine, 0.18);
    EXPECT_FALSE(called) << "0.2 s of the wait were left";
    StepSeconds(engine, 0.04);
    EXPECT_TRUE(called);
    EXPECT_TRUE(routineDone);
    EXPECT_GT(counting.fixed, fixed);
}

TEST(Random, SameSeedSameDrawsAndRangesHoldTheirEnds) {
    Random a(7), b(7);
    // The two generators draw in turn, so state shared between them would make the sequences
    // differ.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(a.RangeInclusive(0, 1000), b.RangeInclusive(0, 1000));
    Random r(3);
    bool sawLo = false, sawHi = false, sawExclHi = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.RangeInclusive(-1, 1);
        ASSERT_GE(v, -1);
        ASSERT_LE(v, 1);
        sawLo |= v == -1;
        sawHi |= v == 1;
        const int x = r.RangeExclusive(0, 3);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 3);
        // 2 is the largest value the half-open range 0..3 may give, so seeing it shows that only
        // the end itself is left out.
        sawExclHi |= x == 2;
        const float f = r.Range(0.09f, 0.16f);
        ASSERT_GE(f, 0.09f);
        ASSERT_LE(f, 0.16f);
    }
    EXPECT_TRUE(sawLo && sawHi && sawExclHi);
    EXPECT_EQ(r.RangeInclusive(5, 5), 5);
    // An empty half-open range gives its lower bound back.
    EXPECT_EQ(r.RangeExclusive(5, 5), 5);
}
