/*
 * Tests the animator's state machine: transitions by condition, trigger and exit time, blending,
 * entry callbacks, and what hiding the object does. Two small machines, a soldier and a tower,
 * serve most tests; the others build their own. Most tests set parameters and then call Update by
 * hand, because a transition is taken during an update and not when the parameter changes. The
 * tests that step the engine check how its frames drive the component. The last test checks that
 * the builder refuses broken descriptions.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerBuilder.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bb;
using Mode = AnimCondition::Mode;

namespace {

// The soldier's machine: one state per "ActionState" value, reached from anywhere.
std::shared_ptr<const AnimatorController> Soldier() {
    // The order of the names is the contract: a state's index is the ActionState value that
    // selects it, so 4 leads to Win. Each state lasts 0.5 s and each blend 0.1 s, numbers the
    // timing tests below rely on.
    AnimatorControllerBuilder b;
    b.Int("ActionState");
    const char* names[] = {"Idle", "Run", "PushOwn", "PushFar", "Win"};
    for (const char* n : names)
        b.State(n).Length(0.5f);
    for (int i = 0; i < 5; ++i)
        b.AnyState(names[i]).Blend(0.1f).When("ActionState", Mode::Equals, i);
    return b.Build();
}

// The tower: fires on "Fire", a one-shot recoil, then settles back when "Fire" is cleared.
std::shared_ptr<const AnimatorController> Tower() {
    // Length, Loop, Blend, When and ExitTime apply to the state or transition named just before
    // them, so the order of the calls matters. "Fire" is both a parameter and a state; the two
    // names do not clash.
    return AnimatorControllerBuilder()
        .Bool("Fire")
        .Trigger("Jolt")
        .State("Ready")
        .State("Fire")
        .Length(0.3f)
        .Loop(false)
        .State("Held")
        .State("Jolted")
        .Transition("Ready", "Fire")
        .When("Fire", Mode::True)
        .Transition("Fire", "Held")
        .ExitTime(1.0f)
        .Transition("Held", "Ready")
        .Blend(0.2f)
        .When("Fire", Mode::False)
        .Transition("Ready", "Jolted")
        .When("Jolt", Mode::True)
        .Transition("Jolted", "Ready")
        .ExitTime(0.5f)
        .Build();
}

// Collects the engine's log lines as copies. The sink holds a pointer to this object, so it must
// stay at its address while lines arrive.
struct LogCapture {
    explicit LogCapture(Engine& e) {
        e.log().SetSink([this](LogLevel, std::string_view l) { lines.emplace_back(l); });
    }
    std::vector<std::string> lines;
};

} // namespace

TEST(Animator, ActionStateDrivesTheSoldierStates) {
    Engine engine;
    auto& anim = engine.CreateObject("soldier")->AddComponent<Animator>(Soldier());
    EXPECT_EQ(anim.CurrentState(), "Idle");
    // Before the first transition there is no previous state, shown as index -1.
    EXPECT_EQ(anim.PreviousStateIndex(), -1);
    struct Step {
        int action;
        const char* state;
        const char* previous;
    };
    // Run is reached both from Idle and from PushFar, and the last step returns to Idle, so the
    // source state must not matter.
    const std::vector<Step> steps = {
        {1, "Run", "Idle"},    {2, "PushOwn", "Run"}, {3, "PushFar", "PushOwn"},
        {1, "Run", "PushFar"}, {4, "Win", "Run"},     {0, "Idle", "Win"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.action);
        anim.SetInteger("ActionState", s.action);
        EXPECT_EQ(anim.GetInteger("ActionState"), s.action);
        anim.Update(0.02f);
        EXPECT_EQ(anim.CurrentState(), s.state);
        EXPECT_EQ(anim.PreviousState(), s.previous);
        // Far longer than the 0.1 s blend, so each step starts from a settled state. Interrupted
        // blends have a test of their own below.
        anim.Update(0.5f); // settle the blend
    }
}

TEST(Animator, AnyStateDoesNotRestartItsOwnStateUnlessAsked) {
    Engine engine;
    auto& anim = engine.CreateObject("soldier")->AddComponent<Animator>(Soldier());
    anim.SetInteger("ActionState", 4);
    anim.Update(0.02f);
    ASSERT_EQ(anim.CurrentState(), "Win");
    // ActionState stays at 4, so the condition for Win holds in every update that follows. The
    // entry count shows whether Win is entered again.
    const auto entries = anim.StateEntries();
    for (int i = 0; i < 50; ++i)
        anim.Update(0.02f);
    EXPECT_EQ(anim.StateEntries(), entries);
    // 50 updates of 0.02 s make 1 s. The state time runs on past the 0.5 s length and does not
    // wrap.
    EXPECT_NEAR(anim.StateTime(), 1.0f, 1e-4f);

    // ToSelf is the opt-in: with it, a trigger may enter a state that is already playing.
    auto restarting = AnimatorControllerBuilder()
                          .Trigger("Hit")
                          .State("Idle")
                          .State("Flinch")
                          .AnyState("Flinch")
                          .ToSelf()
                          .When("Hit", Mode::True)
                          .Build();
    auto& other = engine.CreateObject("o")->AddComponent<Animator>(restarting);
    other.SetTrigger("Hit");
    other.Update(0.1f);
    EXPECT_EQ(other.CurrentState(), "Flinch");
    EXPECT_FALSE(other.GetBool("Hit")); // consumed by the transition
    // Gives Flinch some time of its own, so that the zero checked at the end can only come from a
    // restart.
    other.Update(0.1f);
    const auto before = other.StateEntries();
    other.SetTrigger("Hit");
    other.Update(0.1f);
    EXPECT_EQ(other.StateEntries(), before + 1);
    // The update that takes a transition leaves the new state at time 0; its 0.1 s are not carried
    // over.
    EXPECT_FLOAT_EQ(other.StateTime(), 0.0f);
}

TEST(Animator, BlendWeightPreviousPoseAndPhase) {
    Engine engine;
    auto& anim = engine.CreateObject("soldier")->AddComponent<Animator>(Soldier());
    // Idle runs for 0.3 s here and 0.1 s in the next update, and 0.4 of 0.5 s is phase 0.8. Run
    // starts at weight 0.
    anim.Update(0.3f);
    anim.SetInteger("ActionState", 1);
    anim.Update(0.1f); // Idle at 0.4 s hands over to Run
    EXPECT_TRUE(anim.InTransition());
    EXPECT_FLOAT_EQ(anim.BlendWeight(), 0.0f);
    EXPECT_NEAR(anim.PreviousPhase(), 0.8f, 1e-5f);
    // Half of the 0.1 s blend gives weight 0.5, while Idle goes on to 0.45 s, phase 0.9.
    anim.Update(0.05f);
    EXPECT_NEAR(anim.BlendWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(anim.PreviousPhase(), 0.9f, 1e-5f); // the old pose keeps moving while it fades
    // The blend time is now used up: the transition ends and Run has full weight.
    anim.Update(0.05f);
    EXPECT_FALSE(anim.InTransition());
    EXPECT_FLOAT_EQ(anim.BlendWeight(), 1.0f);
    // Run has had 0.05 + 0.05 + 0.65 = 0.75 s, which is 1.5 cycles. NormalizedTime keeps the whole
    // cycles and Phase only the fraction.
    anim.Update(0.65f); // 0.75 s in a 0.5 s loop
    EXPECT_NEAR(anim.NormalizedTime(), 1.5f, 1e-5f);
    EXPECT_NEAR(anim.Phase(), 0.5f, 1e-5f);
}

TEST(Animator, StateEnteredCallbackSeesEachEntryOnce) {
    Engine engine;
    auto* panel = engine.CreateObject("menuReady");
    auto& anim = panel->AddComponent<Animator>(AnimatorControllerBuilder()
                                                   .Bool("isStar")
                                                   .State("Waiting")
                                                   .State("Star")
                                                   .Length(0.6f)
                                                   .Loop(false)
                                                   .Transition("Waiting", "Star")
                                                   .When("isStar", Mode::True)
                                                   .Build());
    // The callback fills this list. The start state, Waiting, is not expected in it, as the
    // machine was already there.
    std::vector<std::string> entered;
    anim.OnStateEntered([&](const std::string& s) { entered.push_back(s); });
    for (int i = 0; i < 5; ++i)
        engine.StepHeadless();
    anim.SetBool("isStar", true);
    for (int i = 0; i < 5; ++i)
        engine.StepHeadless();
    // Play enters the state and reports it at once, with no step in between. The check comes
    // before another step, since isStar is still set and would lead back to Star.
    anim.Play("Waiting");
    EXPECT_EQ(entered, (std::vector<std::string>{"Star", "Waiting"}));
    panel->SetActive(false); // a reset is not an entry
    EXPECT_EQ(entered.size(), 2u);
}

TEST(Animator, InterruptedBlendStartsFromTheStateItWasEntering) {
    Engine engine;
    auto& anim = engine.CreateObject("soldier")->AddComponent<Animator>(Soldier());
    anim.SetInteger("ActionState", 2);
    anim.Update(0.02f);
    // Only 0.03 s into the 0.1 s blend from Idle to PushOwn, so the next change has to interrupt
    // it.
    anim.Update(0.03f);
    ASSERT_TRUE(anim.InTransition());
    anim.SetInteger("ActionState", 4); // the match ends mid-blend
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Win");
    // Idle, still fading out, is dropped. The new blend has PushOwn as its source and starts again
    // at weight 0.
    EXPECT_EQ(anim.PreviousState(), "PushOwn");
    EXPECT_FLOAT_EQ(anim.BlendWeight(), 0.0f);
}

TEST(Animator, FireRecoilExitTimeAndTriggers) {
    Engine engine;
    auto& anim = engine.CreateObject("tower")->AddComponent<Animator>(Tower());
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Ready");
    anim.SetBool("Fire", true);
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Fire");
    // 0.2 of the 0.3 s recoil is phase 2/3, still short of the exit time of 1.
    anim.Update(0.2f);
    EXPECT_EQ(anim.CurrentState(), "Fire");
    EXPECT_NEAR(anim.Phase(), 2.0f / 3.0f, 1e-5f);
    // The recoil reaches 0.3 s and the exit time lets it go. For a looping state the previous
    // phase would wrap to 0 here instead of staying at 1.
    anim.Update(0.1f); // the recoil has played once
    EXPECT_EQ(anim.CurrentState(), "Held");
    EXPECT_FLOAT_EQ(anim.PreviousPhase(), 1.0f); // a one-shot holds its last pose
    anim.Update(1.0f);
    EXPECT_EQ(anim.CurrentState(), "Held"); // "Fire" still set
    // Held has no exit time, so clearing the flag is its one way back to Ready.
    anim.SetBool("Fire", false);
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Ready");

    anim.SetTrigger("Jolt");
    EXPECT_TRUE(anim.GetBool("Jolt"));
    // Withdraws the trigger before an update has seen it, so the next update must stay in Ready.
    anim.ResetTrigger("Jolt");
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Ready");
    anim.SetTrigger("Jolt");
    // The 0.2 s blend from Held is still running, yet the trigger can already lead out of Ready.
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Jolted");
    // Exit time is a share of the state's length. Jolted leaves at 0.5 and has the default length,
    // so half a second has to be enough.
    anim.Update(0.5f);
    EXPECT_EQ(anim.CurrentState(), "Ready");
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Ready"); // the trigger was used up
}

TEST(Animator, ComparisonsOnFloatsAndInts) {
    Engine engine;
    // Still leads to Walk by Speed and to Crowd by Count. Count starts at 5, which is not above 9,
    // so Speed alone decides at first. The last transition has two conditions to show that they
    // are combined with "and".
    auto c = AnimatorControllerBuilder()
                 .Float("Speed")
                 .Int("Count", 5)
                 .State("Still")
                 .State("Walk")
                 .State("Crowd")
                 .State("Lonely")
                 .Transition("Still", "Walk")
                 .When("Speed", Mode::Greater, 0.5f)
                 .Transition("Walk", "Still")
                 .When("Speed", Mode::Less, 0.1f)
                 .Transition("Still", "Crowd")
                 .When("Count", Mode::Greater, 9)
                 .Transition("Crowd", "Lonely")
                 .When("Count", Mode::NotEquals, 10)
                 .When("Count", Mode::Less, 3)
                 .Build();
    auto& anim = engine.CreateObject("o")->AddComponent<Animator>(c);
    EXPECT_EQ(anim.GetInteger("Count"), 5);
    // Exactly the threshold of the Greater condition, which must not pass.
    anim.SetFloat("Speed", 0.5f);
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Still"); // strictly greater
    anim.SetFloat("Speed", 0.6f);
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Walk");
    anim.SetFloat("Speed", 0.0f);
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Still");
    // 10 is above 9 and opens Crowd, but it fails the NotEquals 10 condition that leads on to
    // Lonely.
    anim.SetInteger("Count", 10);
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Crowd");
    // 4 passes NotEquals 10 but not Less 3; the 2 used afterwards passes both.
    anim.SetInteger("Count", 4);
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Crowd"); // both conditions must hold
    anim.SetInteger("Count", 2);
    anim.Update(0.02f);
    EXPECT_EQ(anim.CurrentState(), "Lonely");
}

TEST(Animator, UnknownNamesAndMismatchesLogOnceAndChangeNothing) {
    Engine engine;
    LogCapture log(engine);
    auto controller = Soldier();
    auto& a = engine.CreateObject("a")->AddComponent<Animator>(controller);
    auto& b = engine.CreateObject("b")->AddComponent<Animator>(controller);
    // The misspelling is deliberate. These 30 bad calls must leave just two log lines, one for the
    // unknown name and one for the wrong type.
    for (int i = 0; i < 10; ++i) {
        a.SetInteger("ActoinState", 4);
        b.SetInteger("ActoinState", 4);
        a.SetBool("ActionState", true);
    }
    // Reading an unknown parameter gives 0 or false. The misspelt name has been reported already
    // and adds no line; "Fire" is new and adds the third.
    EXPECT_EQ(a.GetInteger("ActoinState"), 0);
    EXPECT_FALSE(a.GetBool("Fire"));
    // An unknown state leaves the current one playing.
    a.Play("Dance");
    a.Update(0.02f);
    EXPECT_EQ(a.CurrentState(), "Idle");
    EXPECT_EQ(a.GetInteger("ActionState"), 0);
    EXPECT_FALSE(a.HasParameter("ActoinState"));
    EXPECT_TRUE(a.HasParameter("ActionState"));
    // Misspelt name (shared by both soldiers), bool on an int, unknown "Fire", unknown state.
    ASSERT_EQ(log.lines.size(), 4u);
    EXPECT_NE(log.lines[0].find("ActoinState"), std::string::npos);
    EXPECT_NE(log.lines[1].find("is of type int"), std::string::npos);

    // An animator without a controller accepts calls and updates, has an empty state name, and
    // logs one line for all of this, the fifth.
    auto& bare = engine.CreateObject("bare")->AddComponent<Animator>();
    bare.SetBool("Fire", true);
    bare.SetInteger("ActionState", 2);
    bare.Update(0.02f);
    EXPECT_FALSE(bare.GetBool("Fire"));
    EXPECT_EQ(bare.CurrentState(), "");
    EXPECT_EQ(log.lines.size(), 5u);
}

TEST(Animator, AdvancesPerFrameAndResetsWhenHidden) {
    Engine engine;
    auto* soldier = engine.CreateObject("soldier");
    auto& anim = soldier->AddComponent<Animator>(Soldier());
    anim.SetInteger("ActionState", 2);
    engine.FixedStep();
    EXPECT_EQ(anim.CurrentState(), "Idle"); // fixed steps alone do not advance it
    // The same pending change is picked up by the first frame, which shows that the animator
    // follows frames.
    engine.Frame(0.02);
    EXPECT_EQ(anim.CurrentState(), "PushOwn");
    // Ten steps adding up to 0.2 s mean 0.02 s for each headless step.
    for (int i = 0; i < 10; ++i)
        engine.StepHeadless();
    EXPECT_NEAR(anim.StateTime(), 0.2f, 1e-5f);

    // A pooled soldier released and spawned again shows its default pose.
    soldier->SetActive(false);
    // Hiding resets the parameters as well as the state. If ActionState stayed at 2, the soldier
    // would go straight back to PushOwn when shown again.
    EXPECT_EQ(anim.GetInteger("ActionState"), 0);
    EXPECT_EQ(anim.CurrentState(), "Idle");
    for (int i = 0; i < 10; ++i)
        engine.StepHeadless();
    EXPECT_FLOAT_EQ(anim.StateTime(), 0.0f); // no updates while hidden
    soldier->SetActive(true);
    EXPECT_EQ(anim.CurrentState(), "Idle");

    // With this set, hiding keeps both the parameter and the state, so PushFar is still there
    // after the object is shown again.
    anim.SetKeepStateOnHide(true);
    anim.SetInteger("ActionState", 3);
    engine.StepHeadless();
    soldier->SetActive(false);
    soldier->SetActive(true);
    EXPECT_EQ(anim.GetInteger("ActionState"), 3);
    EXPECT_EQ(anim.CurrentState(), "PushFar");
}

TEST(AnimatorControllerBuilder, RejectsBrokenDescriptions) {
    using B = AnimatorControllerBuilder;
    // Holds a builder that has its calls but has not been built, and the text its error message
    // must contain.
    struct Case {
        const char* name;
        B builder;
        const char* culprit;
    };
    std::vector<Case> cases;
    // These chains run outside the try block below, so the builder must not throw at a wrong call;
    // the error has to come from Build. The expected names include their quotes, so a stray letter
    // A elsewhere in a message does not count.
    cases.push_back({"no states", B().Bool("Fire"), "no states"});
    cases.push_back({"duplicate state", B().State("A").State("A"), "\"A\""});
    cases.push_back({"duplicate parameter", B().Int("X").Bool("X").State("A"), "\"X\""});
    cases.push_back({"unknown target", B().State("A").Transition("A", "B").ExitTime(1), "\"B\""});
    cases.push_back({"unknown source", B().State("A").Transition("Z", "A").ExitTime(1), "\"Z\""});
    cases.push_back(
        {"unknown parameter", B().State("A").State("B").Transition("A", "B").When("Q", Mode::True), "\"Q\""});
    // Conditions must suit the parameter's type: a bool cannot be compared with a number, and in
    // the next case an int cannot be tested as true.
    cases.push_back({"bool tested for equality",
                     B().Bool("Fire").State("A").State("B").Transition("A", "B").When("Fire", Mode::Equals, 1),
                     "\"Fire\""});
    cases.push_back(
        {"int tested as true", B().Int("N").State("A").State("B").Transition("A", "B").When("N", Mode::True), "\"N\""});
    // Such a transition would have nothing to say when it is taken. It has no single culprit name,
    // so the message shows both ends.
    cases.push_back({"no condition, no exit time", B().State("A").State("B").Transition("A", "B"), "A -> B"});
    cases.push_back({"unknown default", B().State("A").Default("C"), "\"C\""});
    // Phase is time divided by length, so a length of 0 has no meaning.
    cases.push_back({"zero length", B().State("A").Length(0), "\"A\""});
    // In this case and the next two there is no state or transition yet for the call to apply to.
    cases.push_back({"condition first", B().When("N", Mode::True).State("A"), "When before"});
    cases.push_back({"blend first", B().Blend(0.1f).State("A"), "Blend before"});
    cases.push_back({"length first", B().Length(2).State("A"), "Length before"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.builder.Build();
            ADD_FAILURE() << "built";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.culprit), std::string::npos) << e.what();
        }
    }
    // A sound description does build, and Default picks the second state, index 1, over the first.
    EXPECT_EQ(B().State("A").State("B").Default("B").Build()->DefaultState(), 1);
}
