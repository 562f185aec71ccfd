/*
 * Checks how rigid bodies behave when driven through the engine's components and transforms. A
 * test builds its own PhysicsScene, adds objects, changes settings or transforms between steps,
 * advances a fixed number of 0.02 s steps, and reads positions and velocities back from the same
 * components. Nothing carries over from one test to the next. Expected values are mostly worked
 * out from the step count, so changing a step count or a start position means recomputing them.
 */
#include "PhysicsScene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bb;
using bbtest::ContactLog;
using bbtest::PhysicsScene;
using Kind = GameObject::ContactKind;

namespace {

// The largest cosine between world up and one of the object's six face normals.
float FaceUpCosine(const GameObject& o) {
    const glm::quat q = o.transform().Rotation();
    float best = -1.0f;
    for (const glm::vec3 axis : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}) {
        // Opposite faces have opposite normals, so the absolute value lets three axes stand for
        // six faces. The result is 1 for a box lying flat and about 0.577 for one balanced on a
        // corner.
        best = std::max(best, std::fabs((q * axis).y));
    }
    return best;
}

// Moves its object along x every fixed step, the way game code moves a kinematic obstacle.
struct Slider : Component {
    explicit Slider(float speed) : speed(speed) {}
    float speed;
    void OnFixedStep() override { transform().Translate({speed * float(engine().DeltaTime()), 0, 0}); }
};

} // namespace

TEST(Bodies, ThrownSpinningDieSettlesOnAFace) {
    // The explicit seed feeds the random spins below, so the same throws come up on each run.
    PhysicsScene s(12345);
    s.Ground();
    // The die's own material; the game tunes its die the same way.
    auto makeDie = [&](int i) {
        auto* die = s.Box("die" + std::to_string(i), {-6.0f + 4.0f * float(i), 1.0f, -8.0f});
        die->GetComponent<BoxCollider>()->SetRestitution(0.2f);
        die->GetComponent<RigidBody>()->SetAngularDamping(0.8f);
        return die;
    };
    std::vector<GameObject*> dice;
    for (int i = 0; i < 4; ++i) {
        auto* die = makeDie(i);
        auto& body = *die->GetComponent<RigidBody>();
        Random& r = s.engine.random();
        // The game's throw: a ballistic launch and a spin (a, 1, b) * k.
        const int a = r.RangeInclusive(-1, 1), b = r.RangeInclusive(-1, 1), k = r.RangeInclusive(2, 19);
        // Scaling by the mass makes the change in velocity (0, 8, 5) whatever the die weighs.
        body.AddImpulse(glm::vec3(0.0f, 8.0f, 5.0f) * body.Mass());
        body.SetAngularVelocity(glm::vec3(float(a), 1.0f, float(b)) * float(k));
        dice.push_back(die);
    }
    s.Step(300); // 1.6 s of flight, then tumbling
    for (auto* die : dice) {
        SCOPED_TRACE(die->Name());
        auto& body = *die->GetComponent<RigidBody>();
        EXPECT_LT(glm::length(body.Velocity()), 0.05f);
        EXPECT_LT(glm::length(body.AngularVelocity()), 0.05f);
        EXPECT_GT(FaceUpCosine(*die), std::cos(glm::radians(2.0f))) << "rests flat on one face";
        // The die is one unit wide, so its centre rests half a unit above the ground.
        EXPECT_NEAR(die->transform().Position().y, 0.5f, 0.02f);
        EXPECT_GT(die->transform().Position().z, -7.0f) << "it did fly";
    }
    // Sleep is checked only after another 3 s, because a body has to stay slow for a while before
    // it is put to sleep.
    s.Step(150);
    for (auto* die : dice)
        EXPECT_TRUE(die->GetComponent<RigidBody>()->IsSleeping()) << die->Name();
}

TEST(Bodies, FrozenRotationKeepsAPushedCapsuleUpright) {
    // The unfrozen run is the control: it shows that the same hit is strong enough to topple the
    // capsule, so the frozen result means something.
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        PhysicsScene s;
        s.Ground();
        auto* soldier = s.Soldier("soldier", {0, 0, 0});
        if (!frozen) soldier->GetComponent<RigidBody>()->SetFreezeRotation(Axes::None);
        s.Step(10);
        // A box hits it high on the side, then the soldier is shoved.
        auto* box = s.Box("box", {-3, 1.4f, 0}, glm::vec3(0.4f), 2.0f);
        auto& boxBody = *box->GetComponent<RigidBody>();
        // Without gravity the box flies level at 1.4 and covers up to 6 m in the 30 steps, enough
        // to cross the 3 m to the soldier.
        boxBody.SetUseGravity(false);
        boxBody.SetVelocity({10, 0, 0});
        s.Step(30);
        soldier->GetComponent<RigidBody>()->AddImpulse({0, 0, 3});
        s.Step(60);
        const glm::vec3 up = soldier->transform().Up();
        const glm::vec3 pos = soldier->transform().Position();
        if (frozen) {
            EXPECT_NEAR(up.y, 1.0f, 1e-5f);
            EXPECT_NEAR(soldier->transform().Forward().z, 1.0f, 1e-5f) << "no turn about y either";
            EXPECT_GT(glm::length(glm::vec2(pos.x, pos.z)), 0.3f) << "it was pushed";
            EXPECT_NEAR(pos.y, 0.0f, 0.02f) << "still standing on its feet";
        } else {
            EXPECT_LT(up.y, 0.5f) << "without the freeze the same hit knocks it over";
        }
    }
}

TEST(Bodies, KinematicBodyMovedByItsTransformPushesDynamicOnes) {
    PhysicsScene s;
    s.Ground();
    auto* pusher = s.Box("pusher", {-3, 0.5f, 0}, glm::vec3(1, 1, 2));
    pusher->GetComponent<RigidBody>()->SetKinematic(true);
    pusher->AddComponent<Slider>(2.0f);
    auto* crate = s.Box("crate", {0, 0.5f, 0});
    crate->GetComponent<BoxCollider>()->SetFriction(0.1f);
    auto& crateLog = s.Log<ContactLog>(crate);
    s.Step(100);
    // 100 steps of 2 * 0.02 m take the pusher from -3 to 1. Any push back from the crate would
    // show up here.
    const float px = pusher->transform().Position().x;
    EXPECT_NEAR(px, 1.0f, 1e-4f) << "physics never moves a kinematic body";
    EXPECT_NEAR(pusher->transform().Position().y, 0.5f, 1e-6f);
    // The contact lasts for many steps but may begin only once; a second Begin would mean the
    // crate had bounced off and been hit again.
    EXPECT_EQ(crateLog.Count(Kind::Begin, "pusher"), 1);
    // The two half widths add up to 1, so the crate's centre belongs about 1 ahead of the
    // pusher's; 0.95 leaves 0.05 for overlap.
    EXPECT_GT(crate->transform().Position().x, px + 0.95f) << "pushed ahead, not passed through";
    EXPECT_NEAR(crate->GetComponent<RigidBody>()->Velocity().x, 2.0f, 0.5f);
}

TEST(Bodies, MovingADynamicBodysTransformTeleportsItAndKeepsItsVelocity) {
    PhysicsScene s;
    auto* box = s.Box("box", {0, 0, 0});
    auto& body = *box->GetComponent<RigidBody>();
    body.SetUseGravity(false);
    body.SetVelocity({1, 0, 0});
    s.Step(10);
    EXPECT_NEAR(box->transform().Position().x, 0.2f, 1e-5f);
    box->transform().SetPosition({5, 5, 5});
    box->transform().SetEulerAngles({0, 90, 0});
    s.Step();
    // The 5 m jump counts as a teleport, not as motion: the step adds only 1 * 0.02 to the new
    // place, and the velocity checked below is unchanged.
    EXPECT_NEAR(box->transform().Position().x, 5.02f, 1e-5f);
    EXPECT_NEAR(box->transform().Position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(box->transform().Forward().x, 1.0f, 1e-5f);
    EXPECT_EQ(body.Velocity(), glm::vec3(1, 0, 0));
}

TEST(Bodies, SettingsActAsDocumented) {
    PhysicsScene s;
    float x = 0.0f; // far apart, so they never touch
    auto body = [&](const std::string& name) -> RigidBody& {
        x += 10.0f;
        return *s.Box(name, {x, 0, 0}, glm::vec3(1), 2.0f)->GetComponent<RigidBody>();
    };
    auto& drifting = body("drifting");
    drifting.SetUseGravity(false);
    drifting.SetVelocity({0, 0, 3});
    auto& damped = body("damped");
    damped.SetUseGravity(false);
    damped.SetLinearDamping(2.0f);
    damped.SetAngularDamping(2.0f);
    damped.SetVelocity({4, 0, 0});
    damped.SetAngularVelocity({0, 4, 0});
    auto& rail = body("rail");
    // Gravity stays on for this body and its velocity has a z part, so both frozen axes have
    // something to resist.
    rail.SetFreezePosition(Axes::Y | Axes::Z);
    rail.SetVelocity({1, 0, 1});
    auto& pushed = body("pushed");
    pushed.SetUseGravity(false);
    pushed.AddImpulse({0, 0, 6}); // mass 2: 3 m/s at once
    // Read before any step has run: an impulse changes the velocity immediately, while the force
    // below needs a step to act.
    EXPECT_EQ(pushed.Velocity(), glm::vec3(0, 0, 3));
    auto& forced = body("forced");
    forced.SetUseGravity(false);
    forced.AddForce({100, 0, 0}); // one step: 100 / 2 * 0.02 = 1 m/s
    auto& falling = body("falling");

    s.Step(50);
    EXPECT_EQ(drifting.Velocity(), glm::vec3(0, 0, 3));
    EXPECT_NEAR(drifting.gameObject().transform().Position().z, 3.0f, 1e-4f);
    // Each step divides the velocity by 1.04, which leaves about 0.141 of it after 50 steps: 4
    // becomes roughly 0.563.
    const float keep = std::pow(1.0f / (1.0f + 2.0f * 0.02f), 50.0f); // drag per second, stepped
    EXPECT_NEAR(damped.Velocity().x, 4.0f * keep, 1e-3f);
    EXPECT_NEAR(damped.AngularVelocity().y, 4.0f * keep, 1e-3f);
    EXPECT_EQ(rail.gameObject().transform().Position().y, 0.0f) << "gravity cannot move a frozen axis";
    EXPECT_EQ(rail.gameObject().transform().Position().z, 0.0f);
    // The rail is the third body made, so it starts at x = 30 and travels 1 m in the second
    // simulated.
    EXPECT_NEAR(rail.gameObject().transform().Position().x, 31.0f, 1e-4f);
    EXPECT_NEAR(forced.Velocity().x, 1.0f, 1e-5f) << "a force acts during one step only";
    EXPECT_NEAR(falling.Velocity().y, -9.81f, 1e-3f);
    // Velocity is updated before position, so n steps fall g * 0.02² * n(n + 1) / 2. For 50 steps
    // that is 5.003 m, against 4.905 m for the exact parabola; the second term is the difference.
    EXPECT_NEAR(falling.gameObject().transform().Position().y, -0.5f * 9.81f - 0.5f * 9.81f * 0.02f, 1e-3f)
        << "semi-implicit steps of exactly 0.02 s";
}

TEST(Bodies, ScaleSizesTheShapeAndAChangeRebuildsIt) {
    PhysicsScene s;
    s.Ground();
    auto* big = s.Box("big", {0, 3, 0});
    big->transform().SetLocalScale(glm::vec3(2.0f));
    auto* soldier = s.Soldier("soldier", {3, 0.2f, 0});
    soldier->transform().SetLocalScale(glm::vec3(1.2f));
    s.Step(100);
    EXPECT_NEAR(big->transform().Position().y, 1.0f, 0.02f);
    EXPECT_NEAR(soldier->transform().Position().y, 0.0f, 0.02f) << "the feet stay on the ground when scaled";
    // Velocity is set before the scale changes, so it has to survive the rebuild. The shrunken box
    // hangs 0.75 above the ground and drifts along x while it drops.
    big->GetComponent<RigidBody>()->SetVelocity({0.5f, 0, 0});
    big->transform().SetLocalScale(glm::vec3(0.5f));
    s.Step(100);
    EXPECT_NEAR(big->transform().Position().y, 0.25f, 0.02f);
    EXPECT_GT(big->transform().Position().x, 0.01f) << "a rebuild keeps the velocity";
}

TEST(Bodies, PooledBodyRespawnsWhereItIsPlacedAtRest) {
    PhysicsScene s;
    s.Ground();
    s.engine.templates().Register("crate", [](Engine& e) {
        auto* o = e.CreateObject("crate");
        o->AddComponent<RigidBody>();
        o->AddComponent<BoxCollider>();
        return o;
    });
    auto* crate = s.engine.pool().Spawn("crate", {0, 5, 0}, glm::quat(1, 0, 0, 0));
    s.Step(30);
    // Makes sure the crate is falling fast when released, otherwise the check for a fresh start
    // after the respawn would prove nothing.
    ASSERT_LT(crate->GetComponent<RigidBody>()->Velocity().y, -3.0f);
    s.engine.pool().Release(crate);
    s.Step(5);
    // The ground is still in the scene, so this count covers rigid bodies and not bare colliders.
    EXPECT_EQ(s.world.BodyCount(), 0);
    auto* again = s.engine.pool().Spawn("crate", {4, 3, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_EQ(again, crate) << "the pool reuses the copy";
    s.Step();
    EXPECT_NEAR(again->transform().Position().x, 4.0f, 1e-5f);
    // Exactly one step of gravity, about -0.196 m/s: the speed from the first life is gone.
    EXPECT_NEAR(again->GetComponent<RigidBody>()->Velocity().y, -9.81f * 0.02f, 1e-4f);
    s.Step(100);
    EXPECT_NEAR(again->transform().Position().y, 0.5f, 0.02f);
}

TEST(Bodies, SleepingBodyWakesWhenItsSupportMoves) {
    PhysicsScene s;
    auto* ground = s.Ground();
    auto* sleeper = s.Box("sleeper", {0, 0.5f, 0});
    auto* insomniac = s.Box("insomniac", {3, 0.5f, 0});
    // The control case: a body that never sleeps falls anyway, so only the sleeper shows whether
    // moving the ground wakes what rests on it.
    insomniac->GetComponent<RigidBody>()->SetCanSleep(false);
    s.Step(200);
    ASSERT_TRUE(sleeper->GetComponent<RigidBody>()->IsSleeping());
    EXPECT_FALSE(insomniac->GetComponent<RigidBody>()->IsSleeping());
    ground->transform().SetPosition({0, -3, 0});
    // 0.6 s of free fall is about 1.8 m, which takes a centre from 0.5 to about -1.3, still above
    // the lowered ground.
    s.Step(30);
    EXPECT_LT(sleeper->transform().Position().y, -0.5f) << "the support moved away: it falls";
    EXPECT_LT(insomniac->transform().Position().y, -0.5f);
}

// The broadphase cannot grow: past its capacity newcomers stay out, the log says so once, and what is
// already in the world keeps simulating.
TEST(Bodies, AFullWorldLeavesNewcomersOutAndKeepsSimulating) {
    PhysicsScene s;
    std::vector<std::string> warnings;
    s.engine.log().SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    auto* falling = s.Box("falling", {0, 50, 0});
    // This step puts the falling box into the world before the posts use up the room.
    s.Step();
    ASSERT_EQ(s.world.BodyCount(), 1);
    {
        Engine::BuildScope scope(s.engine);
        // Small posts on a diagonal, clear of each other and of the falling box: each new one sorts
        // in last on every axis, so filling the world stays cheap.
        for (int i = 1; i < PhysicsWorld::Capacity() + 3; ++i) {
            auto* post = s.engine.CreateObject("post");
            post->transform().SetPosition(glm::vec3(2.0f + float(i) * 0.06f));
            // A collider without a rigid body: it takes up broadphase room but is not counted by
            // BodyCount.
            post->AddComponent<BoxCollider>(glm::vec3(0.05f));
        }
    }
    auto* late = s.Box("late", {0, 50, 10});
    const float startY = falling->transform().Position().y;
    s.Step(10);
    EXPECT_EQ(s.world.BodyCount(), 1) << "the late body finds no room";
    EXPECT_LT(falling->transform().Position().y, startY - 0.1f);
    // With no body in the world to move it, the object stays where it was placed.
    EXPECT_FLOAT_EQ(late->transform().Position().y, 50.0f);
    // Several objects were turned away, posts as well as the late box, yet only one warning may
    // appear.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("physics"), std::string::npos);
}
