#pragma once
// Private to the physics layer.
#include <btBulletDynamicsCommon.h>

namespace bb::detail {

// Bullet's collision dispatcher, walking the overlapping pairs itself: the same pairs in the same
// order through the same near callback, with the objects and collision algorithm of a pair a few
// places ahead fetched into the cache meanwhile. Bodies live wherever they were allocated, so in a
// crowd almost every pair's objects miss the cache, and the narrow phase mostly waits on memory.
class PairDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;
};

} // namespace bb::detail
