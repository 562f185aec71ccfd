/*
 * Finds the contact between a sphere and a box by bringing the sphere's centre into the box's
 * space and measuring to the nearest point of the box. Run does the geometry once for two callers:
 * processCollision reports through Bullet's result, Collide straight into the manifold. Both sort
 * out which object is the sphere from swapped_, fixed at creation, and both return at once when
 * the constructor obtained no manifold.
 */
#include "detail/SphereBoxAlgorithm.h"

#include <new>

namespace bb::detail {

namespace {

// The sphere's centre inside the box: out through the nearest face.
btScalar Penetration(const btVector3& half, const btVector3& centre, btVector3& closest, btVector3& normal) {
    // On entry closest is the clamped centre, which for a centre inside is the centre itself, so
    // the first face needs only X changed. Later faces start again from centre to undo the face
    // chosen before.
    btScalar faceDist = half.getX() - centre.getX();
    btScalar minDist = faceDist;
    closest.setX(half.getX());
    normal.setValue(btScalar(1.0f), btScalar(0.0f), btScalar(0.0f));
    faceDist = half.getX() + centre.getX();
    // Strictly less, so on a tie the earlier face wins: a centre in the exact middle of a cube
    // leaves through +X.
    if (faceDist < minDist) {
        minDist = faceDist;
        closest = centre;
        closest.setX(-half.getX());
        normal.setValue(btScalar(-1.0f), btScalar(0.0f), btScalar(0.0f));
    }
    faceDist = half.getY() - centre.getY();
    if (faceDist < minDist) {
        minDist = faceDist;
        closest = centre;
        closest.setY(half.getY());
        normal.setValue(btScalar(0.0f), btScalar(1.0f), btScalar(0.0f));
    }
    faceDist = half.getY() + centre.getY();
    if (faceDist < minDist) {
        minDist = faceDist;
        closest = centre;
        closest.setY(-half.getY());
        normal.setValue(btScalar(0.0f), btScalar(-1.0f), btScalar(0.0f));
    }
    faceDist = half.getZ() - centre.getZ();
    if (faceDist < minDist) {
        minDist = faceDist;
        closest = centre;
        closest.setZ(half.getZ());
        normal.setValue(btScalar(0.0f), btScalar(0.0f), btScalar(1.0f));
    }
    faceDist = half.getZ() + centre.getZ();
    if (faceDist < minDist) {
        minDist = faceDist;
        closest = centre;
        closest.setZ(-half.getZ());
        normal.setValue(btScalar(0.0f), btScalar(0.0f), btScalar(-1.0f));
    }
    return minDist;
}

} // namespace

SphereBoxAlgorithm::SphereBoxAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                                       const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                       bool swapped)
    : ManifoldAlgorithm(manifold, ci, body0, body1), swapped_(swapped) {
    const btCollisionObject* sphere = (swapped_ ? body1 : body0)->getCollisionObject();
    const btCollisionObject* box = (swapped_ ? body0 : body1)->getCollisionObject();
    // CreateFunc passes no manifold, so one is requested here. If the pair needs no collision at
    // this moment, manifold_ stays null and nothing in this class asks again.
    if (!manifold_ && m_dispatcher->needsCollision(sphere, box)) {
        OwnManifold(sphere, box);
    }
}

// btSphereBoxCollisionAlgorithm::processCollision and getSphereDistance, step by step.
template <class Writer>
void SphereBoxAlgorithm::Run(const btTransform& sphereAt, const btCollisionShape* sphere, const btTransform& boxAt,
                             const btCollisionShape* box, Writer& writer) {
    const btVector3& centre = sphereAt.getOrigin();
    // Both shape casts are unchecked and rely on the callers having put sphere and box in the
    // right places.
    const btScalar radius = static_cast<const btSphereShape*>(sphere)->getRadius();
    const btScalar maxContactDistance = manifold_->getContactBreakingThreshold();

    const btBoxShape* boxShape = static_cast<const btBoxShape*>(box);
    // The core without its margin; the margin is added to the radius below, which rounds the box's
    // edges and corners.
    const btVector3& half = boxShape->getHalfExtentsWithoutMargin();
    const btScalar margin = boxShape->getMargin();
    // The centre in the box's space, and the nearest point of the box's core to it.
    const btVector3 relative = boxAt.invXform(centre);
    btVector3 closest = relative;
    closest.setX(btMin(half.getX(), closest.getX()));
    closest.setX(btMax(-half.getX(), closest.getX()));
    closest.setY(btMin(half.getY(), closest.getY()));
    closest.setY(btMax(-half.getY(), closest.getY()));
    closest.setZ(btMin(half.getZ(), closest.getZ()));
    closest.setZ(btMax(-half.getZ(), closest.getZ()));
    const btScalar intersectionDist = radius + margin;
    // Points are also reported a little before touching, up to the breaking threshold, and then
    // have a positive depth. Comparing squares spares distant pairs the square root.
    const btScalar contactDist = intersectionDist + maxContactDistance;
    btVector3 normal = relative - closest;
    const btScalar dist2 = normal.length2();
    if (dist2 <= contactDist * contactDist) {
        btScalar distance;
        // Here the centre lies in the core or practically on its surface, and the difference is
        // too short to be normalised. Penetration supplies a face normal instead. With half
        // extents of 1 and a centre at (0.8, 0, 0), the distance becomes -0.2 and closest (1, 0,
        // 0).
        if (dist2 <= SIMD_EPSILON) {
            distance = -Penetration(half, relative, closest, normal);
        } else {
            distance = normal.length();
            normal /= distance;
        }
        // Pushed out from the core to the rounded surface. For half extents of 1, margin 0.04,
        // radius 0.98 and a centre at (2, 0.5, 0), closest is (1, 0.5, 0), the point (1.04, 0.5,
        // 0) and the depth 1 - 1.02 = -0.02.
        btVector3 pointOnBox = closest + normal * margin;
        const btScalar depth = distance - intersectionDist;
        const btVector3 worldPoint = boxAt(pointOnBox);
        // A direction, so it is rotated without the translation. It points from the box towards
        // the sphere.
        const btVector3 worldNormal = boxAt.getBasis() * normal;
        writer.Add(worldNormal, worldPoint, depth);
    }
    // Also runs when no point was added this time, since points from earlier steps must be updated
    // or dropped as the objects move apart.
    if (ownManifold_ && manifold_->getNumContacts()) writer.Refresh();
}

void SphereBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                          const btDispatcherInfo&, btManifoldResult* out) {
    if (!manifold_) return;
    const btCollisionObjectWrapper* sphere = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* box = swapped_ ? body0 : body1;
    // Building the writer sets manifold_ on out, which has to happen before Run adds a point.
    ResultWriter writer(manifold_, out);
    Run(sphere->getWorldTransform(), sphere->getCollisionShape(), box->getWorldTransform(), box->getCollisionShape(),
        writer);
}

// The caller must first check ManifoldWriter::NoCallbacks and Allowed, as PairDispatcher's walk
// does, because this path bypasses btManifoldResult.
void SphereBoxAlgorithm::Collide(const btCollisionObject* body0, const btCollisionObject* body1) {
    if (!manifold_) return;
    const btCollisionObject* sphere = swapped_ ? body1 : body0;
    const btCollisionObject* box = swapped_ ? body0 : body1;
    ManifoldWriter writer(manifold_, body0, body1);
    Run(sphere->getWorldTransform(), sphere->getCollisionShape(), box->getWorldTransform(), box->getCollisionShape(),
        writer);
}

btCollisionAlgorithm* SphereBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                               const btCollisionObjectWrapper* body0,
                                                                               const btCollisionObjectWrapper* body1) {
    // The memory comes from the dispatcher and must go back through its freeCollisionAlgorithm.
    // PooledDispatcher counts this class's size when it sizes its slots.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereBoxAlgorithm));
    return new (memory) SphereBoxAlgorithm(nullptr, ci, body0, body1, m_swapped);
}

} // namespace bb::detail
