// The solver's own row kernels against the library's scalar reference: same impulses, same body
// velocity changes, for every kind of row the contact solver runs.
#include "detail/ContactSolver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using bb::detail::ContactSolver;

// Exposes the kernels a solver would run.
template <class Base> struct Kernels : Base {
    btSingleConstraintRowSolver Generic() const { return this->m_resolveSingleConstraintRowGeneric; }
    btSingleConstraintRowSolver LowerLimit() const { return this->m_resolveSingleConstraintRowLowerLimit; }
    btSingleConstraintRowSolver Split() const { return this->m_resolveSplitPenetrationImpulse; }
};

btVector3 V(float x, float y, float z) {
    return btVector3(x, y, z);
}

struct BodyCase {
    bool moves; // false: the shared fixed body, which never takes an impulse
    btVector3 invMass, linearFactor, angularFactor;
    btVector3 deltaLinear, deltaAngular, push, turn;
};

struct RowCase {
    std::string name;
    BodyCase a, b;
    btVector3 normal1, relpos1CrossNormal, normal2, relpos2CrossNormal, angularA, angularB;
    float rhs, rhsPenetration, cfm, jacDiagABInv, lower, upper, applied, appliedPush;
};

const BodyCase kDynamic{true,
                        V(1, 1, 1),
                        V(1, 1, 1),
                        V(1, 1, 1),
                        V(0.3f, -0.2f, 0.1f),
                        V(0.05f, 0.4f, -0.3f),
                        V(0.01f, 0.02f, -0.03f),
                        V(0.0f, 0.1f, 0.0f)};
// A soldier: rotation frozen, height frozen, half the inverse mass.
const BodyCase kUpright{true,       V(0.5f, 0.5f, 0.5f),    V(1, 0, 1), V(0, 0, 0), V(-0.6f, 0.0f, 0.9f),
                        V(0, 0, 0), V(0.02f, 0.0f, -0.01f), V(0, 0, 0)};
const BodyCase kFixed{false, V(0, 0, 0), V(1, 1, 1), V(1, 1, 1), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)};

const std::vector<RowCase>& Cases() {
    static const std::vector<RowCase> cases = {
        {"WithinLimits", kDynamic, kUpright, V(0, 0, 1), V(0.1f, -0.2f, 0), V(0, 0, -1), V(0, 0, 0), V(0.2f, 0.1f, 0),
         V(0, 0, 0), 0.8f, 0.05f, 0.0f, 0.7f, -2.0f, 2.0f, 0.3f, 0.02f},
        {"ClampedBelow", kUpright, kUpright, V(0.6f, 0, 0.8f), V(0, 0, 0), V(-0.6f, 0, -0.8f), V(0, 0, 0), V(0, 0, 0),
         V(0, 0, 0), -3.0f, -0.4f, 0.0f, 1.0f, 0.0f, 1e30f, 0.5f, 0.1f},
        {"ClampedAbove", kDynamic, kDynamic, V(1, 0, 0), V(0, 0.3f, 0), V(-1, 0, 0), V(0, -0.3f, 0), V(0, 0.2f, 0),
         V(0, -0.2f, 0), 5.0f, 0.0f, 0.01f, 0.4f, -0.25f, 0.25f, 0.1f, 0.0f},
        {"AgainstTheFixedBody", kUpright, kFixed, V(0, 0, -1), V(0, 0, 0), V(0, 0, 1), V(0, 0, 0), V(0, 0, 0),
         V(0, 0, 0), 1.2f, 0.3f, 0.0f, 2.0f, 0.0f, 1e30f, 0.0f, 0.0f},
        // A die landing on a soldier: the push has a height part and a turn the soldier may not take.
        {"FrozenAxes", kUpright, kDynamic, V(0.6f, 0.8f, 0), V(0.1f, 0, 0.2f), V(-0.6f, -0.8f, 0), V(0, 0.1f, 0),
         V(0.3f, 0.2f, 0.1f), V(-0.1f, 0.2f, 0), 2.0f, 0.5f, 0.0f, 0.8f, 0.0f, 1e30f, 0.2f, 0.1f},
        {"FixedFirst", kFixed, kDynamic, V(0, 1, 0), V(0, 0, 0), V(0, -1, 0), V(0.2f, 0, -0.1f), V(0, 0, 0),
         V(0.1f, 0, 0.3f), 0.6f, 0.2f, 0.001f, 0.9f, -0.5f, 0.5f, -0.1f, 0.05f},
    };
    return cases;
}

// One solver body and the rigid body it stands for (the kernels only look at whether it has one).
struct Body {
    explicit Body(const BodyCase& c) {
        if (c.moves) {
            original = std::make_unique<btRigidBody>(1.0f, nullptr, &shape);
            solver.m_originalBody = original.get();
        } else {
            solver.m_originalBody = nullptr;
        }
        solver.m_invMass = c.invMass;
        solver.m_linearFactor = c.linearFactor;
        solver.m_angularFactor = c.angularFactor;
        solver.m_deltaLinearVelocity = c.deltaLinear;
        solver.m_deltaAngularVelocity = c.deltaAngular;
        solver.m_pushVelocity = c.push;
        solver.m_turnVelocity = c.turn;
    }
    btSphereShape shape{0.5f};
    std::unique_ptr<btRigidBody> original;
    btSolverBody solver{};
};

btSolverConstraint Row(const RowCase& c) {
    btSolverConstraint row{};
    row.m_contactNormal1 = c.normal1;
    row.m_relpos1CrossNormal = c.relpos1CrossNormal;
    row.m_contactNormal2 = c.normal2;
    row.m_relpos2CrossNormal = c.relpos2CrossNormal;
    row.m_angularComponentA = c.angularA;
    row.m_angularComponentB = c.angularB;
    row.m_rhs = c.rhs;
    row.m_rhsPenetration = c.rhsPenetration;
    row.m_cfm = c.cfm;
    row.m_jacDiagABInv = c.jacDiagABInv;
    row.m_lowerLimit = c.lower;
    row.m_upperLimit = c.upper;
    row.m_appliedImpulse = c.applied;
    row.m_appliedPushImpulse = c.appliedPush;
    return row;
}

void ExpectNear(const btVector3& ours, const btVector3& reference, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(ours[i], reference[i], 1e-5f) << what << " axis " << i;
}

// Runs one kernel of each solver on identical copies of a case, several times in a row (as the
// iterations do), and compares everything the kernels write.
void Compare(btSingleConstraintRowSolver ours, btSingleConstraintRowSolver reference, const RowCase& c) {
    Body oursA(c.a), oursB(c.b), refA(c.a), refB(c.b);
    btSolverConstraint oursRow = Row(c), refRow = Row(c);
    for (int pass = 0; pass < 3; ++pass) {
        const btScalar oursResidual = ours(oursA.solver, oursB.solver, oursRow);
        const btScalar refResidual = reference(refA.solver, refB.solver, refRow);
        const std::string at = c.name + " pass " + std::to_string(pass);
        EXPECT_NEAR(oursResidual, refResidual, 1e-4f) << at;
        EXPECT_NEAR(oursRow.m_appliedImpulse, refRow.m_appliedImpulse, 1e-5f) << at;
        EXPECT_NEAR(oursRow.m_appliedPushImpulse, refRow.m_appliedPushImpulse, 1e-5f) << at;
        ExpectNear(oursA.solver.m_deltaLinearVelocity, refA.solver.m_deltaLinearVelocity, at + " A linear");
        ExpectNear(oursA.solver.m_deltaAngularVelocity, refA.solver.m_deltaAngularVelocity, at + " A angular");
        ExpectNear(oursB.solver.m_deltaLinearVelocity, refB.solver.m_deltaLinearVelocity, at + " B linear");
        ExpectNear(oursB.solver.m_deltaAngularVelocity, refB.solver.m_deltaAngularVelocity, at + " B angular");
        ExpectNear(oursA.solver.m_pushVelocity, refA.solver.m_pushVelocity, at + " A push");
        ExpectNear(oursA.solver.m_turnVelocity, refA.solver.m_turnVelocity, at + " A turn");
        ExpectNear(oursB.solver.m_pushVelocity, refB.solver.m_pushVelocity, at + " B push");
        ExpectNear(oursB.solver.m_turnVelocity, refB.solver.m_turnVelocity, at + " B turn");
    }
    // The fixed body stays still whatever the row asks.
    if (!c.a.moves) ExpectNear(oursA.solver.m_deltaLinearVelocity, c.a.deltaLinear, c.name + " fixed A");
    if (!c.b.moves) ExpectNear(oursB.solver.m_deltaLinearVelocity, c.b.deltaLinear, c.name + " fixed B");
}

class ContactSolverKernels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ours_.UsesOwnKernels()) GTEST_SKIP() << "the library's own kernels are in use";
    }
    Kernels<ContactSolver> ours_;
    Kernels<btSequentialImpulseConstraintSolver> library_;
};

TEST_F(ContactSolverKernels, MatchTheLibraryOnEveryKindOfRow) {
    for (const RowCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Compare(ours_.Generic(), library_.Generic(), c);
        Compare(ours_.LowerLimit(), library_.LowerLimit(), c);
        Compare(ours_.Split(), library_.Split(), c);
    }
}

// Bullet swaps its kernels back whenever the solver mode changes; ours must survive a solve.
TEST_F(ContactSolverKernels, StayInstalledAfterASolveInANewMode) {
    btSphereShape shape(0.5f);
    btRigidBody body(1.0f, nullptr, &shape, btVector3(0.1f, 0.1f, 0.1f));
    btCollisionObject* bodies[] = {&body};
    btContactSolverInfo info;
    info.m_solverMode |= SOLVER_RANDMIZE_ORDER;
    btCollisionDispatcher* noDispatcher = nullptr;
    ours_.solveGroup(bodies, 1, nullptr, 0, nullptr, 0, info, nullptr, noDispatcher);
    const Kernels<ContactSolver> fresh;
    EXPECT_EQ(ours_.Generic(), fresh.Generic());
    EXPECT_EQ(ours_.LowerLimit(), fresh.LowerLimit());
    EXPECT_EQ(ours_.Split(), fresh.Split());
    EXPECT_NE(ours_.Generic(), library_.Generic());
}

// The contact set-up as the library does it, for every pair, with our passes (and general rows).
struct LibrarySetUp : ContactSolver {
    void convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) override {
        btSequentialImpulseConstraintSolver::convertContacts(manifolds, numManifolds, info);
        // The library leaves the iteration override of contact rows unset; its rows are general ones.
        for (int i = 0; i < m_tmpSolverContactConstraintPool.size(); ++i)
            m_tmpSolverContactConstraintPool[i].m_overrideNumSolverIterations = 0;
        for (int i = 0; i < m_tmpSolverContactFrictionConstraintPool.size(); ++i)
            m_tmpSolverContactFrictionConstraintPool[i].m_overrideNumSolverIterations = 0;
    }
};

// A crowd like a match's: soldiers that slide on the plane and cannot turn marching into a
// kinematic wall and past static boxes, dice that tumble onto them and the ground, one soldier set
// spinning (so it takes the library's set-up), some bouncy.
template <class Solver> struct FrozenCrowd {
    FrozenCrowd() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 6;
        Add(0, &ground, btVector3(0, -0.5f, 0));
        btRigidBody& w = Add(0, &wall, btVector3(0, 0.5f, 0));
        w.setCollisionFlags((w.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
        w.setActivationState(DISABLE_DEACTIVATION);
        for (int i = 0; i < 3; ++i)
            Add(0, &obstacle, btVector3(-1.5f + 1.5f * i, 0.4f, 1.2f));
        for (int i = 0; i < 30; ++i) {
            const float side = i % 2 ? 1.0f : -1.0f;
            btRigidBody& b =
                Add(1, &soldier, btVector3(side * (0.6f + 0.45f * (i / 6)), 0.3f, -1.2f + 0.45f * (i % 6) + 0.01f * i));
            b.setAngularFactor(btVector3(0, 0, 0));
            b.setLinearFactor(btVector3(1, 0, 1));
            b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(btVector3(0, 0, 0));
            b.setFriction(0.2f);
            if (i % 7 == 3) b.setRestitution(0.5f);
            if (i == 11) b.setAngularVelocity(btVector3(0, 2, 0));
            soldiers.push_back(&b);
        }
        for (int i = 0; i < 6; ++i) {
            btRigidBody& d = Add(0.5f, &die, btVector3(-1.2f + 0.5f * i, 1.0f + 0.3f * i, -0.4f + 0.2f * i));
            d.setAngularVelocity(btVector3(1.0f * i, -2.0f, 0.5f));
            d.setFriction(0.5f);
        }
    }
    ~FrozenCrowd() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
    }
    btRigidBody& Add(float mass, btCollisionShape* shape, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
        return *bodies.back();
    }
    // Soldiers are moved into the wall by the game, as the march does; the wall drifts sideways.
    void Step(int step) {
        for (btRigidBody* s : soldiers) {
            btTransform t = s->getWorldTransform();
            const float x = t.getOrigin().x();
            t.setOrigin(t.getOrigin() + btVector3(x > 0 ? -0.03f : 0.03f, 0, 0));
            s->setWorldTransform(t);
        }
        btRigidBody& w = *bodies[1];
        btTransform t = w.getWorldTransform();
        t.setOrigin(btVector3(0, 0.5f, 0.2f * btSin(0.05f * step)));
        w.setWorldTransform(t);
        world.stepSimulation(1.0f / 50, 0, 1.0f / 50);
    }
    // Touching pairs of two bodies that cannot turn (the set-up's own case).
    int FrozenPairs() {
        int pairs = 0;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const auto* a = btRigidBody::upcast(m->getBody0());
            const auto* b = btRigidBody::upcast(m->getBody1());
            const auto frozen = [](const btRigidBody* r) {
                return r->getInvMass() == 0 || r->getAngularFactor().isZero();
            };
            if (m->getNumContacts() > 0 && frozen(a) && frozen(b)) ++pairs;
        }
        return pairs;
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    Solver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape ground{btVector3(10, 0.5f, 10)};
    btBoxShape wall{btVector3(0.3f, 0.5f, 3)};
    btBoxShape obstacle{btVector3(0.3f, 0.4f, 0.3f)};
    btSphereShape soldier{0.22f};
    btBoxShape die{btVector3(0.12f, 0.12f, 0.12f)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> soldiers;
};

bool SameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}

// Leaving out the rotation terms of bodies that cannot turn must not move a single bit: every
// body's pose and velocities after every step, and the impulses kept for warm starting.
TEST(ContactSolverSetUp, BodiesThatCannotTurnPlayBitForBitAsTheLibrarysSetUp) {
    auto library = std::make_unique<FrozenCrowd<LibrarySetUp>>();
    auto ours = std::make_unique<FrozenCrowd<ContactSolver>>();
    int frozenPairs = 0;
    for (int step = 0; step < 200; ++step) {
        library->Step(step);
        ours->Step(step);
        frozenPairs += ours->FrozenPairs();
        for (size_t i = 0; i < library->bodies.size(); ++i) {
            const btRigidBody& a = *library->bodies[i];
            const btRigidBody& b = *ours->bodies[i];
            const btTransform& ta = a.getWorldTransform();
            const btTransform& tb = b.getWorldTransform();
            ASSERT_TRUE(SameBits(ta.getOrigin(), tb.getOrigin()) && SameBits(ta.getBasis()[0], tb.getBasis()[0]) &&
                        SameBits(ta.getBasis()[1], tb.getBasis()[1]) && SameBits(ta.getBasis()[2], tb.getBasis()[2]))
                << "body " << i << " at step " << step;
            ASSERT_TRUE(SameBits(a.getLinearVelocity(), b.getLinearVelocity())) << "body " << i << " at step " << step;
            ASSERT_TRUE(SameBits(a.getAngularVelocity(), b.getAngularVelocity()))
                << "body " << i << " at step " << step;
        }
        ASSERT_EQ(library->dispatcher.getNumManifolds(), ours->dispatcher.getNumManifolds()) << "step " << step;
        for (int m = 0; m < library->dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* a = library->dispatcher.getManifoldByIndexInternal(m);
            const btPersistentManifold* b = ours->dispatcher.getManifoldByIndexInternal(m);
            ASSERT_EQ(a->getNumContacts(), b->getNumContacts()) << "step " << step;
            for (int p = 0; p < a->getNumContacts(); ++p) {
                const btManifoldPoint& pa = a->getContactPoint(p);
                const btManifoldPoint& pb = b->getContactPoint(p);
                ASSERT_EQ(0, std::memcmp(&pa.m_appliedImpulse, &pb.m_appliedImpulse, sizeof(btScalar)))
                    << "step " << step;
                ASSERT_EQ(0, std::memcmp(&pa.m_appliedImpulseLateral1, &pb.m_appliedImpulseLateral1, sizeof(btScalar)))
                    << "step " << step;
                ASSERT_TRUE(SameBits(pa.m_lateralFrictionDir1, pb.m_lateralFrictionDir1)) << "step " << step;
            }
        }
    }
    // The crowd did press into the wall and each other (many pairs of the set-up's own case).
    EXPECT_GT(frozenPairs, 2000);
}

} // namespace
