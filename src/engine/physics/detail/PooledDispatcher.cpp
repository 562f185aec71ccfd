/*
 * Supplies the memory for contact manifolds and collision algorithms from two block pools while
 * keeping the dispatcher's manifold list in order. A new manifold is built in a pool slot and
 * appended to m_manifoldsPtr with its position stored inside it, which lets a release find it
 * without a search. Algorithms have no such list: each sits behind a small header that tells the
 * free call where the memory came from.
 */
#include "detail/PooledDispatcher.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexPlaneCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereSphereCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSphereTriangleCollisionAlgorithm.h>
#include <algorithm>
#include <new>

namespace bb::detail {

namespace {
// About 225 KB of manifolds and 190 KB of algorithms a block: a board of dice lives in the first.
constexpr size_t kManifoldsPerBlock = 256;
constexpr size_t kAlgorithmsPerBlock = 1024;

// The largest algorithm Bullet's default configuration or our dispatcher creates.
constexpr size_t kAlgorithmSize = std::max(
    {sizeof(btConvexConvexAlgorithm), sizeof(btConvexConcaveCollisionAlgorithm), sizeof(btCompoundCollisionAlgorithm),
     sizeof(btCompoundCompoundCollisionAlgorithm), sizeof(btSphereSphereCollisionAlgorithm),
     sizeof(btSphereBoxCollisionAlgorithm), sizeof(btSphereTriangleCollisionAlgorithm),
     sizeof(btConvexPlaneCollisionAlgorithm), sizeof(SphereSphereAlgorithm), sizeof(SphereBoxAlgorithm)});

// Larger requests (none today) go to the heap behind a header that says so.
struct alignas(16) Header {
    // Read back by freeCollisionAlgorithm, which gets a pointer and no size.
    bool pooled;
};
} // namespace

PooledDispatcher::PooledDispatcher(btCollisionConfiguration* configuration)
    : PairDispatcher(configuration), manifolds_(sizeof(btPersistentManifold), kManifoldsPerBlock),
      algorithms_(sizeof(Header) + kAlgorithmSize, kAlgorithmsPerBlock) {}

// The pools are destroyed before the base dispatcher, so the pairs must have given back their
// manifolds and algorithms by now.
PooledDispatcher::~PooledDispatcher() = default;

// btCollisionDispatcher::getNewManifold, with the memory from the pool.
btPersistentManifold* PooledDispatcher::getNewManifold(const btCollisionObject* body0, const btCollisionObject* body1) {
    const btScalar breaking =
        (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
            ? btMin(body0->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                    body1->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
            : gContactBreakingThreshold;
    const btScalar processing = btMin(body0->getContactProcessingThreshold(), body1->getContactProcessingThreshold());
    auto* manifold = new (manifolds_.Allocate()) btPersistentManifold(body0, body1, 0, breaking, processing);
    // Taken before the push, so it equals the slot the manifold is about to get.
    manifold->m_index1a = m_manifoldsPtr.size();
    m_manifoldsPtr.push_back(manifold);
    return manifold;
}

// btCollisionDispatcher::releaseManifold, back to the pool.
void PooledDispatcher::releaseManifold(btPersistentManifold* manifold) {
    clearManifold(manifold);
    // The last manifold moves into the gap and takes over its index: releasing 1 of 5 puts number
    // 4 at 1. Releasing the last one swaps it with itself.
    const int at = manifold->m_index1a;
    m_manifoldsPtr.swap(at, m_manifoldsPtr.size() - 1);
    m_manifoldsPtr[at]->m_index1a = at;
    m_manifoldsPtr.pop_back();
    manifold->~btPersistentManifold();
    manifolds_.Free(manifold);
}

void* PooledDispatcher::allocateCollisionAlgorithm(int size) {
    // The size compared leaves out the header, as each pool slot has room for both.
    const bool pooled = size_t(size) <= kAlgorithmSize;
    void* memory = pooled ? algorithms_.Allocate() : btAlignedAlloc(sizeof(Header) + size_t(size), 16);
    auto* header = new (memory) Header{pooled};
    // The alignment pads the single bool to 16 bytes, so the algorithm behind it starts on a
    // 16-byte boundary whenever the block does.
    return header + 1;
}

void PooledDispatcher::freeCollisionAlgorithm(void* ptr) {
    if (!ptr) return;
    Header* header = static_cast<Header*>(ptr) - 1;
    if (header->pooled) {
        algorithms_.Free(header);
    } else {
        btAlignedFree(header);
    }
}

btDefaultCollisionConstructionInfo UnpooledConfiguration() {
    btDefaultCollisionConstructionInfo info;
    // One element rather than the default thousands. The configuration still creates both pools.
    info.m_defaultMaxPersistentManifoldPoolSize = 1;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1;
    return info;
}

} // namespace bb::detail
