#include "detail/ContactSolver.h"

#include "detail/Prefetch.h"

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
        const btScalar r = RowLowerLimit(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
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
            const btScalar r = RowGeneric(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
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
            const btScalar r = RowSplitPenetration(pool[c.m_solverBodyIdA], pool[c.m_solverBodyIdB], c);
            residual = btMax(residual, r * r);
        }
        if (residual <= info.m_leastSquaresResidualThreshold || iteration >= info.m_numIterations - 1) break;
    }
#endif
}

void ContactSolver::convertContacts(btPersistentManifold** manifolds, int numManifolds,
                                    const btContactSolverInfo& info) {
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
        convertContact(manifolds[i], info);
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
