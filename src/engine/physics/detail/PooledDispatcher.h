#pragma once
// Private to the physics layer.
#include "detail/BlockPool.h"
#include "detail/PairDispatcher.h"

#include <btBulletCollisionCommon.h>

namespace bb::detail {

// The pair-walking dispatcher with its contact manifolds and collision algorithms in block pools
// that grow with the crowd. Bullet's own pools are fixed (4096 of each by default) and every pair past them
// is a separate heap allocation; a crowd of 3200 soldiers keeps about 10 000 pairs, each with an
// algorithm and a manifold (880 bytes), which the step walks several times. Manifolds are numbered
// and listed exactly as Bullet does it, so the order of everything downstream is unchanged.
class PooledDispatcher : public PairDispatcher {
public:
    explicit PooledDispatcher(btCollisionConfiguration* configuration);
    ~PooledDispatcher() override;

    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
    void releaseManifold(btPersistentManifold* manifold) override;
    void* allocateCollisionAlgorithm(int size) override;
    void freeCollisionAlgorithm(void* ptr) override;

private:
    BlockPool manifolds_;
    BlockPool algorithms_;
};

// Bullet's default configuration with its fixed pools shrunk to nothing: PooledDispatcher never
// uses them, and full-size ones would be allocated and written through (4.4 MB) for every world.
btDefaultCollisionConstructionInfo UnpooledConfiguration();

} // namespace bb::detail
