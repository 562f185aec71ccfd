/*
 * Steps small physics scenes and checks which contact and trigger callbacks reach an object, in
 * which step and in what order. The tests share one pattern: build a PhysicsScene, attach
 * ContactLog components, advance with Step or StepUntil, then compare the logged story with the
 * expected one. Logs go on before the steps that matter, since they hold only what is delivered
 * after they join. Small components that destroy, hide or add things inside a handler test
 * delivery while the scene changes under it.
 */
#include "PhysicsScene.h"

#include <gtest/gtest.h>

using namespace bb;
using bbtest::ContactLog;
using bbtest::ContactRecord;
using bbtest::PhysicsScene;
using Kind = GameObject::ContactKind;

namespace {

// Acts on the first contact with a soldier, the way the game's fatal contacts do.
struct Killer : Component {
    enum class Mode { DestroySelf, HideSelf, DestroyOther };
    explicit Killer(Mode mode) : mode(mode) {}
    Mode mode;
    void OnContactBegin(const Contact& c) override {
        // Soldiers also touch the ground they stand on; without this filter they would act on that
        // contact and be gone before they meet.
        if (c.otherTag != "Enemy") return;
        switch (mode) {
        case Mode::DestroySelf:
            engine().Destroy(&gameObject());
            break;
        case Mode::HideSelf:
            gameObject().SetActive(false);
            break;
        case Mode::DestroyOther:
            engine().Destroy(c.other);
            break;
        }
    }
};

// Steps until the object logs one more callback of a kind from `other`; returns the steps taken or -1.
int StepUntil(PhysicsScene& s, const ContactRecord& log, Kind kind, const std::string& other, int limit) {
    // Taken first so that earlier callbacks do not count: with one begin already on record, only a
    // second one ends the loop.
    const int before = log.Count(kind, other);
    for (int i = 1; i <= limit; ++i) {
        // The step comes before the check, so on success FixedStepCount() is the number of the
        // step that delivered the callback. Callers read the landing or meeting step that way.
        s.Step();
        if (log.Count(kind, other) > before) return i;
    }
    return -1;
}

} // namespace

TEST(Contacts, FallingBoxBeginsOnceContinuesThenEndsWhenLifted) {
    PhysicsScene s;
    auto* ground = s.Ground();
    auto* box = s.Box("box", {0, 1.5f, 0});
    box->SetTag("Player");
    auto& boxLog = s.Log<ContactLog>(box);
    auto& groundLog = s.Log<ContactLog>(ground);

    ASSERT_GT(StepUntil(s, boxLog, Kind::Begin, "ground", 100), 0) << "the box never landed";
    const uint64_t landed = s.engine.FixedStepCount();
    s.Step(60);
    // Story() folds a run of continues into one entry, so 60 resting steps still read as Begin,
    // Continue; Count() gives the unfolded number. The landing step delivers the begin alone,
    // hence 60 continues and not 61.
    EXPECT_EQ(boxLog.Story("ground"), (std::vector<Kind>{Kind::Begin, Kind::Continue}));
    EXPECT_EQ(boxLog.Count(Kind::Continue), 60) << "one continue per step while resting";
    EXPECT_EQ(groundLog.Story("box"), (std::vector<Kind>{Kind::Begin, Kind::Continue}));

    const auto& begin = boxLog.entries.front();
    EXPECT_EQ(begin.step, landed);
    EXPECT_EQ(begin.otherTag, "Ground");
    EXPECT_EQ(begin.otherCollider, ground->GetComponent<Collider>());
    const auto& rest = boxLog.entries.back();
    // Each side gets the normal that points from the other object toward itself, so one contact
    // reads +1 in the box's log and -1 in the ground's.
    EXPECT_NEAR(rest.normal.y, 1.0f, 1e-3f) << "normal points from the ground toward the box";
    EXPECT_NEAR(rest.point.y, 0.0f, 0.02f);
    EXPECT_NEAR(rest.point.x, 0.0f, 0.05f);
    EXPECT_NEAR(groundLog.entries.back().normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(groundLog.entries.back().otherTag, "Player");
    EXPECT_NEAR(box->transform().Position().y, 0.5f, 0.02f);

    box->transform().SetPosition({0, 5, 0});
    s.Step();
    EXPECT_EQ(boxLog.Story("ground"), (std::vector<Kind>{Kind::Begin, Kind::Continue, Kind::End}));
    EXPECT_EQ(groundLog.Story("box"), (std::vector<Kind>{Kind::Begin, Kind::Continue, Kind::End}));
    EXPECT_EQ(boxLog.entries.back().step, s.engine.FixedStepCount());
    const size_t seen = boxLog.entries.size();
    s.Step(10);
    EXPECT_EQ(boxLog.entries.size(), seen) << "no contacts while in the air";
    EXPECT_EQ(s.world.ContactCount(), 0);
}

TEST(Contacts, TriggerReportsEnterAndLeaveAndDoesNotDeflect) {
    PhysicsScene s;
    auto* pad = s.engine.CreateObject("pad");
    pad->transform().SetPosition({0, 1, 0});
    pad->AddComponent<BoxCollider>(glm::vec3(2, 0.4f, 2)).SetTrigger(true);
    auto* ball = s.engine.CreateObject("ball");
    ball->SetTag("Player");
    ball->transform().SetPosition({-3, 1, 0});
    auto& body = ball->AddComponent<RigidBody>();
    body.SetUseGravity(false);
    ball->AddComponent<SphereCollider>(0.25f);
    body.SetVelocity({5, 0, 0});
    auto& ballLog = s.Log<ContactLog>(ball);
    auto& padLog = s.Log<ContactLog>(pad);

    s.Step(60);
    EXPECT_EQ(ballLog.Story("pad"), (std::vector<Kind>{Kind::TriggerEnter, Kind::TriggerLeave}));
    EXPECT_EQ(padLog.Story("ball"), (std::vector<Kind>{Kind::TriggerEnter, Kind::TriggerLeave}));
    EXPECT_EQ(padLog.entries.front().otherTag, "Player");
    // Contacts are found at the start of a step's motion. The ball starts step k at x = -3 + 0.1 (k - 1):
    // its front is first inside the pad (|x| < 1.25) in step 19, its back first out in step 44.
    EXPECT_EQ(ballLog.entries[0].step, 19u);
    // Step 43 starts at x = 1.2, still inside 1.25, and step 44 at 1.3, so the leave falls there.
    // Nothing is reported for the steps in between.
    EXPECT_EQ(ballLog.entries[1].step, 44u);
    EXPECT_EQ(ballLog.entries[0].point, glm::vec3(0.0f));
    EXPECT_NEAR(body.Velocity().x, 5.0f, 1e-4f) << "a trigger has no collision response";
    EXPECT_NEAR(ball->transform().Position().x, -3.0f + 5.0f * 1.2f, 1e-3f);
}

TEST(Contacts, TriggerSeesABodyThatFellAsleepOnIt) {
    PhysicsScene s;
    s.Ground();
    auto* box = s.Box("die", {0, 0.6f, 0});
    // 250 steps are 5 s, time for the die to fall asleep before the pad exists. The pad then
    // appears around a body that no longer moves, so the enter cannot depend on motion.
    s.Step(250);
    ASSERT_TRUE(box->GetComponent<RigidBody>()->IsSleeping()) << "the resting die should sleep";
    auto* pad = s.engine.CreateObject("pad");
    pad->AddComponent<BoxCollider>(glm::vec3(2, 0.1f, 2)).SetTrigger(true);
    auto& padLog = s.Log<ContactLog>(pad);
    s.Step(2);
    EXPECT_EQ(padLog.Story("die"), (std::vector<Kind>{Kind::TriggerEnter}));
    EXPECT_TRUE(box->GetComponent<RigidBody>()->IsSleeping()) << "a trigger does not wake what lies in it";
}

// A body resting on the ground and inside a pad is hidden: its contact and its trigger behave alike.
TEST(Contacts, HiddenBodyGetsNothingAndOthersGetOneEnd) {
    PhysicsScene s;
    auto* ground = s.Ground();
    auto* pad = s.engine.CreateObject("pad");
    pad->AddComponent<BoxCollider>(glm::vec3(3, 0.2f, 3)).SetTrigger(true);
    // The box starts 0.02 above its resting height and lands within a few steps. The pad reaches
    // from -0.1 to 0.1, so it overlaps the bottom of the resting box.
    auto* box = s.Box("box", {0, 0.52f, 0});
    auto& boxLog = s.Log<ContactLog>(box);
    auto& groundLog = s.Log<ContactLog>(ground);
    auto& padLog = s.Log<ContactLog>(pad);
    s.Step(10);
    ASSERT_EQ(boxLog.Story("ground"), (std::vector<Kind>{Kind::Begin, Kind::Continue}));
    ASSERT_EQ(boxLog.Story("pad"), (std::vector<Kind>{Kind::TriggerEnter}));

    const size_t boxSeen = boxLog.entries.size();
    box->SetActive(false);
    // Hiding takes the body out at once, before any step runs. The ground and the pad are not
    // counted, so this is 0 while both still exist.
    EXPECT_EQ(s.world.BodyCount(), 0);
    s.Step(20);
    EXPECT_EQ(boxLog.entries.size(), boxSeen) << "the hidden object hears nothing, not even an end";
    EXPECT_EQ(groundLog.Story("box"), (std::vector<Kind>{Kind::Begin, Kind::Continue, Kind::End}));
    EXPECT_EQ(padLog.Story("box"), (std::vector<Kind>{Kind::TriggerEnter, Kind::TriggerLeave}));
    EXPECT_EQ(groundLog.entries.back().step, padLog.entries.back().step);
    EXPECT_EQ(s.world.ContactCount(), 0);

    box->transform().SetPosition({0, 3, 0});
    box->SetActive(true);
    EXPECT_EQ(s.world.BodyCount(), 1);
    s.Step();
    // One step of gravity from rest gives -0.1962 m/s; speed kept from before the hiding would
    // show on top. The drop in that step is about 0.004 m, within the 0.01 allowed for the height.
    EXPECT_NEAR(box->GetComponent<RigidBody>()->Velocity().y, -9.81f * 0.02f, 1e-4f) << "rejoins at rest";
    EXPECT_NEAR(box->transform().Position().y, 3.0f, 0.01f) << "rejoins where the object now is";
    ASSERT_GT(StepUntil(s, boxLog, Kind::Begin, "ground", 100), 0);
    // Two enters with no leave between them, because the box was hidden when the pad's leave went
    // out. A component that pairs enters with leaves cannot expect them to balance across a hide.
    EXPECT_EQ(boxLog.Story("pad"), (std::vector<Kind>{Kind::TriggerEnter, Kind::TriggerEnter}));
}

// Showing a body clears the velocity it had when it was hidden but keeps one set while it was
// hidden, so a pooled object can be given its launch speed before it appears.
TEST(Contacts, ShownBodyStartsAtRestUnlessTheGameSetsAVelocity) {
    PhysicsScene s;
    auto* box = s.Box("box", {0, 10, 0});
    auto& body = *box->GetComponent<RigidBody>();
    body.SetVelocity({3, 0, 0});
    s.Step(10);
    ASSERT_LT(body.Velocity().y, -1.0f);
    box->SetActive(false);
    box->SetActive(true);
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    box->SetActive(false);
    body.SetVelocity({0, 7, 0});
    box->SetActive(true);
    EXPECT_EQ(body.Velocity(), glm::vec3(0, 7, 0));
}

TEST(Contacts, ObjectEndedInACallbackGetsNoFurtherCallbacks) {
    struct Case {
        const char* name;
        Killer::Mode mode;
        bool aHearsB, bHearsA; // whether each got the begin from the other
        bool aEnds, bEnds;     // whether each left the world
    };
    // The begin reaches a before b. An object that ends itself does not keep the other from
    // hearing its own begin, so both logs hold one in the first two cases. When a destroys b, b is
    // out before its turn and hears nothing, while a stays and hears the end.
    const Case cases[] = {
        {"both destroy themselves", Killer::Mode::DestroySelf, true, true, true, true},
        {"both hide themselves (pool release)", Killer::Mode::HideSelf, true, true, true, true},
        {"the first destroys the other", Killer::Mode::DestroyOther, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        auto* ground = s.Ground();
        auto* a = s.Soldier("a", {-0.5f, 0, 0});
        auto* b = s.Soldier("b", {0.5f, 0, 0});
        auto& groundLog = s.Log<ContactLog>(ground);
        ContactRecord aLog, bLog; // a and b may be gone when they are read
        // The log is added before the Killer because components hear a callback in the order they
        // were added; behind the Killer it could miss the very begin that ends its object.
        a->AddComponent<ContactLog>(&aLog);
        b->AddComponent<ContactLog>(&bLog);
        a->AddComponent<Killer>(c.mode);
        if (c.mode != Killer::Mode::DestroyOther) b->AddComponent<Killer>(c.mode);
        s.Step(5); // both stand on the ground
        a->GetComponent<RigidBody>()->SetVelocity({2, 0, 0});
        b->GetComponent<RigidBody>()->SetVelocity({-2, 0, 0});
        // The ground hears an end when either soldier leaves, which makes it a witness for all
        // three cases. The soldiers' own logs cannot serve, since a side that left hears no end.
        const int steps = StepUntil(s, groundLog, Kind::End, "", 60);
        ASSERT_GT(steps, 0) << "the soldiers never met";
        const uint64_t met = s.engine.FixedStepCount();
        s.Step(5);

        EXPECT_EQ(aLog.Count(Kind::Begin, "b"), c.aHearsB ? 1 : 0);
        EXPECT_EQ(bLog.Count(Kind::Begin, "a"), c.bHearsA ? 1 : 0);
        const std::pair<ContactRecord*, bool> sides[] = {{&aLog, c.aEnds}, {&bLog, c.bEnds}};
        for (const auto& [log, left] : sides) {
            if (!left) continue;
            for (const auto& e : log->entries)
                EXPECT_LE(e.step, met) << "callback after leaving";
            EXPECT_EQ(log->Count(Kind::End), 0) << "a side that left hears no end";
        }
        if (!c.aEnds) {
            EXPECT_EQ(aLog.Story("b"), (std::vector<Kind>{Kind::Begin, Kind::End}));
        }
        // The ground hears the end of each leaver in the same step, while the leaver still exists.
        EXPECT_EQ(groundLog.Count(Kind::End, "a"), c.aEnds ? 1 : 0);
        EXPECT_EQ(groundLog.Count(Kind::End, "b"), c.bEnds ? 1 : 0);
        for (const auto& e : groundLog.entries) {
            if (e.kind == Kind::End) {
                EXPECT_EQ(e.step, met);
            }
        }
    }
}

// Counterpart to hiding: a hidden object still yields an end for the others, while one destroyed
// between steps yields none. A component that tracks contacts must allow for a begin that is never
// closed.
TEST(Contacts, ObjectRemovedBetweenStepsLeavesNoEventBehind) {
    PhysicsScene s;
    auto* ground = s.Ground();
    auto* box = s.Box("box", {0, 0.52f, 0});
    auto& groundLog = s.Log<ContactLog>(ground);
    s.Step(5);
    ASSERT_EQ(groundLog.Count(Kind::Begin, "box"), 1);
    // Removed for good outside a step: there is no object left to name in an end.
    s.engine.Destroy(box);
    const size_t seen = groundLog.entries.size();
    s.Step(3);
    EXPECT_EQ(groundLog.entries.size(), seen);
    EXPECT_EQ(s.world.ContactCount(), 0);
    EXPECT_EQ(s.world.BodyCount(), 0);
}

TEST(Contacts, DeliveryOrderFollowsCreationNotPlacement) {
    PhysicsScene s;
    auto* ground = s.Ground();
    auto& groundLog = s.Log<ContactLog>(ground);
    // Created in name order, placed in the opposite order along x, all landing in the same step.
    const std::vector<std::string> names = {"b0", "b1", "b2", "b3", "b4"};
    // b0 stands at x = 8, b1 at 4, down to b4 at -8, so an order taken from the position along x
    // would give the names backwards. The equal height makes them land together, which leaves no
    // difference in time to sort them.
    for (size_t i = 0; i < names.size(); ++i)
        s.Box(names[i], {8.0f - 4.0f * float(i), 1.0f, float(i % 2)});
    s.Step(40);
    std::vector<std::string> begins;
    for (const auto& e : groundLog.entries)
        if (e.kind == Kind::Begin) begins.push_back(e.other);
    EXPECT_EQ(begins, names);
    for (const auto& e : groundLog.entries) {
        if (e.kind == Kind::Begin) {
            EXPECT_EQ(e.step, groundLog.entries.front().step);
        }
    }
    // Continues keep the order in which the pairs began.
    std::vector<std::string> last;
    for (const auto& e : groundLog.entries)
        if (e.step == s.engine.FixedStepCount()) last.push_back(e.other);
    EXPECT_EQ(last, names);
}

TEST(Contacts, ChildCollidersReportTheirOwnColliderAndReachTheBody) {
    PhysicsScene s;
    auto* ground = s.Ground();
    GameObject* root = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    {
        Engine::BuildScope scope(s.engine);
        root = s.engine.CreateObject("dumbbell");
        root->transform().SetPosition({0, 2, 0});
        root->transform().SetEulerAngles({0, 0, 20}); // left end lower
        root->AddComponent<RigidBody>(2.0f);
        left = s.engine.CreateObject("left", root);
        left->transform().SetLocalPosition({-1, 0, 0});
        left->AddComponent<SphereCollider>(0.5f);
        right = s.engine.CreateObject("right", root);
        right->transform().SetLocalPosition({1, 0, 0});
        right->AddComponent<SphereCollider>(0.5f);
    }
    auto& groundLog = s.Log<ContactLog>(ground);
    auto& rootLog = s.Log<ContactLog>(root);
    auto& leftLog = s.Log<ContactLog>(left);
    s.Step(150);

    ASSERT_FALSE(groundLog.entries.empty());
    // Tilted by 20 degrees, the left ball hangs sin(20°) = 0.34 m below the root and the right one
    // as far above it, so the left one lands first.
    EXPECT_EQ(groundLog.entries.front().other, "left");
    EXPECT_EQ(groundLog.entries.front().otherCollider, left->GetComponent<Collider>());
    for (const auto& e : groundLog.entries)
        EXPECT_TRUE(e.other == "left" || e.other == "right") << e.other;
    for (const auto& e : leftLog.entries)
        EXPECT_EQ(e.other, "ground");
    EXPECT_EQ(rootLog.Count(Kind::Begin, "ground"), groundLog.Count(Kind::Begin))
        << "the body's object hears every contact of its colliders";
    EXPECT_EQ(rootLog.entries.back().kind, Kind::Continue);
    // One body but two contacts: they are counted per pair of colliders, not per pair of bodies.
    EXPECT_EQ(s.world.ContactCount(), 2);
    // Both balls rest on the ground: the bar is level at the balls' centre height.
    EXPECT_NEAR(root->transform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(left->transform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(right->transform().Position().y, 0.5f, 0.02f);
}

namespace {

// Notes its name in a shared list on each "continue"; the first one it hears may add another
// listener to its object.
struct ContinueNote : Component {
    ContinueNote(std::vector<std::string>* notes, std::string name, bool addsOne = false)
        : notes(notes), name(std::move(name)), addsOne(addsOne) {}
    std::vector<std::string>* notes;
    std::string name;
    bool addsOne;
    void OnContactContinue(const Contact&) override {
        notes->push_back(name);
        if (addsOne) {
            // Cleared before the new note is added, so the object gains one listener and not one
            // per delivery. The new note is built with addsOne false and adds nothing itself. The
            // component list grows here while a delivery to the same object is under way.
            addsOne = false;
            gameObject().AddComponent<ContinueNote>(notes, "late");
        }
    }
    bool HearsContactContinue() const override { return true; }
};

// Overrides the handler but does not say it listens: never called.
struct DeafNote : ContinueNote {
    using ContinueNote::ContinueNote;
    bool HearsContactContinue() const override { return false; }
};

} // namespace

TEST(Contacts, ContinueReachesTheShownListenersInOrderAndOneAddedByAHandlerAtOnce) {
    PhysicsScene s;
    s.Ground();
    auto* box = s.Box("box", {0, 0.5f, 0});
    std::vector<std::string> notes;
    box->AddComponent<DeafNote>(&notes, "deaf");
    box->AddComponent<ContinueNote>(&notes, "first", true);
    box->AddComponent<ContinueNote>(&notes, "hidden").SetEnabled(false);
    box->AddComponent<ContactLog>();
    box->AddComponent<ContinueNote>(&notes, "second");
    auto& log = *box->GetComponent<ContactLog>();

    // Stops in the first step that logs a continue, so the notes hold exactly one delivery and can
    // be compared name by name.
    ASSERT_GT(StepUntil(s, log, Kind::Continue, "ground", 20), 0) << "the box never rested";
    EXPECT_EQ(notes, (std::vector<std::string>{"first", "second", "late"}))
        << "in the order they were added, the added one in the same delivery";
    notes.clear();
    s.Step();
    EXPECT_EQ(notes, (std::vector<std::string>{"first", "second", "late"}));
    notes.clear();
    box->SetActive(false);
    s.Step();
    EXPECT_TRUE(notes.empty()) << "a hidden object hears nothing";
}
