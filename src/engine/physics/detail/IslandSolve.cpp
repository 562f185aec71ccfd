/*
 * Solves one step's contacts of a Bullet world, island by island. Run has Build settle which
 * islands sleep and collect the manifolds that need a response, then Sort puts those entries in
 * island order. It then walks the union-find elements and the sorted entries side by side, both
 * ascending by island, so a single pass pairs bodies with their contacts. Awake islands go to the
 * solver alone or gathered into batches that Flush hands over. The vectors are members that carry
 * data between these steps, so the calls must keep this order.
 */
#include "detail/IslandSolve.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <utility>

namespace bb::detail {

namespace {

// btSimulationIslandManager's island of a manifold: its first body's, unless that one has none.
int IslandOf(const btPersistentManifold* manifold) {
    const btCollisionObject* a = manifold->getBody0();
    return a->getIslandTag() >= 0 ? a->getIslandTag() : manifold->getBody1()->getIslandTag();
}

} // namespace

bool IslandSolve::Covers(btDiscreteDynamicsWorld& world) {
    // The solver is always called here with no constraints, and Sort knows no order but the island
    // tag, so a world that needs more than that must not come to Run.
    return world.getNumConstraints() == 0 && world.getSimulationIslandManager()->getSplitIslands() &&
           !world.getDispatchInfo().m_deterministicOverlappingPairs;
}

// btSimulationIslandManager::buildIslands, with the manifolds kept here.
void IslandSolve::Build(btCollisionWorld& world, btDispatcher& dispatcher, btSimulationIslandManager& islands) {
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    entries_.clear();
    btUnionFind& find = islands.getUnionFind();
    // Makes each island's elements neighbours. The loops here and in Run find an island's end by
    // the first differing id, and Run does not sort again.
    find.sortIslands();
    const int numElem = find.getNumElements();
    int end = 1;
    for (int start = 0; start < numElem; start = end) {
        const int island = find.getElement(start).m_id;
        for (end = start + 1; end < numElem && find.getElement(end).m_id == island; ++end) {
        }
        // One body that is active or may never deactivate keeps the whole island awake. Bodies
        // that merely want deactivation do not, so an island of only those falls asleep together.
        bool allSleeping = true;
        for (int k = start; k < end; ++k) {
            const btCollisionObject* object = objects[find.getElement(k).m_sz];
            if (object->getIslandTag() == island &&
                (object->getActivationState() == ACTIVE_TAG || object->getActivationState() == DISABLE_DEACTIVATION)) {
                allSleeping = false;
                break;
            }
        }
        for (int k = start; k < end; ++k) {
            btCollisionObject* object = objects[find.getElement(k).m_sz];
            if (object->getIslandTag() != island) continue;
            if (allSleeping) {
                object->setActivationState(ISLAND_SLEEPING);
            } else if (object->getActivationState() == ISLAND_SLEEPING) {
                // A sleeper in an awake island becomes a candidate for sleep with its timer at
                // zero, rather than fully active.
                object->setActivationState(WANTS_DEACTIVATION);
                object->setDeactivationTime(0.f);
            }
        }
    }
    // Comes after the island states are set, because a manifold between two sleepers is passed
    // over here.
    const int numManifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < numManifolds; ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if ((a && a->getActivationState() != ISLAND_SLEEPING) || (b && b->getActivationState() != ISLAND_SLEEPING)) {
            // Kinematic objects do not merge islands but wake what touches them.
            if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING && a->hasContactResponse())
                b->activate();
            if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING && b->hasContactResponse())
                a->activate();
            if (dispatcher.needsResponse(a, b)) entries_.push_back({IslandOf(manifold), manifold});
        }
    }
}

// btAlignedObjectArray::quickSortInternal, step for step, on the island tags read once.
void IslandSolve::Sort(int lo, int hi) {
    int i = lo, j = hi;
    // Copied by value, since the swaps below may move the pivot's entry.
    const int pivot = entries_[(lo + hi) / 2].island;
    do {
        while (entries_[i].island < pivot)
            ++i;
        while (pivot < entries_[j].island)
            --j;
        // Equal tags are swapped too: two entries both tagged 7 come out reversed. The order
        // within an island therefore depends on these exact steps, and another sort, even a stable
        // one, would feed the solver its contacts differently.
        if (i <= j) {
            std::swap(entries_[i], entries_[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j) Sort(lo, j);
    if (i < hi) Sort(i, hi);
}

void IslandSolve::Flush(btConstraintSolver& solver, btContactSolverInfo& info, btIDebugDraw* draw,
                        btDispatcher& dispatcher) {
    // An empty batch still reaches the solver, with null arrays and zero counts.
    solver.solveGroup(batchBodies_.empty() ? nullptr : batchBodies_.data(), static_cast<int>(batchBodies_.size()),
                      batchManifolds_.empty() ? nullptr : batchManifolds_.data(),
                      static_cast<int>(batchManifolds_.size()), nullptr, 0, info, draw, &dispatcher);
    batchBodies_.clear();
    batchManifolds_.clear();
}

// btDiscreteDynamicsWorld::solveConstraints with btSimulationIslandManager::processIslands and the
// world's island callback, for a world without joints.
void IslandSolve::Run(btDiscreteDynamicsWorld& world, btConstraintSolver& solver, btContactSolverInfo& info) {
    btDispatcher& dispatcher = *world.getDispatcher();
    btSimulationIslandManager& islands = *world.getSimulationIslandManager();
    btIDebugDraw* draw = world.getDebugDrawer();
    batchBodies_.clear();
    batchManifolds_.clear();
    solver.prepareSolve(world.getNumCollisionObjects(), dispatcher.getNumManifolds());
    Build(world, dispatcher, islands);

    const int numManifolds = static_cast<int>(entries_.size());
    if (numManifolds > 1) Sort(0, numManifolds - 1);
    // Runs parallel to entries_, index for index. It must be complete before the loop below, which
    // keeps pointers into it.
    manifolds_.resize(entries_.size());
    for (int i = 0; i < numManifolds; ++i)
        manifolds_[i] = entries_[i].manifold;

    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    btUnionFind& find = islands.getUnionFind();
    const int numElem = find.getNumElements();
    int start = 0, end = 1;
    int startManifold = 0, endManifold = 1;
    for (start = 0; start < numElem; start = end) {
        const int island = find.getElement(start).m_id;
        bool sleeping = true;
        for (end = start; end < numElem && find.getElement(end).m_id == island; ++end) {
            btCollisionObject* object = objects[find.getElement(end).m_sz];
            islandBodies_.push_back(object);
            if (object->isActive()) sleeping = false;
        }
        int count = 0;
        btPersistentManifold** first = nullptr;
        // An island without contacts leaves startManifold where it is. With islands 0, 3, 5 and
        // entries tagged 0, 0, 5, island 0 takes the first two, island 3 sees tag 5 and gets none,
        // and island 5 takes the last.
        if (startManifold < numManifolds && entries_[startManifold].island == island) {
            first = &manifolds_[startManifold];
            for (endManifold = startManifold + 1; endManifold < numManifolds && entries_[endManifold].island == island;
                 ++endManifold) {
            }
            count = endManifold - startManifold;
        }
        if (!sleeping) {
            const int numBodies = static_cast<int>(islandBodies_.size());
            if (info.m_minimumSolverBatchSize <= 1) {
                solver.solveGroup(islandBodies_.data(), numBodies, first, count, nullptr, 0, info, draw, &dispatcher);
            } else {
                batchBodies_.insert(batchBodies_.end(), islandBodies_.begin(), islandBodies_.end());
                batchManifolds_.insert(batchManifolds_.end(), first, first + count);
                // Checked only after a whole island is added, so no island is divided between
                // batches. With a minimum of 128, a batch of exactly 128 manifolds keeps growing
                // and one of 129 is solved.
                if (static_cast<int>(batchManifolds_.size()) > info.m_minimumSolverBatchSize)
                    Flush(solver, info, draw, dispatcher);
            }
        }
        // Moves on for sleeping islands as well; otherwise their leftover entries would block the
        // match for every later island.
        if (count) startManifold = endManifold;
        islandBodies_.clear();
    }
    // Solves what stayed below the batch size, and has to come before allSolved ends the step.
    Flush(solver, info, draw, dispatcher);
    solver.allSolved(info, draw);
}

} // namespace bb::detail
