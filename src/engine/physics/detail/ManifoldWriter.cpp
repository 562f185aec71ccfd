#include "detail/ManifoldWriter.h"

namespace bb::detail {

namespace {

// Bullet's own rolling and spinning combinations, called through its pointers unless they are
// still the library's, the same sums and clamps here without the calls.
btScalar Clamped(btScalar friction) {
    const btScalar kMax = btScalar(10.);
    if (friction < -kMax) friction = -kMax;
    if (friction > kMax) friction = kMax;
    return friction;
}

btScalar RollingFriction(const btCollisionObject* a, const btCollisionObject* b) {
    if (gCalculateCombinedRollingFrictionCallback != &btManifoldResult::calculateCombinedRollingFriction)
        return gCalculateCombinedRollingFrictionCallback(a, b);
    return Clamped(a->getRollingFriction() * b->getFriction() + b->getRollingFriction() * a->getFriction());
}

btScalar SpinningFriction(const btCollisionObject* a, const btCollisionObject* b) {
    if (gCalculateCombinedSpinningFrictionCallback != &btManifoldResult::calculateCombinedSpinningFriction)
        return gCalculateCombinedSpinningFrictionCallback(a, b);
    return Clamped(a->getSpinningFriction() * b->getFriction() + b->getSpinningFriction() * a->getFriction());
}

// The fields of a point that a new contact sets, whether it takes a free place or replaces the
// point it matched (which keeps its impulses, lifetime and user data).
void WriteContact(btManifoldPoint& p, const btVector3& localA, const btVector3& localB, const btVector3& pointA,
                  const btVector3& pointB, const btVector3& normal, btScalar depth, const btCollisionObject* a,
                  const btCollisionObject* b) {
    p.m_localPointA = localA;
    p.m_localPointB = localB;
    p.m_positionWorldOnB = pointB;
    p.m_positionWorldOnA = pointA;
    p.m_normalWorldOnB = normal;
    p.m_distance1 = depth;
    p.m_combinedFriction = gCalculateCombinedFrictionCallback(a, b);
    p.m_combinedRestitution = gCalculateCombinedRestitutionCallback(a, b);
    p.m_combinedRollingFriction = RollingFriction(a, b);
    p.m_combinedSpinningFriction = SpinningFriction(a, b);
    p.m_partId0 = p.m_partId1 = p.m_index0 = p.m_index1 = -1;
    p.m_contactPointFlags = 0;
    p.m_contactMotion1 = p.m_contactMotion2 = 0.f;
    p.m_contactCFM = p.m_contactERP = p.m_frictionCFM = 0.f;
    p.m_lateralFrictionDir1.setValue(0, 0, 0);
    p.m_lateralFrictionDir2.setValue(0, 0, 0);
    btPlaneSpace1(p.m_normalWorldOnB, p.m_lateralFrictionDir1, p.m_lateralFrictionDir2);
}

} // namespace

bool ManifoldWriter::NoCallbacks() {
    return !gContactAddedCallback && !gContactStartedCallback && !gContactProcessedCallback &&
           !gContactDestroyedCallback && !gContactEndedCallback;
}

void ManifoldWriter::Add(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) {
    btPersistentManifold& m = *manifold_;
    const btScalar breaking = m.getContactBreakingThreshold();
    if (depth > breaking) return;
    const bool swapped = m.getBody0() != a_;
    const btVector3 pointA = pointOnB + normalOnB * depth;
    const btTransform& ta = (swapped ? b_ : a_)->getWorldTransform();
    const btTransform& tb = (swapped ? a_ : b_)->getWorldTransform();
    const btVector3 localA = ta.invXform(pointA);
    const btVector3 localB = tb.invXform(pointOnB);

    // btPersistentManifold::getCacheEntry: the nearest point on A within the breaking threshold.
    btScalar shortest = breaking * breaking;
    const int count = m.getNumContacts();
    int nearest = -1;
    for (int i = 0; i < count; ++i) {
        const btVector3 diff = m.getContactPoint(i).m_localPointA - localA;
        const btScalar d = diff.dot(diff);
        if (d < shortest) {
            shortest = d;
            nearest = i;
        }
    }

    if (nearest >= 0) {
        // replaceContactPoint without friction anchors: everything new but what the solver carries
        // over (impulses, right-hand side, lifetime) and the user's data.
        WriteContact(m.getContactPoint(nearest), localA, localB, pointA, pointOnB, normalOnB, depth, a_, b_);
        return;
    }
    if (count == MANIFOLD_CACHE_SIZE) {
        // Full: Bullet chooses the point to drop by area, rarely enough to leave to it.
        btManifoldPoint p(localA, localB, normalOnB, depth);
        WriteContact(p, localA, localB, pointA, pointOnB, normalOnB, depth, a_, b_);
        m.addManifoldPoint(p);
        return;
    }
    m.setNumContacts(count + 1);
    btManifoldPoint& p = m.getContactPoint(count);
    WriteContact(p, localA, localB, pointA, pointOnB, normalOnB, depth, a_, b_);
    p.m_userPersistentData = nullptr;
    p.m_appliedImpulse = p.m_prevRHS = 0.f;
    p.m_appliedImpulseLateral1 = p.m_appliedImpulseLateral2 = 0.f;
    p.m_lifeTime = 0;
}

// btPersistentManifold::refreshContactPoints with the manifold's own order of bodies.
void ManifoldWriter::Refresh() {
    btPersistentManifold& m = *manifold_;
    if (!m.getNumContacts()) return;
    const bool swapped = m.getBody0() != a_;
    const btTransform& ta = (swapped ? b_ : a_)->getWorldTransform();
    const btTransform& tb = (swapped ? a_ : b_)->getWorldTransform();
    for (int i = m.getNumContacts() - 1; i >= 0; --i) {
        btManifoldPoint& p = m.getContactPoint(i);
        p.m_positionWorldOnA = ta(p.m_localPointA);
        p.m_positionWorldOnB = tb(p.m_localPointB);
        p.m_distance1 = (p.m_positionWorldOnA - p.m_positionWorldOnB).dot(p.m_normalWorldOnB);
        p.m_lifeTime++;
    }
    const btScalar breaking = m.getContactBreakingThreshold();
    for (int i = m.getNumContacts() - 1; i >= 0; --i) {
        const btManifoldPoint& p = m.getContactPoint(i);
        if (!(p.m_distance1 <= breaking)) {
            m.removeContactPoint(i);
            continue;
        }
        // It also breaks when the bodies slid apart along the surface by more than the threshold.
        const btVector3 projected = p.m_positionWorldOnA - p.m_normalWorldOnB * p.m_distance1;
        const btVector3 slide = p.m_positionWorldOnB - projected;
        if (slide.dot(slide) > breaking * breaking) m.removeContactPoint(i);
    }
}

} // namespace bb::detail
