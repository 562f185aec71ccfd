/*
 * Runs tweens on a headless engine and checks the values they write, when their callbacks run, and
 * what ends them early. The engine tests follow one path: build an Engine, make an object, start
 * tweens through the static factories, advance whole frames, then compare transforms and counters.
 * One frame is 0.02 s, so durations turn into exact frame counts (0.1 s is 5 frames, 0.6 s is 30),
 * and many checks sit on the very frame where a tween ends. Callbacks capture test locals by
 * reference, so a tween must end or be dropped before those locals are used for something else.
 */
#include "engine/tween/Tween.h"
#include "engine/core/Engine.h"
#include "engine/tween/Fadable.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bb;

namespace {

// Advances by frames, not seconds: n frames are n * 0.02 s of tween time, so 15 frames are 0.3 s.
void TweenFrames(Engine& e, int n) {
    for (int i = 0; i < n; ++i)
        e.StepHeadless();
}

// The default tolerance suits values written directly in local space. Checks that go through a
// parent's rotation or through Euler angles pass a looser one.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct EaseCase {
    Ease ease;
    float mid; // value at t = 0.5
};

} // namespace

TEST(Ease, EndpointsAndMidpoints) {
    // OutBack is the one entry whose midpoint lies above 1. It pins down that the clamp acts on
    // the input time: clamping the result to 0..1 would turn 1.0877 into 1 and fail here.
    const std::vector<EaseCase> cases = {
        {Ease::Linear, 0.5f},         {Ease::InSine, 1.0f - 0.70710678f},
        {Ease::OutSine, 0.70710678f}, {Ease::InOutSine, 0.5f},
        {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},      {Ease::InCubic, 0.125f},
        {Ease::OutCubic, 0.875f},     {Ease::InOutCubic, 0.5f},
        {Ease::OutBack, 1.0876975f},
    };
    for (const auto& c : cases) {
        // The trace prints the enumerator's number, which tells the failing row of the table from
        // the others.
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EaseValue(c.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(c.ease, 1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.mid, 1e-5f);
        // Out of range input is clamped rather than extrapolated.
        EXPECT_NEAR(EaseValue(c.ease, -1.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(c.ease, 2.0f), 1.0f, 1e-6f);
    }
    // In-out sine is symmetric about the middle; a quarter in it has covered 1 - cos(pi/4), halved.
    EXPECT_NEAR(EaseValue(Ease::InOutSine, 0.25f), 0.5f * (1.0f - 0.70710678f), 1e-5f);
    // With numbers: 0.1464 at a quarter and 0.8536 at three quarters add up to 1.
    EXPECT_NEAR(EaseValue(Ease::InOutSine, 0.25f) + EaseValue(Ease::InOutSine, 0.75f), 1.0f, 1e-5f);
    // Tweens without a SetEase call run on this default; the scale test below counts on its 0.75
    // at half time.
    EXPECT_EQ(Ease::Default, Ease::OutQuad);
}

TEST(Tween, LocalMoveReachesTargetInItsDurationAndCallsBackOnce) {
    Engine engine;
    auto* o = engine.CreateObject("text");
    o->transform().SetLocalPosition({1, 0, 2});
    int calls = 0;
    glm::vec3 atCallback(0);
    // Only y differs between start and target, so the eased share can be read off one axis: 0 + 3
    // * 0.5 = 1.5 at frame 15.
    Tween t = Tween::LocalMove(o, {1, 3, 2}, 0.6f).SetEase(Ease::InOutSine).OnComplete([&] {
        ++calls;
        atCallback = o->transform().LocalPosition();
    });
    TweenFrames(engine, 15); // half way: in-out sine is at exactly one half
    ExpectVec(o->transform().LocalPosition(), {1, 1.5f, 2});
    EXPECT_TRUE(t.IsActive());
    TweenFrames(engine, 14);
    EXPECT_EQ(calls, 0);
    EXPECT_LT(o->transform().LocalPosition().y, 3.0f);
    TweenFrames(engine, 1); // 30 frames of 0.02 s
    EXPECT_EQ(calls, 1);
    // Compared without tolerance, and read inside the callback: the last frame has to write the
    // target before it calls back.
    EXPECT_EQ(atCallback, glm::vec3(1, 3, 2)); // lands exactly on the target
    EXPECT_FALSE(t.IsActive());
    TweenFrames(engine, 10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(o->transform().LocalPosition(), glm::vec3(1, 3, 2));
    // The handle stays safe after completion.
    t.Kill();
    t.Complete();
    // A callback attached to a finished tween must not run late, neither at once nor in the frames
    // after.
    t.SetEase(Ease::Linear).OnComplete([&] { ++calls; });
    TweenFrames(engine, 2);
    EXPECT_EQ(calls, 1);
}

TEST(Tween, DefaultEaseIsOutQuadAndStartIsReadAtFirstFrame) {
    Engine engine;
    auto* o = engine.CreateObject("pad");
    o->transform().SetLocalScale({3, 3, 3});
    // No SetEase here, so the default applies. Had the start been read in this call, x would stand
    // at 3 + (2 - 3) * 0.75 = 2.25 after five frames instead of 1.5.
    Tween::Scale(o, glm::vec3(2, 4, 6), 0.2f);
    o->transform().SetLocalScale(glm::vec3(0)); // before the first frame: the tween starts from here
    TweenFrames(engine, 5);                     // t = 0.5, out-quad 0.75
    ExpectVec(o->transform().LocalScale(), {1.5f, 3.0f, 4.5f});
    TweenFrames(engine, 5);
    EXPECT_EQ(o->transform().LocalScale(), glm::vec3(2, 4, 6));
}

TEST(Tween, WorldMoveRotationAndMoveYUnderAParent) {
    Engine engine;
    auto* parent = engine.CreateObject("parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    // The quarter turn makes world and local axes differ: 5 units along world z lie along the
    // parent's own x axis. A world target written as a local position would miss.
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    auto* child = engine.CreateObject("child", parent);
    child->transform().SetLocalPosition({0, 0, 0});

    // Both tweens run on the same transform over the same frames, so neither may overwrite the
    // part that the other one drives.
    Tween::Move(child, {10, 0, 5}, 0.1f);
    Tween::LocalRotate(child, glm::vec3(40, 0, 0), 0.1f);
    TweenFrames(engine, 5);
    ExpectVec(child->transform().Position(), {10, 0, 5}, 1e-4f);
    ExpectVec(child->transform().LocalEulerAngles(), {40, 0, 0}, 1e-3f);

    // Only world y has a target; x and z must keep the 10 and 5 the previous move left, although
    // the parent is turned and shifted.
    Tween::MoveY(child, 50.0f, 0.1f).SetEase(Ease::Linear);
    TweenFrames(engine, 5);
    ExpectVec(child->transform().Position(), {10, 50, 5}, 1e-4f);

    // A world rotation target is met in world space whatever the parent's turn.
    Tween::Rotate(child, glm::vec3(0, 0, 0), 0.1f);
    TweenFrames(engine, 5);
    const glm::quat world = child->transform().Rotation();
    // A quaternion and its negative are the same rotation, so no turn at all may show up as w = 1
    // or w = -1.
    EXPECT_NEAR(std::abs(world.w), 1.0f, 1e-5f);
}

TEST(Tween, RotationTakesTheShortWay) {
    Engine engine;
    auto* o = engine.CreateObject("turret");
    o->transform().SetLocalEulerAngles({0, 170, 0});
    Tween::LocalRotate(o, glm::vec3(0, -170, 0), 0.2f).SetEase(Ease::Linear);
    TweenFrames(engine, 5);
    // Half way through 20 degrees across 180, not 170 back through 0.
    const glm::vec3 forward = o->transform().Forward();
    // At 180 degrees forward is (0, 0, -1). The long way round would pass 0 degrees at this point
    // and give z = +1.
    EXPECT_NEAR(forward.z, -1.0f, 1e-4f);
    TweenFrames(engine, 5);
    const glm::vec3 end = o->transform().Forward();
    const glm::vec3 expected = Transform::Euler({0, -170, 0}) * glm::vec3(0, 0, 1);
    // Directions are compared instead of Euler angles because -170 and 190 degrees name the same
    // turn; the dot product of two equal unit vectors is 1.
    EXPECT_NEAR(glm::dot(end, expected), 1.0f, 1e-5f);
}

TEST(Tween, DelayWaitsBeforeReadingTheStart) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    // Five frames of delay, then five of movement: ten in all.
    Tween::LocalMoveY(o, 1.0f, 0.1f).SetDelay(0.1f).SetEase(Ease::Linear);
    TweenFrames(engine, 3);
    o->transform().SetLocalPosition({0, -1, 7}); // moved during the delay: still the start
    TweenFrames(engine, 2);
    // The delay is just used up here and the move has not begun, so y still holds the value set
    // during the wait.
    EXPECT_FLOAT_EQ(o->transform().LocalPosition().y, -1.0f);
    TweenFrames(engine, 5);
    // z = 7 was also set during the delay and stays, since a y move must leave the other axes
    // alone.
    ExpectVec(o->transform().LocalPosition(), {0, 1, 7});
}

namespace {
// Being both a component and fadable gives a fade an object to follow, which the end of the test
// uses by destroying that object.
class Label : public Component, public Fadable {
public:
    float Alpha() const override { return alpha; }
    void SetAlpha(float a) override {
        alpha = a;
        ++writes;
    }
    float alpha = 1.0f;
    int writes = 0;
};

// Fadable without being a component: a fade of it has no object whose removal could end it, so the
// target must outlive the tween.
struct PlainFadable : Fadable {
    float Alpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = a; }
    float alpha = 0.0f;
};
} // namespace

TEST(Tween, FadesAndGenericValues) {
    Engine engine;
    auto* o = engine.CreateObject("label");
    auto& label = o->AddComponent<Label>();
    PlainFadable mask;
    float volume = 0.0f;
    glm::vec4 colour(1, 1, 1, 0);

    Tween::Fade(label, 0.5f, 0.5f);
    Tween::Fade(mask, 1.0f, 0.5f).SetEase(Ease::Linear);
    // With a null object the tween belongs to nothing. The getter supplies the start value and the
    // setter receives the eased ones.
    Tween::To(
        nullptr, [&] { return volume; }, [&](float v) { volume = v; }, 0.8f, 0.5f);
    Tween::To(
        o, [&] { return colour; }, [&](const glm::vec4& c) { colour = c; }, glm::vec4(1, 0, 0, 1), 0.5f);
    TweenFrames(engine, 10);
    // 10 of 25 frames is 0.4 of the way, and the linear ease from 0 to 1 gives the same 0.4.
    EXPECT_NEAR(mask.alpha, 0.4f, 1e-5f);
    TweenFrames(engine, 15);
    EXPECT_FLOAT_EQ(label.alpha, 0.5f);
    EXPECT_FLOAT_EQ(mask.alpha, 1.0f);
    EXPECT_FLOAT_EQ(volume, 0.8f);
    EXPECT_EQ(colour, glm::vec4(1, 0, 0, 1));

    // A fade of a component is linked to its object.
    Tween::Fade(label, 0.0f, 1.0f);
    TweenFrames(engine, 2);
    engine.Destroy(o);
    // The four earlier tweens have run out, so only the new fade could still count. No frame runs
    // after Destroy: the tween has to go within that call.
    EXPECT_EQ(engine.GetSystem<TweenSystem>()->ActiveCount(), 0);
}

TEST(Tween, RunsOnFrameTimeWhileTheObjectIsHidden) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    bool done = false;
    Tween::LocalMove(o, {0, 3, 0}, 0.6f).OnComplete([&] { done = true; });
    // Hidden before the first frame, so the whole tween, its start included, runs on an inactive
    // object.
    o->SetActive(false);
    TweenFrames(engine, 30);
    EXPECT_TRUE(done);
    EXPECT_EQ(o->transform().LocalPosition(), glm::vec3(0, 3, 0));
    // Only frames move tweens; fixed steps alone do not.
    Tween::LocalMove(o, {0, 0, 0}, 0.1f);
    // Five frames would finish this 0.1 s tween, so after ten fixed steps any movement caused by
    // them would show.
    for (int i = 0; i < 10; ++i)
        engine.FixedStep();
    EXPECT_EQ(o->transform().LocalPosition(), glm::vec3(0, 3, 0));
}

TEST(Tween, KillBeforeCompletionMeansNoCallback) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    int calls = 0;
    Tween t = Tween::LocalMove(o, {0, 3, 0}, 0.6f).OnComplete([&] { ++calls; });
    TweenFrames(engine, 10);
    // Taken at frame 10 of 30. Kill must leave the object here, neither sending it back nor on to
    // the target.
    const glm::vec3 stopped = o->transform().LocalPosition();
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    TweenFrames(engine, 40);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(o->transform().LocalPosition(), stopped);
}

TEST(Tween, CompleteJumpsToTheEndAndCallsBack) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    int calls = 0;
    Tween t = Tween::Scale(o, 2.0f, 1.0f).OnComplete([&] { ++calls; });
    // Called before any frame has run, so the tween has not read its start yet. The end value and
    // the callback must both come from this call.
    t.Complete();
    EXPECT_EQ(o->transform().LocalScale(), glm::vec3(2));
    EXPECT_EQ(calls, 1);
    TweenFrames(engine, 3);
    EXPECT_EQ(calls, 1);
}

TEST(Tween, RemovedObjectDropsItsTweensWithoutCallbackOrCrash) {
    Engine engine;
    auto* o = engine.CreateObject("coin");
    auto* other = engine.CreateObject("other");
    int calls = 0;
    Tween move = Tween::LocalMove(o, {0, 3, 0}, 0.6f).OnComplete([&] { ++calls; });
    // The setter counts its own calls, so one more write after the removal would be noticed just
    // like a stray callback.
    Tween linked = Tween::To(
        other, [] { return 0.0f; }, [&](float) { ++calls; }, 1.0f, 0.6f);
    // `other` stays alive throughout, so this tween can only end with `o` because of the link set
    // here.
    linked.SetLink(o);
    auto seq = Sequence::Create(engine).Append(Tween::Scale(o, 2.0f, 0.3f)).AppendCallback([&] { ++calls; });
    TweenFrames(engine, 3);
    // The linked tween's setter has been counting during the three frames; from here on the count
    // must stay at 0.
    calls = 0;

    // Destroyed inside a step (deferred removal) and outside one (at once).
    auto* child = engine.CreateObject("child", o);
    // The tween's target is a child of `o`: destroying the parent must end the tweens of the whole
    // subtree.
    Tween childMove = Tween::LocalMove(child, {1, 1, 1}, 0.5f).OnComplete([&] { ++calls; });
    engine.Destroy(o);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(childMove.IsActive());
    TweenFrames(engine, 40);
    EXPECT_EQ(calls, 0);
    // The handles outlive their tweens, and by now the target is gone. Completing them must not
    // run the callbacks after all.
    move.Complete();
    seq.Complete();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(engine.GetSystem<TweenSystem>()->ActiveCount(), 0);
}

TEST(Tween, ObjectDestroyedDuringAStepStopsMovingAtOnce) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    // Destroys its own object from within a step. The comparison with 5 is true just once, so the
    // object is not destroyed a second time while its removal is pending.
    struct Killer : Component {
        void OnFixedStep() override {
            if (++steps == 5) engine().Destroy(&gameObject());
        }
        int steps = 0;
    };
    o->AddComponent<Killer>();
    int calls = 0;
    // Ten frames long, so the fifth fixed step is meant to fall well before its end; a callback
    // would mean the tween outlived its object.
    Tween::LocalMove(o, {0, 3, 0}, 0.2f).OnComplete([&] { ++calls; });
    TweenFrames(engine, 20);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(engine.ObjectCount(), 0u);
}

TEST(Tween, CallbackMayDestroyOrReleaseItsOwnObject) {
    Engine engine;
    engine.templates().Register("Text", [](Engine& e) { return e.CreateObject("Text"); });
    auto* text = engine.pool().Spawn("Text", glm::vec3(0), glm::quat(1, 0, 0, 0));
    auto* coin = engine.CreateObject("coin");
    int released = 0, destroyed = 0, grown = 0;

    // The floating text: rise and grow together, release on the rise's end. The grow is dropped
    // with the release, not finished on a pooled copy.
    Tween::LocalMove(text, {0, 3, 0}, 0.6f).OnComplete([&] {
        ++released;
        engine.pool().Release(text);
    });
    // Due in the same frame as the rise, frame 30. The rise's callback releases the object, and
    // the grow must then be dropped although its own time is up too.
    Tween::Scale(text, 2.0f, 0.6f).OnComplete([&] { ++grown; });
    Tween::LocalMove(coin, {0, 1, 0}, 0.3f).OnComplete([&] {
        ++destroyed;
        engine.Destroy(coin);
    });
    TweenFrames(engine, 40);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(grown, 0);
    EXPECT_TRUE(text->InPool());
    EXPECT_EQ(engine.Find("coin", true), nullptr);

    // Reused: a fresh set-up is not disturbed by the old life's tweens.
    auto* again = engine.pool().Spawn("Text", glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    // The rest proves nothing unless the pool hands back the very same object, hence an assert.
    ASSERT_EQ(again, text);
    // A known scale that differs from the old grow's target of 2, so a leftover tween would show
    // within the next frames.
    again->transform().SetLocalScale(glm::vec3(1));
    TweenFrames(engine, 5);
    EXPECT_EQ(again->transform().LocalScale(), glm::vec3(1));
    EXPECT_EQ(again->transform().Position(), glm::vec3(5, 0, 0));
}

TEST(Tween, KillTweensOfStopsAPooledCopyBeforeItIsReused) {
    Engine engine;
    engine.templates().Register("Pad", [](Engine& e) { return e.CreateObject("Pad"); });
    auto* pad = engine.pool().Spawn("Pad", glm::vec3(0), glm::quat(1, 0, 0, 0));
    pad->transform().SetLocalScale(glm::vec3(0));
    int calls = 0;
    Tween::Scale(pad, 3.0f, 0.2f).OnComplete([&] { ++calls; });
    Tween::LocalMoveY(pad, 1.0f, 0.2f);
    TweenFrames(engine, 2);
    // Released and spawned again between two frames: only KillTweensOf can tell the lives apart.
    engine.pool().Release(pad);
    // The return value counts the tweens ended: the scale and the move. It has to work while the
    // object sits in the pool.
    EXPECT_EQ(Tween::KillTweensOf(pad), 2);
    auto* again = engine.pool().Spawn("Pad", glm::vec3(0), glm::quat(1, 0, 0, 0));
    again->transform().SetLocalScale(glm::vec3(1));
    TweenFrames(engine, 20);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(again->transform().LocalScale(), glm::vec3(1));
    EXPECT_EQ(Tween::KillTweensOf(again), 0);

    // With `complete` they land and call back instead.
    Tween::Scale(again, 3.0f, 0.2f).OnComplete([&] { ++calls; });
    // No frame runs in between: the scale lands on 3 and the callback runs inside this call.
    EXPECT_EQ(Tween::KillTweensOf(again, true), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(again->transform().LocalScale(), glm::vec3(3));
}

TEST(Tween, NewTweenFromACompletionCallbackStartsNextFrame) {
    Engine engine;
    auto* label = engine.CreateObject("label");
    std::vector<std::string> events;
    Tween::LocalMoveY(label, 90.0f, 0.1f).OnComplete([&] {
        events.push_back("moved");
        // Made while the finished tween is still being handled. The captures refer to the test's
        // own locals, so they stay valid once the outer callback is gone.
        Tween::LocalMoveY(label, 0.0f, 0.1f).OnComplete([&] { events.push_back("back"); });
        label->SetActive(false);
    });
    TweenFrames(engine, 5);
    ASSERT_EQ(events, std::vector<std::string>{"moved"});
    EXPECT_FLOAT_EQ(label->transform().LocalPosition().y, 90.0f); // the new one has not stepped yet
    // The second tween counts its five frames from here and ends on the fifth, although the label
    // was hidden by the callback.
    TweenFrames(engine, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"moved", "back"}));
    EXPECT_FLOAT_EQ(label->transform().LocalPosition().y, 0.0f);
}

TEST(Tween, NullTargetsAreRefusedWithALogLine) {
    Engine engine;
    std::vector<std::string> lines;
    engine.log().SetSink([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
    // The refused call still returns a handle, so chaining OnComplete on it must work and do
    // nothing.
    Tween t = Tween::LocalMove(nullptr, {0, 1, 0}, 1.0f).OnComplete([] {});
    EXPECT_FALSE(t.IsActive());
    // The missing getter is what gets this refused; a null object alone is accepted, as the volume
    // tween above shows.
    Tween g = Tween::To(
        nullptr, std::function<float()>{}, [](float) {}, 1.0f, 1.0f);
    EXPECT_FALSE(g.IsActive());
    EXPECT_EQ(lines.size(), 2u);
    TweenFrames(engine, 2);
}

TEST(Tween, ZeroDurationLandsOnTheFirstFrame) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    int calls = 0;
    Tween::LocalMove(o, {0, 0, 1}, 0.0f).OnComplete([&] { ++calls; });
    // The factory itself moves nothing, even with no time to wait. Position and callback both come
    // with the first frame.
    EXPECT_EQ(o->transform().LocalPosition(), glm::vec3(0));
    TweenFrames(engine, 1);
    EXPECT_EQ(o->transform().LocalPosition(), glm::vec3(0, 0, 1));
    EXPECT_EQ(calls, 1);
}

TEST(Tween, SceneLoadEndsUnlinkedTweens) {
    Engine engine;
    engine.scenes().Register("Other", [](Engine&) {});
    float value = 0;
    Tween loose = Tween::To(
        nullptr, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
    auto* keeper = engine.CreateObject("keeper");
    keeper->SetSurvivesLoad(true);
    // Tied to an object that survives the load, so it must survive as well, unlike the loose one
    // that belongs to no object.
    Tween kept = Tween::LocalMove(keeper, {1, 0, 0}, 1.0f);
    engine.scenes().LoadScene("Other");
    // Carries out the pending load without a frame. No tween time passes, so `loose` cannot have
    // ended by running out.
    engine.FlushPending();
    EXPECT_FALSE(loose.IsActive());
    EXPECT_TRUE(kept.IsActive());
}

TEST(Tween, FirstTweenMadeInsideAnotherSystemsStepAddsTheTweenSystemSafely) {
    Engine engine;
    auto* o = engine.CreateObject("o");
    // Starts its tween from inside a frame, while the engine is going through its systems. Adding
    // one at that moment can move the list's storage under the loop.
    struct Starter : System {
        explicit Starter(GameObject* o) : object(o) {}
        void Frame(double) override {
            if (!started) Tween::LocalMoveY(object, 1.0f, 0.1f);
            started = true;
        }
        GameObject* object;
        bool started = false;
    };
    for (int i = 0; i < 8; ++i)
        engine.AddSystem<System>(); // fill the list's spare capacity
    engine.AddSystem<Starter>(o);
    // The tween system is only added by the first tween. If it were here already, the addition in
    // mid-frame would not be tested.
    ASSERT_EQ(engine.GetSystem<TweenSystem>(), nullptr);
    // The tween needs five frames and is made during the first of these five, so the newly added
    // system must already run in the frame that adds it.
    TweenFrames(engine, 5);
    ASSERT_NE(engine.GetSystem<TweenSystem>(), nullptr);
    EXPECT_FLOAT_EQ(o->transform().LocalPosition().y, 1.0f);
}
