#pragma once
// Private to the physics layer.
#include "detail/ManifoldAlgorithm.h"
#include "detail/ManifoldWriter.h"

namespace bb::detail {

// Bullet's direct sphere against box (the rounded box's nearest point), the same floats, with a way
// in for the dispatcher's own pair walk that writes the manifold's point directly (Collide): every
// soldier stands on the ground box, and the front presses into the wall.
class SphereBoxAlgorithm : public ManifoldAlgorithm {
public:
    SphereBoxAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                       const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, bool swapped);

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* out) override;

    // The pair's two objects in the pair's order, each at its own world transform.
    void Collide(const btCollisionObject* body0, const btCollisionObject* body1);

    // m_swapped: the box comes first in the pair.
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    template <class Writer>
    void Run(const btTransform& sphereAt, const btCollisionShape* sphere, const btTransform& boxAt,
             const btCollisionShape* box, Writer& writer);

    bool swapped_;
};

} // namespace bb::detail
