#pragma once
// Private to the physics layer.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>

namespace bb::detail {

// What our pair algorithms share with Bullet's: a manifold handed in by the dispatcher or one of
// their own (released with the algorithm), no time of impact of their own.
class ManifoldAlgorithm : public btActivatingCollisionAlgorithm {
public:
    ~ManifoldAlgorithm() override {
        if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
    }

protected:
    ManifoldAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                      const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(manifold) {}

    // A manifold of the algorithm's own, where the dispatcher handed none in.
    void OwnManifold(const btCollisionObject* body0, const btCollisionObject* body1) {
        manifold_ = m_dispatcher->getNewManifold(body0, body1);
        ownManifold_ = true;
    }

    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
};

} // namespace bb::detail
