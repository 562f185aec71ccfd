#pragma once
// Private to the physics layer.
#include "detail/SphereBoxAlgorithm.h"
#include "detail/SphereSphereAlgorithm.h"

#include <btBulletDynamicsCommon.h>

namespace bb::detail {

// Bullet's collision dispatcher, walking the overlapping pairs itself: the same pairs in the same
// order, with the objects and collision algorithm of a pair a few places ahead fetched into the
// cache meanwhile. Bodies live wherever they were allocated, so in a crowd almost every pair's
// objects miss the cache, and the narrow phase mostly waits on memory. The near callback is
// Bullet's default one done in place; pairs that our own sphere algorithms serve write their
// manifold's points directly, with the floats Bullet's result would write.
class PairDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    // Our own sphere-sphere and sphere-box algorithms instead of Bullet's (sphere against box is
    // Bullet's direct test, not its general convex one).
    void RegisterSphereAlgorithms();

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;

    // Bullet's test, final so the pair walk can call it without a virtual call.
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) final {
        if (!body0->isActive() && !body1->isActive()) return false;
        return body0->checkCollideWith(body1) && body1->checkCollideWith(body0);
    }

private:
    // The rest of btCollisionDispatcher::defaultNearCallback for a pair that needs collision: its
    // algorithm found if it has none, and run through Bullet's result.
    [[gnu::noinline]] void Near(btBroadphasePair& pair, btCollisionObject* object0, btCollisionObject* object1,
                                const btDispatcherInfo& info);

    SphereSphereAlgorithm::CreateFunc sphereSphere_;
    SphereBoxAlgorithm::CreateFunc sphereBox_;
    SphereBoxAlgorithm::CreateFunc boxSphere_;
};

} // namespace bb::detail
