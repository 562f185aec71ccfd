#include "detail/ContactSolver.h"

#include "detail/Prefetch.h"

#include <cmath>

#include <algorithm>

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

// The fourth lane cleared, as Bullet's three-component vectors keep it.
inline void StoreXYZ(btVector3& v, __m128 x) {
    Store(v, _mm_and_ps(x, _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1))));
}
inline __m128 Negate(__m128 x) {
    return _mm_xor_ps(x, _mm_set1_ps(-0.0f));
}
// a × b as btVector3::cross: (ay·bz − az·by, az·bx − ax·bz, ax·by − ay·bx).
inline __m128 Cross(__m128 a, __m128 b) {
    const __m128 ayzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 bzxy = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 azxy = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 byzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    return _mm_sub_ps(_mm_mul_ps(ayzx, bzxy), _mm_mul_ps(azxy, byzx));
}

inline __m128 Select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// The clamp of a row's accumulated impulse: below the lower limit the total becomes the limit and
// the change what reaches it, else the total takes the change (the change itself is kept, not
// recomputed from the totals). Selected instead of branched: whether a row clamps is data, and a
// misguessed branch stalls the chain of rows through their shared bodies. A NaN sum takes the
// unclamped side, as a branch on `sum < lower` does.
inline void ClampLower(float& delta, btScalar& applied, float lower) {
    const __m128 total = _mm_set_ss(applied);
    const __m128 change = _mm_set_ss(delta);
    const __m128 sum = _mm_add_ss(total, change);
    const __m128 lo = _mm_set_ss(lower);
    const __m128 below = _mm_cmplt_ss(sum, lo);
    delta = _mm_cvtss_f32(Select(below, _mm_sub_ss(lo, total), change));
    applied = _mm_cvtss_f32(Select(below, lo, sum));
}

// The same with an upper limit, checked after the lower one.
inline void Clamp(float& delta, btScalar& applied, float lower, float upper) {
    const __m128 total = _mm_set_ss(applied);
    const __m128 change = _mm_set_ss(delta);
    const __m128 sum = _mm_add_ss(total, change);
    const __m128 lo = _mm_set_ss(lower);
    const __m128 hi = _mm_set_ss(upper);
    const __m128 below = _mm_cmplt_ss(sum, lo);
    const __m128 above = _mm_cmpgt_ss(sum, hi);
    delta = _mm_cvtss_f32(Select(below, _mm_sub_ss(lo, total), Select(above, _mm_sub_ss(hi, total), change)));
    applied = _mm_cvtss_f32(Select(below, lo, Select(above, hi, sum)));
}

// Rows of two bodies that cannot turn (marked so by the set-up): their turn velocities are +0 and
// every turn part of an impulse is a zero, which leaves them +0, so only the linear parts are
// applied. A non-finite impulse (whose turn parts would be NaN) takes the whole application.
inline void ApplyTurnless(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c, float delta,
                          btVector3 btSolverBody::*lin, btVector3 btSolverBody::*ang) {
    const __m128 impulse = _mm_set1_ps(delta);
    if (!(btFabs(delta) <= BT_LARGE_FLOAT)) {
        Apply(a, a.*lin, a.*ang, c.m_contactNormal1, c.m_angularComponentA, impulse);
        Apply(b, b.*lin, b.*ang, c.m_contactNormal2, c.m_angularComponentB, impulse);
        return;
    }
    if (a.m_originalBody) {
        const __m128 linear =
            _mm_mul_ps(_mm_mul_ps(Load(c.m_contactNormal1), Load(a.m_invMass)), Load(a.m_linearFactor));
        Store(a.*lin, _mm_add_ps(Load(a.*lin), _mm_mul_ps(linear, impulse)));
    }
    if (b.m_originalBody) {
        const __m128 linear =
            _mm_mul_ps(_mm_mul_ps(Load(c.m_contactNormal2), Load(b.m_invMass)), Load(b.m_linearFactor));
        Store(b.*lin, _mm_add_ps(Load(b.*lin), _mm_mul_ps(linear, impulse)));
    }
}

// The row velocity without its turn lanes, each a zero (a finite lever times a +0 turn velocity).
// Leaving a zero out of a sum can only change the sign of a zero result; the impulse change then
// subtracts it from rhs - applied·cfm, which the set-up makes sure is never -0 for rows it marks,
// so the change comes out the same.
inline float RowVelocityLinear(const btSolverConstraint& c, const btVector3& linA, const btVector3& linB) {
    const __m128 p = _mm_mul_ps(Load(c.m_contactNormal1), Load(linA));
    return Sum3(_mm_add_ps(p, _mm_mul_ps(Load(c.m_contactNormal2), Load(linB))));
}

inline btScalar RowGenericTurnless(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    const float dv = RowVelocityLinear(c, a.m_deltaLinearVelocity, b.m_deltaLinearVelocity);
    float delta = c.m_rhs - c.m_appliedImpulse * c.m_cfm - dv * c.m_jacDiagABInv;
    Clamp(delta, c.m_appliedImpulse, c.m_lowerLimit, c.m_upperLimit);
    ApplyTurnless(a, b, c, delta, &btSolverBody::m_deltaLinearVelocity, &btSolverBody::m_deltaAngularVelocity);
    return Residual(delta, c);
}

inline btScalar RowLowerLimitTurnless(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    const float dv = RowVelocityLinear(c, a.m_deltaLinearVelocity, b.m_deltaLinearVelocity);
    float delta = c.m_rhs - c.m_appliedImpulse * c.m_cfm - dv * c.m_jacDiagABInv;
    ClampLower(delta, c.m_appliedImpulse, c.m_lowerLimit);
    ApplyTurnless(a, b, c, delta, &btSolverBody::m_deltaLinearVelocity, &btSolverBody::m_deltaAngularVelocity);
    return Residual(delta, c);
}

inline btScalar RowSplitPenetrationTurnless(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    if (!c.m_rhsPenetration) return 0;
    const float dv = RowVelocityLinear(c, a.m_pushVelocity, b.m_pushVelocity);
    float delta = c.m_rhsPenetration - c.m_appliedPushImpulse * c.m_cfm - dv * c.m_jacDiagABInv;
    ClampLower(delta, c.m_appliedPushImpulse, c.m_lowerLimit);
    ApplyTurnless(a, b, c, delta, &btSolverBody::m_pushVelocity, &btSolverBody::m_turnVelocity);
    return Residual(delta, c);
}

inline btScalar RowGeneric(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    const float dv = RowVelocity(c, a.m_deltaLinearVelocity, a.m_deltaAngularVelocity, b.m_deltaLinearVelocity,
                                 b.m_deltaAngularVelocity);
    float delta = c.m_rhs - c.m_appliedImpulse * c.m_cfm - dv * c.m_jacDiagABInv;
    Clamp(delta, c.m_appliedImpulse, c.m_lowerLimit, c.m_upperLimit);
    const __m128 impulse = _mm_set1_ps(delta);
    Apply(a, a.m_deltaLinearVelocity, a.m_deltaAngularVelocity, c.m_contactNormal1, c.m_angularComponentA, impulse);
    Apply(b, b.m_deltaLinearVelocity, b.m_deltaAngularVelocity, c.m_contactNormal2, c.m_angularComponentB, impulse);
    return Residual(delta, c);
}

// Contact rows: pushing only, no upper bound.
inline btScalar RowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    const float dv = RowVelocity(c, a.m_deltaLinearVelocity, a.m_deltaAngularVelocity, b.m_deltaLinearVelocity,
                                 b.m_deltaAngularVelocity);
    float delta = c.m_rhs - c.m_appliedImpulse * c.m_cfm - dv * c.m_jacDiagABInv;
    ClampLower(delta, c.m_appliedImpulse, c.m_lowerLimit);
    const __m128 impulse = _mm_set1_ps(delta);
    Apply(a, a.m_deltaLinearVelocity, a.m_deltaAngularVelocity, c.m_contactNormal1, c.m_angularComponentA, impulse);
    Apply(b, b.m_deltaLinearVelocity, b.m_deltaAngularVelocity, c.m_contactNormal2, c.m_angularComponentB, impulse);
    return Residual(delta, c);
}

// Penetration recovery kept apart from the velocities (split impulse): works on push and turn.
inline btScalar RowSplitPenetration(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    if (!c.m_rhsPenetration) return 0;
    const float dv = RowVelocity(c, a.m_pushVelocity, a.m_turnVelocity, b.m_pushVelocity, b.m_turnVelocity);
    float delta = c.m_rhsPenetration - c.m_appliedPushImpulse * c.m_cfm - dv * c.m_jacDiagABInv;
    ClampLower(delta, c.m_appliedPushImpulse, c.m_lowerLimit);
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

bool ContactSolver::PlainPasses(const btContactSolverInfo& info) const {
#ifdef BB_SOLVER_SSE
    // Only while our kernels are the ones installed (a caller may have set others).
    return ownKernels_ &&
           !(info.m_solverMode & (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS)) &&
           m_resolveSingleConstraintRowGeneric == &RowGeneric &&
           m_resolveSingleConstraintRowLowerLimit == &RowLowerLimit &&
           m_resolveSplitPenetrationImpulse == &RowSplitPenetration;
#else
    (void)info;
    return false;
#endif
}

btScalar ContactSolver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                             btPersistentManifold** manifolds, int numManifolds,
                                             btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
#ifdef BB_SOLVER_SSE
    if (!PlainPasses(info))
#endif
        return btSequentialImpulseConstraintSolver::solveSingleIteration(
            iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
#ifdef BB_SOLVER_SSE
    btSolverBody* pool = m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr;
    btScalar residual = 0;
    const int numJoints = m_tmpSolverNonContactConstraintPool.size();
    for (int j = 0; j < numJoints; ++j) {
        btSolverConstraint& c = m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
        if (iteration < c.m_overrideNumSolverIterations) {
            const btScalar r = RowGeneric(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
            residual = btMax(residual, r * r);
        }
    }
    if (iteration >= info.m_numIterations) return residual;
    for (int j = 0; j < numConstraints; ++j) {
        if (!constraints[j]->isEnabled()) continue;
        const int a = getOrInitSolverBody(constraints[j]->getRigidBodyA(), info.m_timeStep);
        const int b = getOrInitSolverBody(constraints[j]->getRigidBodyB(), info.m_timeStep);
        // The pool may have grown.
        pool = &m_tmpSolverBodyPool[0];
        constraints[j]->solveConstraintObsolete(pool[a], pool[b], info.m_timeStep);
    }
    const int numContacts = m_tmpSolverContactConstraintPool.size();
    btSolverConstraint* contacts = numContacts ? &m_tmpSolverContactConstraintPool[0] : nullptr;
    const int* contactOrder = numContacts ? &m_orderTmpConstraintPool[0] : nullptr;
    for (int j = 0; j < numContacts; ++j) {
        const btSolverConstraint& c = contacts[contactOrder[j]];
        const btScalar r = c.m_overrideNumSolverIterations == kTurnlessRow
                               ? RowLowerLimitTurnless(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c)
                               : RowLowerLimit(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
        residual = btMax(residual, r * r);
    }
    const int numFriction = m_tmpSolverContactFrictionConstraintPool.size();
    btSolverConstraint* friction = numFriction ? &m_tmpSolverContactFrictionConstraintPool[0] : nullptr;
    const int* frictionOrder = numFriction ? &m_orderFrictionConstraintPool[0] : nullptr;
    for (int j = 0; j < numFriction; ++j) {
        btSolverConstraint& c = friction[frictionOrder[j]];
        const btScalar total = contacts[c.m_frictionIndex].m_appliedImpulse;
        if (total > btScalar(0)) {
            c.m_lowerLimit = -(c.m_friction * total);
            c.m_upperLimit = c.m_friction * total;
            const btScalar r = c.m_overrideNumSolverIterations == kTurnlessRow
                                   ? RowGenericTurnless(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c)
                                   : RowGeneric(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
            residual = btMax(residual, r * r);
        }
    }
    const int numRolling = m_tmpSolverContactRollingFrictionConstraintPool.size();
    for (int j = 0; j < numRolling; ++j) {
        btSolverConstraint& c = m_tmpSolverContactRollingFrictionConstraintPool[j];
        const btScalar total = contacts[c.m_frictionIndex].m_appliedImpulse;
        if (total > btScalar(0)) {
            btScalar magnitude = c.m_friction * total;
            if (magnitude > c.m_friction) magnitude = c.m_friction;
            c.m_lowerLimit = -magnitude;
            c.m_upperLimit = magnitude;
            const btScalar r = RowGeneric(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
            residual = btMax(residual, r * r);
        }
    }
    return residual;
#endif
}

void ContactSolver::solveGroupCacheFriendlySplitImpulseIterations(btCollisionObject** bodies, int numBodies,
                                                                  btPersistentManifold** manifolds, int numManifolds,
                                                                  btTypedConstraint** constraints, int numConstraints,
                                                                  const btContactSolverInfo& info,
                                                                  btIDebugDraw* debugDrawer) {
#ifdef BB_SOLVER_SSE
    if (!PlainPasses(info))
#endif
    {
        btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySplitImpulseIterations(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
        return;
    }
#ifdef BB_SOLVER_SSE
    const int numContacts = m_tmpSolverContactConstraintPool.size();
    if (!info.m_splitImpulse || numContacts == 0) return;
    btSolverBody* pool = &m_tmpSolverBodyPool[0];
    const btSolverConstraint* contacts = &m_tmpSolverContactConstraintPool[0];
    const int* order = &m_orderTmpConstraintPool[0];
    for (int iteration = 0; iteration < info.m_numIterations; ++iteration) {
        btScalar residual = 0;
        for (int j = 0; j < numContacts; ++j) {
            const btSolverConstraint& c = contacts[order[j]];
            const btScalar r = c.m_overrideNumSolverIterations == kTurnlessRow
                                   ? RowSplitPenetrationTurnless(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c)
                                   : RowSplitPenetration(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
            residual = btMax(residual, r * r);
        }
        if (residual <= info.m_leastSquaresResidualThreshold || iteration >= info.m_numIterations - 1) break;
    }
#endif
}

namespace {

// Bounds under which the rotation terms Bullet would compute are finite, so that multiplying them
// by a zero factor or zero inertia gives a zero (of either sign), never a NaN.
constexpr btScalar kBoundedTensor = btScalar(1e15);
constexpr btScalar kBoundedOffset = btScalar(1e12);

inline bool IsNegativeZero(btScalar x) {
    return x == 0 && std::signbit(x);
}

#ifdef BB_SOLVER_SSE
inline bool IsZero(const btVector3& v) {
    return (_mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(v.m_floats), _mm_setzero_ps())) & 7) == 7;
}
inline bool Within(const btVector3& v, btScalar bound) {
    // False for NaN too.
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(v.m_floats));
    return (_mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(bound))) & 7) == 7;
}
#else
inline bool IsZero(const btVector3& v) {
    return v.x() == 0 && v.y() == 0 && v.z() == 0;
}
inline bool Within(const btVector3& v, btScalar bound) {
    return btFabs(v.x()) <= bound && btFabs(v.y()) <= bound && btFabs(v.z()) <= bound;
}
#endif

// A solver body whose every rotation term in a contact row is an exact zero: the shared fixed body,
// or a body that is not turning and either may not turn or has no inverse inertia. Its turn
// velocities then only ever take zeros in the solve and stay +0.
bool CannotTurn(const btSolverBody& s) {
    const btRigidBody* rb = s.m_originalBody;
    if (!rb) return true;
    if (!IsZero(s.m_angularVelocity) || !IsZero(s.m_externalTorqueImpulse) || !IsZero(rb->getAngularVelocity()))
        return false;
    const btMatrix3x3& inertia = rb->getInvInertiaTensorWorld();
    const btVector3& factor = rb->getAngularFactor();
    if (!Within(inertia[0], kBoundedTensor) || !Within(inertia[1], kBoundedTensor) ||
        !Within(inertia[2], kBoundedTensor) || !Within(factor, kBoundedTensor))
        return false;
    return IsZero(factor) || (IsZero(inertia[0]) && IsZero(inertia[1]) && IsZero(inertia[2]));
}

} // namespace

bool ContactSolver::CannotTurnCached(int id) {
    // Bodies met after the solve's first look-ups (the fixed body, kinematic ones) grow the table.
    if (id >= int(cannotTurn_.size())) cannotTurn_.resize(size_t(id) + 1, kUnknown);
    signed char& known = cannotTurn_[size_t(id)];
    if (known == kUnknown) known = CannotTurn(m_tmpSolverBodyPool[id]) ? 1 : 0;
    return known == 1;
}

bool ContactSolver::ConvertCannotTurn(btPersistentManifold* manifold, const btContactSolverInfo& info) {
#ifndef BB_SOLVER_SSE
    (void)manifold;
    (void)info;
    return false;
#else
    // One velocity-dependent friction direction per point, recomputed every step: the world's mode.
    if (info.m_solverMode & (SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING)) return false;
    btCollisionObject* colObj0 = const_cast<btCollisionObject*>(manifold->getBody0());
    btCollisionObject* colObj1 = const_cast<btCollisionObject*>(manifold->getBody1());
    if (colObj0->hasAnisotropicFriction(btCollisionObject::CF_ANISOTROPIC_FRICTION |
                                        btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION) ||
        colObj1->hasAnisotropicFriction(btCollisionObject::CF_ANISOTROPIC_FRICTION |
                                        btCollisionObject::CF_ANISOTROPIC_ROLLING_FRICTION))
        return false;
    // Bullet's conversion would look the bodies up first too; a second look-up finds the same ones.
    const int idA = getOrInitSolverBody(*colObj0, info.m_timeStep);
    const int idB = getOrInitSolverBody(*colObj1, info.m_timeStep);
    btSolverBody& bodyA = m_tmpSolverBodyPool[idA];
    btSolverBody& bodyB = m_tmpSolverBodyPool[idB];
    if (manifold->getNumContacts() == 0) return true;
    if (!CannotTurnCached(idA) || !CannotTurnCached(idB)) return false;
    // Two static objects: no response (Bullet's test, kept as it stands).
    if (bodyA.m_invMass.fuzzyZero() && bodyB.m_invMass.fuzzyZero()) return true;

    const int numPoints = manifold->getNumContacts();
    const btScalar threshold = manifold->getContactProcessingThreshold();
    const btVector3& originA = colObj0->getWorldTransform().getOrigin();
    const btVector3& originB = colObj1->getWorldTransform().getOrigin();
    const bool warmStart = (info.m_solverMode & SOLVER_USE_WARMSTARTING) != 0;
    for (int j = 0; j < numPoints; ++j) {
        const btManifoldPoint& cp = manifold->getContactPoint(j);
        if (!(cp.getDistance() <= threshold)) continue;
        if (cp.m_combinedRollingFriction > 0 || !Within(cp.getPositionWorldOnA() - originA, kBoundedOffset) ||
            !Within(cp.getPositionWorldOnB() - originB, kBoundedOffset) || !Within(cp.m_normalWorldOnB, 2) ||
            !(btFabs(cp.m_appliedImpulse) <= kBoundedTensor))
            return false;
    }
    if (warmStart && !(btFabs(info.m_warmstartingFactor) <= kBoundedTensor)) return false;

    btRigidBody* rb0 = bodyA.m_originalBody;
    btRigidBody* rb1 = bodyB.m_originalBody;
    const btScalar invTimeStep = btScalar(1) / info.m_timeStep;
    const btScalar relaxation = info.m_sor;
    // What a body contributes to a denominator: its inverse mass plus n·((I·(r×n)·f)×r), where the
    // second term is a zero and the sum is the inverse mass (a +0 for a body without mass).
    const btScalar denomA = rb0 ? rb0->getInvMass() : btScalar(0);
    const btScalar denomB = rb1 ? rb1->getInvMass() : btScalar(0);
    // Bullet's vector arithmetic lane by lane (same operations, same order; the fourth lane is
    // cleared where it is stored). Per manifold: each body's velocities as the set-up reads them.
    const __m128 zero = _mm_setzero_ps();
    const __m128 linA = Load(bodyA.m_linearVelocity), linB = Load(bodyB.m_linearVelocity);
    const __m128 withForceA = _mm_add_ps(linA, rb0 ? Load(bodyA.m_externalForceImpulse) : zero);
    const __m128 withForceB = _mm_add_ps(linB, rb1 ? Load(bodyB.m_externalForceImpulse) : zero);
    const __m128 noDeltaLinA = _mm_add_ps(linA, Load(bodyA.m_externalForceImpulse));
    const __m128 noDeltaLinB = _mm_add_ps(linB, Load(bodyB.m_externalForceImpulse));
    const __m128 noDeltaAngA = _mm_add_ps(Load(bodyA.m_angularVelocity), Load(bodyA.m_externalTorqueImpulse));
    const __m128 noDeltaAngB = _mm_add_ps(Load(bodyB.m_angularVelocity), Load(bodyB.m_externalTorqueImpulse));
    const __m128 frictionLinA = rb0 ? withForceA : zero;
    const __m128 frictionLinB = rb1 ? withForceB : zero;
    const __m128 invMassA = Load(bodyA.m_invMass), invMassB = Load(bodyB.m_invMass);
    const __m128 linFactorA = Load(bodyA.m_linearFactor), linFactorB = Load(bodyB.m_linearFactor);
    const __m128 origin0 = Load(colObj0->getWorldTransform().getOrigin());
    const __m128 origin1 = Load(colObj1->getWorldTransform().getOrigin());

    for (int j = 0; j < numPoints; ++j) {
        btManifoldPoint& cp = manifold->getContactPoint(j);
        if (!(cp.getDistance() <= threshold)) continue;
        const int frictionIndex = m_tmpSolverContactConstraintPool.size();
        btSolverConstraint& contact = m_tmpSolverContactConstraintPool.expandNonInitializing();
        contact.m_solverBodyIdA = idA;
        contact.m_solverBodyIdB = idB;
        contact.m_originalContactPoint = &cp;
        const __m128 normal = Load(cp.m_normalWorldOnB);
        const __m128 relPos1 = _mm_sub_ps(Load(cp.getPositionWorldOnA()), origin0);
        const __m128 relPos2 = _mm_sub_ps(Load(cp.getPositionWorldOnB()), origin1);
        // getVelocityInLocalPointNoDelta of each side.
        const __m128 vel1 = rb0 ? _mm_add_ps(noDeltaLinA, Cross(noDeltaAngA, relPos1)) : zero;
        const __m128 vel2 = rb1 ? _mm_add_ps(noDeltaLinB, Cross(noDeltaAngB, relPos2)) : zero;
        const __m128 vel = _mm_sub_ps(vel1, vel2);
        const btScalar relVelNormal = Sum3(_mm_mul_ps(normal, vel));

        // The contact row (Bullet's setupContactConstraint).
        btScalar cfm = info.m_globalCfm;
        btScalar erp = info.m_erp2;
        if ((cp.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_CFM) ||
            (cp.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_ERP)) {
            if (cp.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_CFM) cfm = cp.m_contactCFM;
            if (cp.m_contactPointFlags & BT_CONTACT_FLAG_HAS_CONTACT_ERP) erp = cp.m_contactERP;
        } else if (cp.m_contactPointFlags & BT_CONTACT_FLAG_CONTACT_STIFFNESS_DAMPING) {
            btScalar denom = (info.m_timeStep * cp.m_combinedContactStiffness1 + cp.m_combinedContactDamping1);
            if (denom < SIMD_EPSILON) denom = SIMD_EPSILON;
            cfm = btScalar(1) / denom;
            erp = (info.m_timeStep * cp.m_combinedContactStiffness1) / denom;
        }
        cfm *= invTimeStep;
        contact.m_angularComponentA.setZero();
        contact.m_angularComponentB.setZero();
        contact.m_jacDiagABInv = relaxation / (denomA + denomB + cfm);
        const __m128 normal1 = rb0 ? normal : zero;
        const __m128 normal2 = rb1 ? Negate(normal) : zero;
        StoreXYZ(contact.m_contactNormal1, normal1);
        StoreXYZ(contact.m_relpos1CrossNormal, rb0 ? Cross(relPos1, normal) : zero);
        StoreXYZ(contact.m_contactNormal2, normal2);
        StoreXYZ(contact.m_relpos2CrossNormal, rb1 ? Negate(Cross(relPos2, normal)) : zero);
        const btScalar penetration = cp.getDistance() + info.m_linearSlop;
        btScalar restitution = 0;
        {
            // getVelocityInLocalPoint of each rigid body.
            const __m128 v1 =
                rb0 ? _mm_add_ps(Load(rb0->getLinearVelocity()), Cross(Load(rb0->getAngularVelocity()), relPos1))
                    : zero;
            const __m128 v2 =
                rb1 ? _mm_add_ps(Load(rb1->getLinearVelocity()), Cross(Load(rb1->getAngularVelocity()), relPos2))
                    : zero;
            const btScalar relVel = Sum3(_mm_mul_ps(normal, _mm_sub_ps(v1, v2)));
            contact.m_friction = cp.m_combinedFriction;
            restitution = restitutionCurve(relVel, cp.m_combinedRestitution, info.m_restitutionVelocityThreshold);
            if (restitution <= btScalar(0)) restitution = 0;
        }
        if (warmStart) {
            contact.m_appliedImpulse = cp.m_appliedImpulse * info.m_warmstartingFactor;
            // The turn parts Bullet adds here are zeros onto +0.
            if (rb0) {
                const __m128 change = _mm_mul_ps(
                    _mm_mul_ps(_mm_mul_ps(normal1, invMassA), _mm_set1_ps(contact.m_appliedImpulse)), linFactorA);
                Store(bodyA.m_deltaLinearVelocity, _mm_add_ps(Load(bodyA.m_deltaLinearVelocity), change));
            }
            if (rb1) {
                const __m128 change = _mm_mul_ps(
                    _mm_mul_ps(_mm_mul_ps(Negate(normal2), invMassB), _mm_set1_ps(-contact.m_appliedImpulse)),
                    linFactorB);
                Store(bodyB.m_deltaLinearVelocity, _mm_add_ps(Load(bodyB.m_deltaLinearVelocity), change));
            }
        } else {
            contact.m_appliedImpulse = 0;
        }
        contact.m_appliedPushImpulse = 0;
        {
            // Without the turn parts, whose zeros can only change the sign of a zero relative
            // velocity, which the subtraction from the restitution (+0 or more) removes again.
            const btScalar vel1Dotn = Sum3(_mm_mul_ps(normal1, withForceA));
            const btScalar vel2Dotn = Sum3(_mm_mul_ps(normal2, withForceB));
            const btScalar relVel = vel1Dotn + vel2Dotn;
            btScalar positionalError = 0;
            btScalar velocityError = restitution - relVel;
            if (penetration > 0) {
                positionalError = 0;
                velocityError -= penetration * invTimeStep;
            } else {
                positionalError = -penetration * erp * invTimeStep;
            }
            const btScalar penetrationImpulse = positionalError * contact.m_jacDiagABInv;
            const btScalar velocityImpulse = velocityError * contact.m_jacDiagABInv;
            if (!info.m_splitImpulse || (penetration > info.m_splitImpulsePenetrationThreshold)) {
                contact.m_rhs = penetrationImpulse + velocityImpulse;
                contact.m_rhsPenetration = 0;
            } else {
                contact.m_rhs = velocityImpulse;
                contact.m_rhsPenetration = penetrationImpulse;
            }
            contact.m_cfm = cfm * contact.m_jacDiagABInv;
            contact.m_lowerLimit = 0;
            contact.m_upperLimit = 1e10f;
            // Its applied impulse never goes below +0, so rhs - applied·cfm is -0 only with a -0 rhs
            // (and a non-negative cfm); the split rows' own term is never -0 where they act.
            contact.m_overrideNumSolverIterations =
                IsNegativeZero(contact.m_rhs) || contact.m_cfm < 0 ? 0 : kTurnlessRow;
        }

        // The friction row, along the sliding direction (Bullet's convertContact and
        // setupFrictionConstraint for one direction).
        contact.m_frictionIndex = m_tmpSolverContactFrictionConstraintPool.size();
        __m128 axis = _mm_sub_ps(vel, _mm_mul_ps(normal, _mm_set1_ps(relVelNormal)));
        const btScalar latRelVel = Sum3(_mm_mul_ps(axis, axis));
        if (!(info.m_solverMode & SOLVER_DISABLE_VELOCITY_DEPENDENT_FRICTION_DIRECTION) && latRelVel > SIMD_EPSILON) {
            axis = _mm_mul_ps(axis, _mm_set1_ps(1.f / btSqrt(latRelVel)));
            StoreXYZ(cp.m_lateralFrictionDir1, axis);
        } else {
            btPlaneSpace1(cp.m_normalWorldOnB, cp.m_lateralFrictionDir1, cp.m_lateralFrictionDir2);
            axis = Load(cp.m_lateralFrictionDir1);
        }
        btSolverConstraint& friction = m_tmpSolverContactFrictionConstraintPool.expandNonInitializing();
        friction.m_frictionIndex = frictionIndex;
        friction.m_solverBodyIdA = idA;
        friction.m_solverBodyIdB = idB;
        friction.m_friction = cp.m_combinedFriction;
        friction.m_originalContactPoint = nullptr;
        friction.m_appliedImpulse = 0;
        friction.m_appliedPushImpulse = 0;
        const __m128 axis1 = rb0 ? axis : zero;
        const __m128 axis2 = rb1 ? Negate(axis) : zero;
        StoreXYZ(friction.m_contactNormal1, axis1);
        StoreXYZ(friction.m_relpos1CrossNormal, rb0 ? Cross(relPos1, axis1) : zero);
        StoreXYZ(friction.m_contactNormal2, axis2);
        StoreXYZ(friction.m_relpos2CrossNormal, rb1 ? Cross(relPos2, axis2) : zero);
        friction.m_angularComponentA.setZero();
        friction.m_angularComponentB.setZero();
        friction.m_jacDiagABInv = relaxation / (denomA + denomB);
        {
            const btScalar vel1Dotn = Sum3(_mm_mul_ps(axis1, frictionLinA));
            const btScalar vel2Dotn = Sum3(_mm_mul_ps(axis2, frictionLinB));
            const btScalar relVel = vel1Dotn + vel2Dotn;
            const btScalar velocityError = btScalar(0) - relVel;
            const btScalar velocityImpulse = velocityError * friction.m_jacDiagABInv;
            btScalar penetrationImpulse = 0;
            if (cp.m_contactPointFlags & BT_CONTACT_FLAG_FRICTION_ANCHOR) {
                btVector3 direction;
                Store(direction, axis);
                const btScalar distance = (cp.getPositionWorldOnA() - cp.getPositionWorldOnB()).dot(direction);
                const btScalar positionalError = -distance * info.m_frictionERP / info.m_timeStep;
                penetrationImpulse = positionalError * friction.m_jacDiagABInv;
            }
            friction.m_rhs = penetrationImpulse + velocityImpulse;
            friction.m_rhsPenetration = 0;
            friction.m_cfm = 0;
            friction.m_lowerLimit = -friction.m_friction;
            friction.m_upperLimit = friction.m_friction;
            // With a +0 cfm the applied term is a zero, so rhs - applied·cfm is -0 only with a -0 rhs.
            friction.m_overrideNumSolverIterations = IsNegativeZero(friction.m_rhs) ? 0 : kTurnlessRow;
        }
    }
    return true;
#endif
}

void ContactSolver::convertContacts(btPersistentManifold** manifolds, int numManifolds,
                                    const btContactSolverInfo& info) {
    // A body's velocities and settings stay as they are through the set-up: judged once per solve.
    cannotTurn_.assign(size_t(m_tmpSolverBodyPool.size()), kUnknown);
    for (int i = 0; i < numManifolds; ++i) {
        // The manifold further ahead (its first points and its bodies' pointers at the end), then
        // the bodies of a nearer one, whose pointers are in the cache by then.
        if (i + 2 * kFetchAhead < numManifolds) {
            const btPersistentManifold* far = manifolds[i + 2 * kFetchAhead];
            FetchBytes(far, 256);
            FetchBytes(reinterpret_cast<const char*>(far) + sizeof(btPersistentManifold) - 128, 128);
        }
        if (i + kFetchAhead < numManifolds) {
            const btPersistentManifold* near = manifolds[i + kFetchAhead];
            // Either side may be a static object, not a rigid body: fetched as bytes, not cast.
            FetchBytes(near->getBody0(), static_cast<int>(sizeof(btRigidBody)));
            FetchBytes(near->getBody1(), static_cast<int>(sizeof(btRigidBody)));
        }
        if (ConvertCannotTurn(manifolds[i], info)) continue;
        // Bullet's own rows leave the field unset; none of them may read as turnless.
        const int contactsBefore = m_tmpSolverContactConstraintPool.size();
        const int frictionBefore = m_tmpSolverContactFrictionConstraintPool.size();
        convertContact(manifolds[i], info);
        for (int j = contactsBefore; j < m_tmpSolverContactConstraintPool.size(); ++j)
            m_tmpSolverContactConstraintPool[j].m_overrideNumSolverIterations = 0;
        for (int j = frictionBefore; j < m_tmpSolverContactFrictionConstraintPool.size(); ++j)
            m_tmpSolverContactFrictionConstraintPool[j].m_overrideNumSolverIterations = 0;
    }
}

// btSequentialImpulseConstraintSolver::convertBodies.
void ContactSolver::convertBodies(btCollisionObject** bodies, int numBodies, const btContactSolverInfo& info) {
    for (int i = 0; i < numBodies; i++)
        bodies[i]->setCompanionId(-1);
    // Used only where the library was built thread-safe; cleared as Bullet clears it there.
    m_kinematicBodyUniqueIdToSolverBodyTable.resize(0);
    m_tmpSolverBodyPool.reserve(numBodies + 1);
    m_tmpSolverBodyPool.resizeNoInitialize(0); // what resize(0) does to a pool of plain structs
    for (int i = 0; i < numBodies; i++) {
        // Either may be a static object, not a rigid body: fetched as bytes, not cast.
        if (fetchAhead_ && i + kFetchAhead < numBodies) FetchBytes(bodies[i + kFetchAhead], int(sizeof(btRigidBody)));
        const int bodyId = getOrInitSolverBody(*bodies[i], info.m_timeStep);
        btRigidBody* body = btRigidBody::upcast(bodies[i]);
        if (!body || !body->getInvMass()) continue;
        btSolverBody& solverBody = m_tmpSolverBodyPool[bodyId];
        if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT) {
            const btVector3 gyroForce = body->computeGyroscopicForceExplicit(info.m_maxGyroscopicForce);
            solverBody.m_externalTorqueImpulse -= gyroForce * body->getInvInertiaTensorWorld() * info.m_timeStep;
        }
        if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD)
            solverBody.m_externalTorqueImpulse += body->computeGyroscopicImpulseImplicit_World(info.m_timeStep);
        if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
            solverBody.m_externalTorqueImpulse += body->computeGyroscopicImpulseImplicit_Body(info.m_timeStep);
    }
}

// btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish, with Bullet's own write-back
// of the bodies a few at a time, each followed by their BodyDone.
btScalar ContactSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                      const btContactSolverInfo& info) {
    (void)bodies;
    (void)numBodies;
    if (info.m_solverMode & SOLVER_USE_WARMSTARTING)
        writeBackContacts(0, m_tmpSolverContactConstraintPool.size(), info);
    writeBackJoints(0, m_tmpSolverNonContactConstraintPool.size(), info);
    // A few bodies at a time (a call per body would cost more than it does), the next few fetched.
    const int n = m_tmpSolverBodyPool.size();
    for (int i = 0; i < n; i += kFetchAhead) {
        const int end = std::min(n, i + kFetchAhead);
        for (int k = end; fetchAhead_ && k < std::min(n, end + kFetchAhead); k++)
            if (const btRigidBody* ahead = m_tmpSolverBodyPool[k].m_originalBody) FetchBody(ahead);
        writeBackBodies(i, end, info);
        if (!done_) continue;
        for (int k = i; k < end; k++) {
            btRigidBody* body = m_tmpSolverBodyPool[k].m_originalBody;
            if (body && !body->isStaticOrKinematicObject()) done_->Done(*body);
        }
    }
    m_tmpSolverContactConstraintPool.resizeNoInitialize(0);
    m_tmpSolverNonContactConstraintPool.resizeNoInitialize(0);
    m_tmpSolverContactFrictionConstraintPool.resizeNoInitialize(0);
    m_tmpSolverContactRollingFrictionConstraintPool.resizeNoInitialize(0);
    m_tmpSolverBodyPool.resizeNoInitialize(0);
    return 0.f;
}

} // namespace bb::detail
