#pragma once
// Private to the physics layer.
#include "detail/ManifoldAlgorithm.h"
#include "detail/ManifoldWriter.h"

namespace bb::detail {

// Bullet's sphere against sphere, the same floats, with a way in for the dispatcher's own pair walk
// that writes the manifold's point directly (Collide); soldier against soldier is most of a crowd's
// pairs.
class SphereSphereAlgorithm : public ManifoldAlgorithm {
public:
    SphereSphereAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                          const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1);

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* out) override;

    // The pair's two objects in the pair's order, each at its own world transform.
    void Collide(const btCollisionObject* body0, const btCollisionObject* body1);

    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    template <class Writer>
    void Run(const btTransform& t0, const btCollisionShape* s0, const btTransform& t1, const btCollisionShape* s1,
             btScalar closest, Writer& writer);

    // Our own manifold has no points: only this algorithm adds any (others may only clear it), so
    // clearing it again would change nothing and need not touch its memory.
    bool empty_ = true;
};

} // namespace bb::detail
