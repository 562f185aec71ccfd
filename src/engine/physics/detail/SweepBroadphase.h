#pragma once
// Private to the physics layer.
#include <btBulletCollisionCommon.h>

namespace bb::detail {

// Bullet's 16-bit sweep and prune with a cheaper join and leave. Bullet inserts a newcomer's six
// edges at the top of each axis and bubbles them down one swap at a time (and sends a leaver's up
// the same way), a mispredicted branch and a handle update per edge passed: a soldier spawning or
// dying in a crowd paid thousands. Here the place is found by binary search and the edges in
// between move in one block; the pairs are added and removed in the order the bubbling finds them,
// so the pair cache, and everything downstream of it, comes out the same.
class SweepBroadphase : public btAxisSweep3 {
public:
    using btAxisSweep3::btAxisSweep3;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

private:
    using Index = unsigned short;
    Index Join(const btVector3& aabbMin, const btVector3& aabbMax, void* owner, int group, int mask,
               btDispatcher* dispatcher);
    void Leave(Index handle, btDispatcher* dispatcher);
    // Moves the edges [from, to) by shift places and tells their handles.
    void Shift(int axis, int from, int to, int shift);
};

} // namespace bb::detail
