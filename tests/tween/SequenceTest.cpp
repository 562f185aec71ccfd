/*
 * Drives sequences of tweens, intervals and callbacks through an engine and checks order, timing
 * and what ends them early. A test builds a timeline, steps the engine with Frames and then
 * compares recorded events or transforms at known times. Appended items follow one another, joined
 * ones share the start of the previous item, and inserted ones sit at a given time. The later
 * tests cover killing, scene reloads, released objects, refused items, nesting and delay.
 * Callbacks capture locals by reference, so those locals must outlive the stepping.
 */
#include "engine/tween/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bb;

namespace {
// One step is 0.02 s, so n frames advance the timeline by n / 50 seconds: 10 frames are 0.2 s.
void Frames(Engine& e, int n) {
    for (int i = 0; i < n; ++i)
        e.StepHeadless();
}
} // namespace

TEST(Sequence, RunsTweensAndCallbacksInOrder) {
    Engine engine;
    auto* coin = engine.CreateObject("coin");
    coin->transform().SetLocalPosition({10, 0, 0});
    std::vector<std::string> events;
    std::vector<double> times;
    auto log = [&](const char* what) {
        events.emplace_back(what);
        times.push_back(engine.Time());
    };
    const double t0 = engine.Time();
    Sequence seq = Sequence::Create(engine)
                       .AppendCallback([&] { log("start"); })
                       .Append(Tween::LocalMove(coin, {10, 5, 0}, 0.4f).OnComplete([&] { log("scatter"); }))
                       .AppendCallback([&] { log("between"); })
                       .AppendInterval(0.2f)
                       .Append(Tween::LocalMove(coin, {0, 0, 0}, 1.0f).OnComplete([&] { log("home"); }))
                       .AppendCallback([&] { log("arrive"); })
                       .OnComplete([&] { log("done"); });
    // 0.4 + 0.2 + 1.0; callbacks add no length.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.6f);
    Frames(engine, 10); // 0.2 s: half way through the scatter
    // A linear move would be at exactly 2.5 here, so being above it shows that the default ease
    // runs ahead at half time.
    EXPECT_GT(coin->transform().LocalPosition().y, 2.5f);
    Frames(engine, 15); // 0.5 s: waiting in the interval, where the scatter left it
    EXPECT_EQ(coin->transform().LocalPosition(), glm::vec3(10, 5, 0));
    // Brings the total to 80 frames, exactly the 1.6 s of the timeline, so the final callbacks
    // must fire on the frame that reaches the end.
    Frames(engine, 55);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "scatter", "between", "home", "arrive", "done"}));
    // Guards the indexes below: entry 1 is the scatter and entry 3 the arrival home.
    ASSERT_EQ(times.size(), 6u);
    EXPECT_NEAR(times[1] - t0, 0.4, 1e-6);
    EXPECT_NEAR(times[3] - t0, 1.6, 1e-6);
    EXPECT_EQ(coin->transform().LocalPosition(), glm::vec3(0));
    EXPECT_FALSE(seq.IsActive());
}

TEST(Sequence, JoinRunsWithThePreviousAndInsertAtATime) {
    Engine engine;
    auto* text = engine.CreateObject("text");
    std::vector<std::string> events;
    Sequence::Create(engine)
        .Append(Tween::MoveY(text, 50.0f, 0.4f).SetEase(Ease::Linear))
        .Join(Tween::Scale(text, 1.4f, 0.2f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("scaled"); }))
        .InsertCallback(0.1f, [&] { events.push_back("0.1"); })
        .Insert(0.3f, Tween::LocalMoveY(text, 0.0f, 0.0f)); // a jump at 0.3 s, then the MoveY resumes
    Frames(engine, 5);
    EXPECT_EQ(events, std::vector<std::string>{"0.1"});
    // At 0.1 s the move is a quarter done, 50 * 0.1 / 0.4 = 12.5, and the joined scale is half
    // done, 1 + 0.4 / 2 = 1.2.
    EXPECT_NEAR(text->transform().Position().y, 12.5f, 1e-4f);
    EXPECT_NEAR(text->transform().LocalScale().x, 1.2f, 1e-5f);
    Frames(engine, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"0.1", "scaled"}));
    Frames(engine, 5);
    EXPECT_FLOAT_EQ(text->transform().Position().y, 0.0f); // later on the timeline, written last
    Frames(engine, 1);
    // At 0.32 s the move gives 40. It works from its own start value and elapsed time, so the jump
    // to 0 one frame earlier leaves no offset behind.
    EXPECT_NEAR(text->transform().Position().y, 0.32f * 50.0f / 0.4f, 1e-3f);
    Frames(engine, 4);
    EXPECT_FLOAT_EQ(text->transform().Position().y, 50.0f);
}

TEST(Sequence, OverlongFrameRunsEverythingDueInTimelineOrder) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    std::vector<std::string> events;
    Sequence::Create(engine)
        .Append(Tween::LocalMoveY(o, 1.0f, 0.1f).OnComplete([&] { events.push_back("a"); }))
        .AppendCallback([&] { events.push_back("b"); })
        .Append(Tween::LocalMoveY(o, 2.0f, 0.1f).OnComplete([&] { events.push_back("c"); }))
        .OnComplete([&] { events.push_back("end"); });
    // The frame is five times as long as the 0.2 s timeline. Each item must still finish before
    // the next begins, and the second move must end at its own target.
    engine.Frame(1.0); // one long frame and no fixed steps
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "c", "end"}));
    EXPECT_FLOAT_EQ(o->transform().LocalPosition().y, 2.0f);
}

TEST(Sequence, KillBeforeTheEndCallsNothingMore) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    std::vector<std::string> events;
    Sequence seq = Sequence::Create(engine)
                       .Append(Tween::LocalMoveY(o, 1.0f, 0.2f).OnComplete([&] { events.push_back("first"); }))
                       .AppendCallback([&] { events.push_back("mid"); })
                       .Append(Tween::LocalMoveY(o, 2.0f, 0.2f).OnComplete([&] { events.push_back("second"); }))
                       .OnComplete([&] { events.push_back("done"); });
    // 0.3 s: the first move and the callback are done, and the second move is half way.
    Frames(engine, 15);
    seq.Kill();
    const float y = o->transform().LocalPosition().y;
    // Runs well past the 0.4 s end. The object must stay where the kill left it, neither snapped
    // to the target nor sent back.
    Frames(engine, 30);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "mid"}));
    EXPECT_FLOAT_EQ(o->transform().LocalPosition().y, y);
}

TEST(Sequence, CallbackKillingItsOwnSequenceStopsIt) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    int after = 0;
    // Created apart from its items so that the callback has a handle to kill.
    Sequence seq = Sequence::Create(engine);
    seq.AppendCallback([&] { seq.Kill(); })
        .Append(Tween::LocalMoveY(o, 1.0f, 0.1f))
        .AppendCallback([&] { ++after; })
        .OnComplete([&] { ++after; });
    Frames(engine, 10);
    EXPECT_EQ(after, 0);
    // Exactly 0: the move queued behind the callback must not start, not even in the frame where
    // the kill happens.
    EXPECT_EQ(o->transform().LocalPosition().y, 0.0f);
}

TEST(Sequence, ArrivalThatDestroysTheCoinAndReloadsTheScene) {
    Engine engine;
    int arrivals = 0, builds = 0;
    engine.scenes().Register("Game", [&](Engine& e) {
        ++builds;
        for (int i = 0; i < 3; ++i) {
            auto* coin = e.CreateObject("coin");
            // The coins arrive after 0.3, 0.4 and 0.5 s, that is at frames 15, 20 and 25 of their
            // scene.
            Sequence::Create(e)
                .Append(Tween::LocalMove(coin, {0, 1.0f + i, 0}, 0.1f * (i + 1)))
                .Append(Tween::LocalMove(coin, {0, 0, 0}, 0.2f))
                .AppendCallback([&e, coin, &arrivals] {
                    // The callback destroys the object its own sequence moved and reloads the
                    // scene while tweens are being updated, so the update must cope with sequences
                    // vanishing under it.
                    ++arrivals;
                    e.Destroy(coin);
                    e.scenes().ReloadActive(); // the first arrival ends the others with the scene
                });
        }
    });
    engine.scenes().LoadScene("Game");
    Frames(engine, 15);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(arrivals, 1);
    Frames(engine, 15); // past where the first scene's other coins would have arrived
    // The second scene began at frame 15, so its first coin arrives at frame 30 and causes the
    // third build. Surviving coins of the first scene would have added arrivals at frames 20 and
    // 25.
    EXPECT_EQ(builds, 3);
    EXPECT_EQ(arrivals, 2);
}

TEST(Sequence, LinkedObjectReleasedEndsTheWholeSequence) {
    Engine engine;
    engine.templates().Register("Coin", [](Engine& e) { return e.CreateObject("Coin"); });
    auto* coin = engine.pool().Spawn("Coin", glm::vec3(0), glm::quat(1, 0, 0, 0));
    auto* counter = engine.CreateObject("counter");
    int calls = 0;
    Sequence::Create(engine)
        .Append(Tween::LocalMove(coin, {0, 1, 0}, 0.2f))
        .Append(Tween::Scale(counter, 2.0f, 0.2f))
        .AppendCallback([&] { ++calls; })
        .OnComplete([&] { ++calls; });
    Frames(engine, 5);
    // Released at 0.1 s, half way through its move. The coin going back to the pool must end the
    // items for `counter` too, although that object is still alive.
    engine.pool().Release(coin);
    Frames(engine, 30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(counter->transform().LocalScale(), glm::vec3(1)); // the second move never started
}

TEST(Sequence, RefusesLateOrForeignItems) {
    Engine engine;
    std::vector<std::string> lines;
    // Each refusal is expected to log one line, so the growing line count tells which calls were
    // refused.
    engine.log().SetSink([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
    auto* o = engine.CreateObject("o");

    Tween running = Tween::LocalMoveY(o, 1.0f, 1.0f);
    Frames(engine, 1);
    Sequence a = Sequence::Create(engine);
    a.Append(running); // already running on its own
    EXPECT_EQ(lines.size(), 1u);
    // The refused tween adds no length, so `a` is still empty.
    EXPECT_FLOAT_EQ(a.Duration(), 0.0f);

    Tween fresh = Tween::Scale(o, 2.0f, 0.5f);
    Sequence b = Sequence::Create(engine).Append(fresh);
    a.Append(fresh); // belongs to b
    a.Append(a);     // itself
    EXPECT_EQ(lines.size(), 3u);

    // This frame starts `b`, which closes it to new items, and ends `a`, which has nothing to
    // play.
    Frames(engine, 1);
    b.AppendCallback([] {}); // b has started
    EXPECT_EQ(lines.size(), 4u);
    a.Append(Tween::Scale(o, 3.0f, 0.5f)); // a was empty and has ended: a quiet no-op
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_FALSE(a.IsActive());

    Engine second;
    Tween elsewhere = Tween::LocalMoveY(second.CreateObject("x"), 1.0f, 1.0f);
    Sequence::Create(engine).Append(elsewhere);
    EXPECT_EQ(lines.size(), 5u);
    // Being refused does not stop a tween; it goes on running by itself in its own engine.
    EXPECT_TRUE(elsewhere.IsActive());
}

TEST(Sequence, NestedSequenceAndCompleteRunEveryPendingItem) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    std::vector<std::string> events;
    Sequence inner = Sequence::Create(engine).Append(Tween::LocalMoveY(o, 1.0f, 0.2f)).AppendCallback([&] {
        events.push_back("inner");
    });
    Sequence outer = Sequence::Create(engine)
                         .AppendInterval(0.1f)
                         .Append(inner)
                         .AppendCallback([&] { events.push_back("outer"); })
                         .OnComplete([&] { events.push_back("done"); });
    // 0.1 s of interval plus the inner sequence's 0.2 s.
    EXPECT_FLOAT_EQ(outer.Duration(), 0.3f);
    Frames(engine, 10);
    // At 0.2 s the outer timeline is 0.1 s into the inner one, half of its move. The target is 1,
    // so the height equals the eased value itself.
    EXPECT_NEAR(o->transform().LocalPosition().y, EaseValue(Ease::Default, 0.5f), 1e-5f);
    inner.Complete(); // nested: controlled by its parent
    EXPECT_TRUE(events.empty());
    // Completing jumps to the end but still runs the pending callbacks in timeline order, the
    // nested one first.
    outer.Complete();
    EXPECT_EQ(events, (std::vector<std::string>{"inner", "outer", "done"}));
    EXPECT_FLOAT_EQ(o->transform().LocalPosition().y, 1.0f);
    // The nested sequence must not stay behind as an active tween of its own.
    EXPECT_EQ(engine.GetSystem<TweenSystem>()->ActiveCount(), 0);
}

TEST(Sequence, DelayShiftsTheWholeTimeline) {
    Engine engine;
    std::vector<double> times;
    // The delay is set after the callback was appended and still moves it from 0 to 0.5 s. Frame
    // 24 is at 0.48 s, so frame 25 is the first to reach it.
    Sequence::Create(engine).AppendCallback([&] { times.push_back(engine.Time()); }).SetDelay(0.5f);
    Frames(engine, 24);
    EXPECT_TRUE(times.empty());
    Frames(engine, 1);
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0], 0.5, 1e-6);
}
