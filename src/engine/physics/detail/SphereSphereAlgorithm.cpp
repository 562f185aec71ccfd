/*
 * Finds the single contact between two spheres and writes it to a persistent manifold. Both entry
 * points feed the same template, Run: processCollision reports through Bullet's result object and
 * uses its distance threshold, while Collide takes plain collision objects and a threshold of
 * zero. Run drops the old points, then adds at most one new one. It keeps empty_ in step with the
 * manifold so that the next call can tell whether clearing is needed.
 */
#include "detail/SphereSphereAlgorithm.h"

#include <new>

namespace bb::detail {

SphereSphereAlgorithm::SphereSphereAlgorithm(btPersistentManifold* manifold,
                                             const btCollisionAlgorithmConstructionInfo& ci,
                                             const btCollisionObjectWrapper* body0,
                                             const btCollisionObjectWrapper* body1)
    : ManifoldAlgorithm(manifold, ci, body0, body1) {
    if (!manifold_) {
        OwnManifold(body0->getCollisionObject(), body1->getCollisionObject());
    }
}

// btSphereSphereCollisionAlgorithm::processCollision, step by step (Bullet builds it with CLEAR_MANIFOLD).
template <class Writer>
void SphereSphereAlgorithm::Run(const btTransform& t0, const btCollisionShape* s0, const btTransform& t1,
                                const btCollisionShape* s1, btScalar closest, Writer& writer) {
    const btVector3 diff = t0.getOrigin() - t1.getOrigin();
    const btScalar len = diff.length();
    // The casts are unchecked, so both shapes must be spheres.
    const btScalar radius0 = static_cast<const btSphereShape*>(s0)->getRadius();
    const btScalar radius1 = static_cast<const btSphereShape*>(s1)->getRadius();
    // Bullet clears the manifold every time (so these points start without the last step's impulses).
    if (!(ownManifold_ && empty_)) writer.Clear();
    empty_ = true;
    // With radii 1 and 2 and a threshold of 0.5, centres 3.4 apart still give a point at distance
    // 0.4, while 3.6 apart gives none. Overlapping spheres give a negative distance.
    if (len > (radius0 + radius1 + closest)) return;
    const btScalar dist = len - (radius0 + radius1);
    btVector3 normalOnB(1, 0, 0);
    // Coinciding centres have no direction to divide out, so the x axis set above stays as the
    // normal.
    if (len > SIMD_EPSILON) normalOnB = diff / len;
    const btVector3 pointOnB = t1.getOrigin() + radius1 * normalOnB;
    writer.Add(normalOnB, pointOnB, dist);
    // Asks the manifold instead of assuming a point was stored: a wrong true would make the next
    // call skip a clear it needs.
    empty_ = manifold_->getNumContacts() == 0;
}

void SphereSphereAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                             const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                                             btManifoldResult* out) {
    if (!manifold_) return;
    ResultWriter writer(manifold_, out);
    Run(body0->getWorldTransform(), body0->getCollisionShape(), body1->getWorldTransform(), body1->getCollisionShape(),
        out->m_closestPointDistanceThreshold, writer);
}

void SphereSphereAlgorithm::Collide(const btCollisionObject* body0, const btCollisionObject* body1) {
    if (!manifold_) return;
    ManifoldWriter writer(manifold_, body0, body1);
    Run(body0->getWorldTransform(), body0->getCollisionShape(), body1->getWorldTransform(), body1->getCollisionShape(),
        btScalar(0), writer);
}

btCollisionAlgorithm*
SphereSphereAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                            const btCollisionObjectWrapper* body0,
                                                            const btCollisionObjectWrapper* body1) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereSphereAlgorithm));
    return new (memory) SphereSphereAlgorithm(nullptr, ci, body0, body1);
}

} // namespace bb::detail
