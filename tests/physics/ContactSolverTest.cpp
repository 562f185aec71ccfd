// The solver's own row kernels against the library's scalar reference: same impulses, same body
// velocity changes, for every kind of row the contact solver runs.
#include "detail/ContactSolver.h"

#include <gtest/gtest.h>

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

} // namespace
