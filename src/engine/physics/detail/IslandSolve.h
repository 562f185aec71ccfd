#pragma once
// Private to the physics layer.
#include <btBulletDynamicsCommon.h>

#include <vector>

namespace bb::detail {

// What btDiscreteDynamicsWorld::solveConstraints does for a world without joints, islands split:
// the islands' sleeping states, their manifolds sorted by island, and the solver called on batches
// of islands, all in Bullet's order. Bullet's sort compares two manifolds by reading each one's
// bodies' island tags, again at every comparison; here the tags are read once, and the very same
// quicksort runs on (tag, manifold) pairs, so the manifolds end in the same order.
class IslandSolve {
public:
    // Whether Run does what the world's own solveConstraints would do.
    static bool Covers(btDiscreteDynamicsWorld& world);
    void Run(btDiscreteDynamicsWorld& world, btConstraintSolver& solver, btContactSolverInfo& info);

private:
    struct Entry {
        int island;
        btPersistentManifold* manifold;
    };
    void Build(btCollisionWorld& world, btDispatcher& dispatcher, btSimulationIslandManager& islands);
    void Sort(int lo, int hi);
    void Flush(btConstraintSolver& solver, btContactSolverInfo& info, btIDebugDraw* draw, btDispatcher& dispatcher);

    std::vector<Entry> entries_;
    std::vector<btPersistentManifold*> manifolds_;
    std::vector<btCollisionObject*> islandBodies_;
    // The batch handed to the solver.
    std::vector<btCollisionObject*> batchBodies_;
    std::vector<btPersistentManifold*> batchManifolds_;
};

} // namespace bb::detail
