#include "detail/ContactSolver.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BB_SOLVER_SSE 1
#endif

namespace bb::detail {

#ifdef BB_SOLVER_SSE
namespace {

inline __m128 Load(const btVector3& v) {
    return _mm_loadu_ps(v.m_floats);
}
inline void Store(btVector3& v, __m128 x) {
    _mm_storeu_ps(v.m_floats, x);
}
// x + y + z of a lane-wise product sum; the fourth lane is padding and may hold anything.
inline float Sum3(__m128 p) {
    const __m128 xy = _mm_add_ss(p, _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_cvtss_f32(_mm_add_ss(xy, _mm_movehl_ps(p, p)));
}

// Velocity change of the row's relative motion, from the solver bodies' accumulated deltas (or the
// split-impulse push and turn velocities).
inline float RowVelocity(const btSolverConstraint& c, const btVector3& linA, const btVector3& angA,
                         const btVector3& linB, const btVector3& angB) {
    __m128 p = _mm_mul_ps(Load(c.m_contactNormal1), Load(linA));
    p = _mm_add_ps(p, _mm_mul_ps(Load(c.m_relpos1CrossNormal), Load(angA)));
    p = _mm_add_ps(p, _mm_mul_ps(Load(c.m_contactNormal2), Load(linB)));
    p = _mm_add_ps(p, _mm_mul_ps(Load(c.m_relpos2CrossNormal), Load(angB)));
    return Sum3(p);
}

// Applies an impulse of the row to one body. A body without an original (the shared fixed body)
// never moves.
inline void Apply(btSolverBody& body, btVector3& lin, btVector3& ang, const btVector3& normal,
                  const btVector3& angularComponent, __m128 impulse) {
    if (!body.m_originalBody) return;
    const __m128 linear = _mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.m_invMass)), Load(body.m_linearFactor));
    Store(lin, _mm_add_ps(Load(lin), _mm_mul_ps(linear, impulse)));
    const __m128 angular = _mm_mul_ps(Load(angularComponent), Load(body.m_angularFactor));
    Store(ang, _mm_add_ps(Load(ang), _mm_mul_ps(angular, impulse)));
}

// Returns the impulse change scaled back to a velocity, which Bullet squares into its residual.
inline btScalar Residual(float delta, const btSolverConstraint& c) {
    return delta * (btScalar(1) / c.m_jacDiagABInv);
}

btScalar RowGeneric(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    const float dv = RowVelocity(c, a.m_deltaLinearVelocity, a.m_deltaAngularVelocity, b.m_deltaLinearVelocity,
                                 b.m_deltaAngularVelocity);
    float delta = c.m_rhs - c.m_appliedImpulse * c.m_cfm - dv * c.m_jacDiagABInv;
    const float sum = c.m_appliedImpulse + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (sum > c.m_upperLimit) {
        delta = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    const __m128 impulse = _mm_set1_ps(delta);
    Apply(a, a.m_deltaLinearVelocity, a.m_deltaAngularVelocity, c.m_contactNormal1, c.m_angularComponentA, impulse);
    Apply(b, b.m_deltaLinearVelocity, b.m_deltaAngularVelocity, c.m_contactNormal2, c.m_angularComponentB, impulse);
    return Residual(delta, c);
}

// Contact rows: pushing only, no upper bound.
btScalar RowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    const float dv = RowVelocity(c, a.m_deltaLinearVelocity, a.m_deltaAngularVelocity, b.m_deltaLinearVelocity,
                                 b.m_deltaAngularVelocity);
    float delta = c.m_rhs - c.m_appliedImpulse * c.m_cfm - dv * c.m_jacDiagABInv;
    const float sum = c.m_appliedImpulse + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    const __m128 impulse = _mm_set1_ps(delta);
    Apply(a, a.m_deltaLinearVelocity, a.m_deltaAngularVelocity, c.m_contactNormal1, c.m_angularComponentA, impulse);
    Apply(b, b.m_deltaLinearVelocity, b.m_deltaAngularVelocity, c.m_contactNormal2, c.m_angularComponentB, impulse);
    return Residual(delta, c);
}

// Penetration recovery kept apart from the velocities (split impulse): works on push and turn.
btScalar RowSplitPenetration(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    if (!c.m_rhsPenetration) return 0;
    const float dv = RowVelocity(c, a.m_pushVelocity, a.m_turnVelocity, b.m_pushVelocity, b.m_turnVelocity);
    float delta = c.m_rhsPenetration - c.m_appliedPushImpulse * c.m_cfm - dv * c.m_jacDiagABInv;
    const float sum = c.m_appliedPushImpulse + delta;
    if (sum < c.m_lowerLimit) {
        delta = c.m_lowerLimit - c.m_appliedPushImpulse;
        c.m_appliedPushImpulse = c.m_lowerLimit;
    } else {
        c.m_appliedPushImpulse = sum;
    }
    const __m128 impulse = _mm_set1_ps(delta);
    Apply(a, a.m_pushVelocity, a.m_turnVelocity, c.m_contactNormal1, c.m_angularComponentA, impulse);
    Apply(b, b.m_pushVelocity, b.m_turnVelocity, c.m_contactNormal2, c.m_angularComponentB, impulse);
    return Residual(delta, c);
}

} // namespace
#endif

ContactSolver::ContactSolver() {
#ifdef BB_SOLVER_SSE
    // A library built with its own SIMD kernels keeps them.
    ownKernels_ = getActiveConstraintRowSolverGeneric() == getScalarConstraintRowSolverGeneric();
#endif
    InstallKernels();
}

void ContactSolver::InstallKernels() {
#ifdef BB_SOLVER_SSE
    if (!ownKernels_) return;
    m_resolveSingleConstraintRowGeneric = &RowGeneric;
    m_resolveSingleConstraintRowLowerLimit = &RowLowerLimit;
    m_resolveSplitPenetrationImpulse = &RowSplitPenetration;
#endif
}

btScalar ContactSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                     btPersistentManifold** manifolds, int numManifolds,
                                                     btTypedConstraint** constraints, int numConstraints,
                                                     const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
    const btScalar result = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    InstallKernels();
    return result;
}

} // namespace bb::detail
