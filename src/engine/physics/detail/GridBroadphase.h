#pragma once
// Private to the physics layer.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <span>
#include <vector>

namespace bb::detail {

// Bullet's 16-bit sweep and prune, with its sorted edge lists replaced by a grid over the ground
// plane. The sweep keeps each axis sorted by moving an edge past one neighbour at a time; where a
// crowd stands on one floor, every height edge sits among thousands of nearly equal ones and every
// jitter walks past them, and along the crowd's depth each row walks its own row: the cost grows
// with the square of the crowd, and a join or leave moves every edge above it. Here a move looks
// only at the bodies near it.
//
// The pairs still come and go exactly as the sweep makes them, in the same order, so the pair
// cache, and the narrow phase and the solver that follow its order, play the same. What the sweep
// does follows from which edges a moving edge passes: those strictly between its old and new value
// (a min and a max never share a value: quantised mins are even, maxes odd), nearest first, and
// among equal values in the order the sweep holds them, which is the order they last changed (a
// changed edge always ends up after its equals). A clock stamped on every edge keeps that order.
class GridBroadphase : public btAxisSweep3 {
public:
    // cellSize: the grid's cell in world units, about a soldier's width; bodies at least a cell wide
    // are kept on a list of their own. Up to `gridAbove` bodies Bullet's own sweep does the work: a
    // small world's edges stay in the cache and its sweep is cheaper than any search. Past that the
    // grid takes over, and hands back below `sweepBelow`; either way the pairs are the same.
    GridBroadphase(const btVector3& worldMin, const btVector3& worldMax, unsigned short maxHandles,
                   float cellSize = 1.0f, int gridAbove = 1200, int sweepBelow = 800);
    bool UsesGrid() const { return grid_; }
    // A world's loop over its bodies asks, a few bodies ahead, for what setAabb will read: first the
    // handle, box, stamps and place, then (a body later, when the place has come) the body's cell.
    void Prefetch(const btBroadphaseProxy* proxy) const;
    void PrefetchCell(const btBroadphaseProxy* proxy) const;
    void PrefetchNear(const btBroadphaseProxy* proxy) const;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    // In the sweep's order (by the first axis' max edge), as Bullet's walk of that axis gives them.
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void printStats() override {}

private:
    // Bullet's world cleans a leaving body's pairs through the cache, which walks every pair; this
    // one finds them through the grid.
    struct PairCache : btHashedOverlappingPairCache {
        GridBroadphase* grid = nullptr;
        void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    };
    static btOverlappingPairCache* NewPairCache();

    using Index = unsigned short;
    struct Box {
        Index min[3], max[3];
    };
    struct Stamps {
        uint64_t min[3], max[3];
    };
    // The grid holds a copy of each box, so a cell's bodies are tested in one run of memory.
    struct Entry {
        Box box;
        Index id;
    };
    struct Cell {
        uint32_t key;
        // The cells around, [dx + 1][dz + 1], -1 where there is none yet: a body's neighbours are
        // found from its own cell without a look-up.
        int32_t near[3][3];
        std::vector<Entry> entries;
    };
    static constexpr int32_t kWide = -1;
    struct Place {
        int32_t cell = kWide;
        uint32_t slot = 0;
    };
    // An edge another body's edge passed, with what orders equal values.
    struct Passed {
        Index pos;
        uint64_t stamp;
        Index id;
    };

    // Everybody whose box overlaps `region` except `skip`, into candidates_; `skip`'s own cell, if
    // it has one, is where the search starts.
    void Gather(const Box& region, Index skip);
    // Of candidates_, those whose max (or min) edge on `axis` lies strictly between lo and hi and
    // that overlap `box` on the other two axes, in the order an edge moving up (or down) meets them.
    void Between(int axis, bool maxEdges, int lo, int hi, bool up, const Box& box);
    void Add(Handle* a, Index b);
    void Remove(Handle* a, Index b, btDispatcher* dispatcher);
    // btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy, finding the pairs through
    // the grid instead of walking them all: the same removals in the same order.
    void RemovePairsOf(Handle* handle, btDispatcher* dispatcher);
    // The places of the handle's pairs in the cache's array, in the order found.
    void FindPairsOf(Handle* handle);
    // btHashedOverlappingPairCache::cleanProxyFromPairs: frees the pairs' algorithms in array order.
    void CleanPairsOf(Handle* handle, btDispatcher* dispatcher);

    // The quantised box of two corners, as btAxisSweep3Internal::quantize gives them.
    void Quantize(const btVector3& lo, const btVector3& hi, Box& out) const;
    // The cell of a box's min corner, or the wide list's key.
    uint32_t KeyOf(const Box& box) const;
    void SortAlongFirstAxis(std::vector<Index>& ids) const;
    std::vector<Entry>& List(const Place& place) {
        return place.cell == kWide ? wide_ : cells_[size_t(place.cell)].entries;
    }
    void Insert(Index id);
    void Track(Index id);
    void Untrack(Index id);
    void ToGrid();
    void ToSweep();
    void Erase(Index id);
    int32_t FindCell(uint32_t key) const;
    int32_t MakeCell(uint32_t key, int cx, int cz);
    Index CellX(Index q) const { return Index(q >> shiftX_); }
    Index CellZ(Index q) const { return Index(q >> shiftZ_); }

    bool grid_ = false;
    int gridAbove_, sweepBelow_;
    int shiftX_, shiftZ_;
    std::vector<Box> boxes_;     // by handle
    std::vector<Stamps> stamps_; // by handle
    std::vector<Place> places_;  // by handle
    std::vector<uint32_t> liveSlot_, freshSlot_;
    std::vector<Index> live_;
    // Joined but never moved: Bullet leaves their float bounds as they were, which a query still reads.
    std::vector<Index> fresh_;
    std::vector<Entry> wide_;
    std::vector<Cell> cells_;
    struct Slot {
        uint32_t key;
        int32_t cell; // -1: empty
    };
    std::vector<Slot> table_;     // cells by key, open addressing
    int reachX_ = 0, reachZ_ = 0; // the widest small box so far, less than a cell
    int minCx_ = 1 << 16, maxCx_ = -1, minCz_ = 1 << 16, maxCz_ = -1;
    uint64_t clock_ = 0;
    std::vector<Entry> candidates_; // the first found_ are this search's; the rest is room
    size_t found_ = 0;
    std::span<const Entry> Candidates() const { return {candidates_.data(), found_}; }
    std::vector<Passed> passed_;
    std::vector<int> pairPlaces_;
};

} // namespace bb::detail
