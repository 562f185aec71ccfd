/*
 * Finds the pairs of boxes that may touch, in one of two modes. With few bodies the edge lists of
 * Bullet's axis sweep do the work; once createProxy takes the count above one limit, boxes go into
 * a hashed grid over x and z, until destroyProxy takes it below another. On the grid, a change to
 * a box gathers its neighbours once, sorts the edges it would have passed in the sweep, and feeds
 * the pair cache in that order. Stamps from one rising clock stand for an edge's place among equal
 * values, so both modes order edges alike and can be turned into each other.
 */
#include "detail/GridBroadphase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bb::detail {

namespace {

// KeyOf gives this in place of a packed cell (x in the high 16 bits, z in the low) for a box too
// wide for a cell; Insert then puts the box on wide_.
constexpr uint32_t kWideKey = 0xFFFFFFFFu;
// Marks an id that is not on the list, in liveSlot_ and freshSlot_.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr int kBeyond = 1 << 16; // above every 16-bit edge

// The cell in quanta: the power of two nearest to cellSize world units.
int ShiftFor(btScalar quantaPerUnit, float cellSize) {
    // 100 quanta have a log2 of about 6.64, which rounds to 7, so cells are 128 quanta wide. The
    // floor of 2 keeps the logarithm at 1 or more even for a cell size of zero, and the clamp
    // stops at 32768 quanta.
    const double quanta = double(quantaPerUnit) * double(cellSize);
    return std::clamp(int(std::lround(std::log2(std::max(quanta, 2.0)))), 1, 15);
}

// Fibonacci hashing: the high bits of the product mix both cell coordinates.
size_t Hash(uint32_t key) {
    // The shift leaves 24 bits. Callers cut them down with table size minus one, so the table's
    // size must stay a power of two.
    return size_t((uint64_t(key) * 0x9E3779B97F4A7C15ull) >> 40);
}

// Boxes that merely touch count as overlapping. The single & evaluates all six comparisons without
// a jump, which Gather's branchless loop relies on.
template <class Box> bool Overlap(const Box& a, const Box& b) {
    return (a.min[0] <= b.max[0]) & (b.min[0] <= a.max[0]) & (a.min[1] <= b.max[1]) & (b.min[1] <= a.max[1]) &
           (a.min[2] <= b.max[2]) & (b.min[2] <= a.max[2]);
}

// btAxisSweep3Internal::testOverlap2D on values: with mins even and maxes odd, comparing two edges'
// places in the sorted list is comparing their values.
template <class Box> bool Overlap2D(const Box& a, const Box& b, int axis1, int axis2) {
    return !(a.max[axis1] < b.min[axis1] || b.max[axis1] < a.min[axis1] || a.max[axis2] < b.min[axis2] ||
             b.max[axis2] < a.min[axis2]);
}

// Constant-time removal: the last element takes the gap, so the list's order is not kept. The id
// must be on the list. Its slot is cleared last because the id may itself be the last element, and
// the line that records the moved one's slot would otherwise leave it marked as present.
template <class T> void EraseAt(std::vector<T>& list, std::vector<uint32_t>& slots, T id) {
    const uint32_t slot = slots[id];
    const T moved = list.back();
    list[slot] = moved;
    slots[moved] = slot;
    list.pop_back();
    slots[id] = kNone;
}

} // namespace

// The last argument turns off the base's ray cast accelerator. m_maxHandles, set by the base
// before these members, counts Bullet's sentinel handle 0 as well, so a handle's id indexes each
// of the arrays directly.
GridBroadphase::GridBroadphase(const btVector3& worldMin, const btVector3& worldMax, unsigned short maxHandles,
                               float cellSize, int gridAbove, int sweepBelow)
    : btAxisSweep3(worldMin, worldMax, maxHandles, NewPairCache(), true), gridAbove_(gridAbove),
      sweepBelow_(sweepBelow), shiftX_(ShiftFor(m_quantize.getX(), cellSize)),
      shiftZ_(ShiftFor(m_quantize.getZ(), cellSize)), boxes_(m_maxHandles), stamps_(m_maxHandles),
      places_(m_maxHandles), liveSlot_(m_maxHandles, kNone), freshSlot_(m_maxHandles, kNone), table_(64, {0, -1}) {
    // The cache had to exist before the base was built, so it learns of its broadphase here;
    // cleanProxyFromPairs reads this pointer.
    static_cast<PairCache*>(m_pairCache)->grid = this;
    // The base does not own a cache passed in to it. With this set, its destructor destroys and
    // frees the cache.
    m_ownsPairCache = true;
}

// The memory comes from btAlignedAlloc because the base gives an owned cache back with
// btAlignedFree.
btOverlappingPairCache* GridBroadphase::NewPairCache() {
    return new (btAlignedAlloc(sizeof(PairCache), 16)) PairCache();
}

// On the grid the proxy's pairs are found through its neighbours, which spares a walk over the
// whole pair array.
void GridBroadphase::PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (grid->grid_)
        grid->CleanPairsOf(static_cast<Handle*>(proxy), dispatcher);
    else
        btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
}

// The sweep's edges give each box, and their order the stamps: along each axis, a later place is a
// later stamp, so equal values keep the order the sweep had them in.
void GridBroadphase::ToGrid() {
    grid_ = true;
    cells_.clear();
    table_.assign(64, Slot{0, -1});
    wide_.clear();
    // An empty range, with the lowest cell above the highest: Gather returns early while there are
    // no cells, and the first MakeCell sets both ends.
    minCx_ = minCz_ = 1 << 16;
    maxCx_ = maxCz_ = -1;
    reachX_ = reachZ_ = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const Edge* edges = m_pEdges[axis];
        // Places 0 and 2n + 1 hold the sentinels, so the bodies' edges are 1 to 2n.
        for (int i = 1; i <= m_numHandles * 2; ++i) {
            const Index id = edges[i].m_handle;
            if (edges[i].IsMax()) {
                boxes_[id].max[axis] = edges[i].m_pos;
                // Stamps are compared within one axis only, so a single clock running on through
                // the three axes is enough.
                stamps_[id].max[axis] = ++clock_;
            } else {
                boxes_[id].min[axis] = edges[i].m_pos;
                stamps_[id].min[axis] = ++clock_;
            }
        }
    }
    // Waits until every axis has been read: a key needs both x and z, and the entry takes a copy
    // of the whole box.
    for (Index id : live_)
        Insert(id);
}

// The sweep's edges sorted by value and, among equal values, by stamp.
void GridBroadphase::ToSweep() {
    // Rebuilds all that the sweep reads: the three edge arrays, each handle's places in them and
    // the sentinels. live_ must hold exactly m_numHandles ids, which is why destroyProxy untracks
    // and frees a handle before calling this.
    grid_ = false;
    struct Sorted {
        Index pos;
        uint64_t stamp;
        Index id;
    };
    std::vector<Sorted> order;
    const int n = m_numHandles;
    for (int axis = 0; axis < 3; ++axis) {
        order.clear();
        for (Index id : live_) {
            order.push_back({boxes_[id].min[axis], stamps_[id].min[axis], id});
            order.push_back({boxes_[id].max[axis], stamps_[id].max[axis], id});
        }
        // The stamp settles equal positions, so no two edges of an axis tie and the result does
        // not depend on the order of live_.
        std::sort(order.begin(), order.end(),
                  [](const Sorted& a, const Sorted& b) { return a.pos != b.pos ? a.pos < b.pos : a.stamp < b.stamp; });
        Edge* edges = m_pEdges[axis];
        // The lower sentinel belongs to handle 0, and its even position makes it a min edge.
        edges[0].m_pos = 0;
        edges[0].m_handle = 0;
        for (int i = 0; i < 2 * n; ++i) {
            Edge& e = edges[i + 1];
            e.m_pos = order[size_t(i)].pos;
            e.m_handle = order[size_t(i)].id;
            // The lowest bit of a position tells a max edge from a min edge, so the sorted records
            // need not say which they are.
            Handle* h = getHandle(e.m_handle);
            (e.IsMax() ? h->m_maxEdges : h->m_minEdges)[axis] = Index(i + 1);
        }
        // The upper sentinel ends the sweep's upward walks. With two bodies the edges fill places
        // 1 to 4 and this one is at 5.
        edges[2 * n + 1].m_pos = m_handleSentinel;
        edges[2 * n + 1].m_handle = 0;
        m_pHandles[0].m_minEdges[axis] = 0;
        m_pHandles[0].m_maxEdges[axis] = Index(2 * n + 1);
    }
}

// Linear probing, giving -1 for a cell that does not exist. It ends because MakeCell keeps at
// least half the table empty, and the first empty slot proves absence because slots are not
// emptied one by one: a cell stays when its last body leaves.
int32_t GridBroadphase::FindCell(uint32_t key) const {
    const size_t mask = table_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        if (table_[i].cell < 0) return -1;
        if (table_[i].key == key) return table_[i].cell;
    }
}

// The key must not be in the table yet. Growing cells_ may move the cells, so they are named by
// index and a reference to one must not be held across this call.
int32_t GridBroadphase::MakeCell(uint32_t key, int cx, int cz) {
    // Keeps the table at most half full: with 64 slots, the 33rd cell makes 66 > 64 and doubles it
    // to 128.
    if ((cells_.size() + 1) * 2 > table_.size()) {
        std::vector<Slot> old(table_.size() * 2, Slot{0, -1});
        old.swap(table_);
        const size_t mask = table_.size() - 1;
        for (const Slot& s : old) {
            if (s.cell < 0) continue;
            // A key's slot depends on the mask, so each one is placed afresh in the larger table.
            size_t i = Hash(s.key) & mask;
            while (table_[i].cell >= 0)
                i = (i + 1) & mask;
            table_[i] = s;
        }
    }
    const int32_t cell = int32_t(cells_.size());
    cells_.push_back(Cell{key, {}, {}});
    // Links the new cell with those around it in both directions. For dx = -1, dz = 0 the
    // neighbour goes into near[0][1] here and this cell into near[2][1] there. A neighbour that
    // does not exist stays -1 until its own MakeCell fills it in; the middle entry is the cell
    // itself.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dz = -1; dz <= 1; ++dz) {
            const int x = cx + dx, z = cz + dz;
            int32_t other = cell;
            if (dx != 0 || dz != 0)
                other = (x < 0 || z < 0 || x > 0xFFFF || z > 0xFFFF) ? -1 : FindCell(uint32_t(x) << 16 | uint32_t(z));
            cells_.back().near[dx + 1][dz + 1] = other;
            if (other >= 0) cells_[size_t(other)].near[1 - dx][1 - dz] = cell;
        }
    const size_t mask = table_.size() - 1;
    size_t i = Hash(key) & mask;
    while (table_[i].cell >= 0)
        i = (i + 1) & mask;
    table_[i] = Slot{key, cell};
    minCx_ = std::min(minCx_, cx);
    maxCx_ = std::max(maxCx_, cx);
    minCz_ = std::min(minCz_, cz);
    maxCz_ = std::max(maxCz_, cz);
    return cell;
}

// A small box is narrower than a cell in x and z, and its min corner alone picks the cell. With a
// shift of 7, an extent of 127 is small and one of 129 is wide. Height plays no part.
uint32_t GridBroadphase::KeyOf(const Box& box) const {
    if (box.max[0] - box.min[0] >= (1 << shiftX_) || box.max[2] - box.min[2] >= (1 << shiftZ_)) return kWideKey;
    return uint32_t(CellX(box.min[0])) << 16 | CellZ(box.min[2]);
}

// boxes_[id] must be set first. The entry carries a copy of the box so that Gather can test it in
// place; whoever changes boxes_[id] later has to change the copy too, as setAabb does.
void GridBroadphase::Insert(Index id) {
    const uint32_t key = KeyOf(boxes_[id]);
    Place& place = places_[id];
    if (key == kWideKey) {
        place = {kWide, uint32_t(wide_.size())};
        wide_.push_back({boxes_[id], id});
        return;
    }
    // The reaches grow while the grid is in use and do not shrink when a body leaves. One that is
    // too large only makes Gather visit more cells; one that is too small would make it miss
    // bodies.
    reachX_ = std::max(reachX_, int(boxes_[id].max[0] - boxes_[id].min[0]));
    reachZ_ = std::max(reachZ_, int(boxes_[id].max[2] - boxes_[id].min[2]));
    int32_t cell = FindCell(key);
    if (cell < 0) cell = MakeCell(key, int(key >> 16), int(key & 0xFFFF));
    place = {cell, uint32_t(cells_[size_t(cell)].entries.size())};
    cells_[size_t(cell)].entries.push_back({boxes_[id], id});
}

// The last entry fills the gap, and its own place has to follow it. places_[id] keeps its old
// value, so the caller must insert the id again or give it up.
void GridBroadphase::Erase(Index id) {
    const Place place = places_[id];
    std::vector<Entry>& list = List(place);
    const Entry moved = list.back();
    list[place.slot] = moved;
    places_[moved.id].slot = place.slot;
    list.pop_back();
}

// Leaves in the first found_ candidates every box that overlaps the region on all three axes,
// except skip's. Their order follows the lists and means nothing; callers that need an order sort
// for themselves.
void GridBroadphase::Gather(const Box& region, Index skip) {
    found_ = 0;
    // Without branches: which neighbours overlap is a coin toss the predictor loses.
    auto take = [&](const std::vector<Entry>& list) __attribute__((always_inline)) {
        size_t n = found_;
        // Each entry is written before it is known to count, so there must be room for the whole
        // list even if none of it is kept.
        if (n + list.size() > candidates_.size()) candidates_.resize(n + list.size() + 64);
        Entry* out = candidates_.data();
        for (const Entry& e : list) {
            out[n] = e;
            n += size_t((e.id != skip) & Overlap(e.box, region));
        }
        found_ = n;
    };
    // Wide boxes belong to no cell, so every search goes through them.
    take(wide_);
    // A small box's cell is its min corner's, so the boxes reaching into the region start at most
    // the widest small box short of it.
    const int cx0 = std::max(minCx_, int(CellX(Index(std::max(0, region.min[0] - reachX_)))));
    const int cx1 = std::min(maxCx_, int(CellX(region.max[0])));
    const int cz0 = std::max(minCz_, int(CellZ(Index(std::max(0, region.min[2] - reachZ_)))));
    const int cz1 = std::min(maxCz_, int(CellZ(region.max[2])));
    if (cx0 > cx1 || cz0 > cz1) return;
    // When the range lies within one cell of skip's own, the links stored there lead to the
    // neighbours without any hashing.
    const int32_t home = places_[skip].cell;
    if (home != kWide) {
        const Cell& at = cells_[size_t(home)];
        const int hx = int(at.key >> 16), hz = int(at.key & 0xFFFF);
        if (cx0 >= hx - 1 && cx1 <= hx + 1 && cz0 >= hz - 1 && cz1 <= hz + 1) {
            for (int cx = cx0; cx <= cx1; ++cx)
                for (int cz = cz0; cz <= cz1; ++cz) {
                    const int32_t cell = at.near[cx - hx + 1][cz - hz + 1];
                    if (cell >= 0) take(cells_[size_t(cell)].entries);
                }
            return;
        }
    }
    // A range with more positions than there are cells is cheaper to search from the cells: 10 by
    // 10 positions with 40 cells means 40 checks in place of 100 lookups. Small ranges, up to 16,
    // are looked up regardless.
    const size_t span = size_t(cx1 - cx0 + 1) * size_t(cz1 - cz0 + 1);
    if (span > std::max<size_t>(16, cells_.size())) {
        for (const Cell& cell : cells_) {
            const int cx = int(cell.key >> 16), cz = int(cell.key & 0xFFFF);
            if (cx >= cx0 && cx <= cx1 && cz >= cz0 && cz <= cz1) take(cell.entries);
        }
        return;
    }
    for (int cx = cx0; cx <= cx1; ++cx)
        for (int cz = cz0; cz <= cz1; ++cz) {
            const int32_t cell = FindCell(uint32_t(cx) << 16 | uint32_t(cz));
            if (cell >= 0) take(cells_[size_t(cell)].entries);
        }
}

// Lists in passed_ the gathered bodies whose max (or min) edge lies between lo and hi on the axis
// and which overlap the box on the other two, in the order a moving edge would meet them: rising
// when it goes up, falling when it goes down. Gather must have run for a region that covers the
// movement.
void GridBroadphase::Between(int axis, bool maxEdges, int lo, int hi, bool up, const Box& box) {
    passed_.clear();
    // The other two axes: 0 gives 1 and 2, 1 gives 2 and 0, 2 gives 0 and 1.
    const int axis1 = (1 << axis) & 3, axis2 = (1 << axis1) & 3;
    for (const Entry& e : Candidates()) {
        const Box& other = e.box;
        const Index id = e.id;
        const int pos = maxEdges ? other.max[axis] : other.min[axis];
        // The strict limits lose nobody: the limits are edges of the opposite kind to those looked
        // at, so one is even where the other is odd and they cannot be equal.
        if (pos <= lo || pos >= hi || !Overlap2D(box, other, axis1, axis2)) continue;
        passed_.push_back({Index(pos), maxEdges ? stamps_[id].max[axis] : stamps_[id].min[axis], id});
    }
    if (passed_.size() < 2) return;
    std::sort(passed_.begin(), passed_.end(), [up](const Passed& a, const Passed& b) {
        return up ? (a.pos != b.pos ? a.pos < b.pos : a.stamp < b.stamp)
                  : (a.pos != b.pos ? a.pos > b.pos : a.stamp > b.stamp);
    });
}

// A pair already in the cache is not added twice. The user callback is told regardless of what the
// cache answers.
void GridBroadphase::Add(Handle* a, Index b) {
    Handle* other = getHandle(b);
    m_pairCache->addOverlappingPair(a, other);
    if (m_userPairCallback) m_userPairCallback->addOverlappingPair(a, other);
}

// A pair that the cache does not hold, for instance because the filter turned it down, is passed
// over there.
void GridBroadphase::Remove(Handle* a, Index b, btDispatcher* dispatcher) {
    Handle* other = getHandle(b);
    m_pairCache->removeOverlappingPair(a, other, dispatcher);
    if (m_userPairCallback) m_userPairCallback->removeOverlappingPair(a, other, dispatcher);
}

// btAxisSweep3Internal::addHandle: the new edges go in at the top and sort down. Only the last axis
// looks for overlaps: its min edge adds everybody whose max it passes (every max above it) that
// overlaps on the first two axes, then its max edge removes those whose min it passes.
btBroadphaseProxy* GridBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                               void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                               btDispatcher* dispatcher) {
    if (!grid_) {
        btBroadphaseProxy* proxy = btAxisSweep3::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup,
                                                             collisionFilterMask, dispatcher);
        // Comes before the switch, because ToGrid inserts the ids in live_ and must find the new
        // one among them.
        Track(Index(proxy->m_uniqueId));
        if (m_numHandles > gridAbove_) ToGrid();
        return proxy;
    }
    Box box;
    quantize(box.min, aabbMin, 0);
    quantize(box.max, aabbMax, 1);
    const Index id = allocHandle();
    Handle* handle = getHandle(id);
    handle->m_uniqueId = int(id);
    handle->m_clientObject = userPtr;
    handle->m_collisionFilterGroup = collisionFilterGroup;
    handle->m_collisionFilterMask = collisionFilterMask;
    boxes_[id] = box;
    // In the sweep, new edges come in at the top and come to rest behind those of equal value,
    // which the latest stamps express.
    for (int axis = 0; axis < 3; ++axis) {
        stamps_[id].min[axis] = ++clock_;
        stamps_[id].max[axis] = ++clock_;
    }
    Box column = box;
    // Bodies wholly above the new one must be found too, since the sweep adds and then removes
    // them. With a new z range of 10 to 21 and another of 40 to 51, the max at 51 adds the pair
    // and the min at 40 removes it. Such removals move other pairs within the cache, so skipping
    // them could change its order.
    column.max[2] = 0xFFFF;
    // A reused id still carries its last body's place, whose cell may be gone since ToGrid cleared
    // them; Gather reads this place for skip.
    places_[id] = Place{}; // not in the grid yet
    Gather(column, id);
    if (found_ > 0) {
        Between(2, true, box.min[2], kBeyond, false, box);
        for (const Passed& p : passed_)
            Add(handle, p.id);
        Between(2, false, box.max[2], kBeyond, false, box);
        for (const Passed& p : passed_)
            Remove(handle, p.id, dispatcher);
    }
    Insert(id);
    Track(id);
    return handle;
}

// An id is fresh until its first setAabb. Until then its handle's float bounds have not been set
// here, which aabbTest must know.
void GridBroadphase::Track(Index id) {
    liveSlot_[id] = uint32_t(live_.size());
    live_.push_back(id);
    freshSlot_[id] = uint32_t(fresh_.size());
    fresh_.push_back(id);
}

void GridBroadphase::Untrack(Index id) {
    EraseAt(live_, liveSlot_, id);
    if (freshSlot_[id] != kNone) EraseAt(fresh_, freshSlot_, id);
}

// btAxisSweep3Internal::removeHandle: the pairs go first, then the edges (without looking at overlaps).
void GridBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    // The id is untracked in both modes, so live_ is right whichever one follows.
    Handle* handle = static_cast<Handle*>(proxy);
    const Index id = Index(handle->m_uniqueId);
    Untrack(id);
    if (!grid_) {
        btAxisSweep3::destroyProxy(proxy, dispatcher);
        return;
    }
    // The pairs are found through the id's box and place, so they go while both still describe it;
    // the handle is freed after that.
    RemovePairsOf(handle, dispatcher);
    Erase(id);
    freeHandle(id);
    if (m_numHandles < sweepBelow_) ToSweep();
}

// The cache walks its pairs from the front and removes those with the handle, each time moving its
// last pair into the gap and looking at that place again. The handle's pairs are those with the
// bodies its box overlaps; the walk meets them at the lowest place each time.
void GridBroadphase::FindPairsOf(Handle* handle) {
    // Gives the places in the pair array, unsorted. A neighbour may have no pair, as when the
    // filter refused it, so each is looked up. The places hold only until a pair is added or
    // removed.
    const Index id = Index(handle->m_uniqueId);
    Gather(boxes_[id], id);
    btBroadphasePairArray& pairs = m_pairCache->getOverlappingPairArray();
    pairPlaces_.clear();
    for (const Entry& e : Candidates())
        if (const btBroadphasePair* pair = m_pairCache->findPair(handle, getHandle(e.id)))
            pairPlaces_.push_back(int(pair - &pairs[0]));
}

// Cleaning a pair leaves it where it is in the array, so places sorted once stay right to the end,
// and the pairs are cleaned from the front.
void GridBroadphase::CleanPairsOf(Handle* handle, btDispatcher* dispatcher) {
    FindPairsOf(handle);
    std::sort(pairPlaces_.begin(), pairPlaces_.end());
    btBroadphasePairArray& pairs = m_pairCache->getOverlappingPairArray();
    for (int place : pairPlaces_)
        m_pairCache->cleanOverlappingPair(pairs[place], dispatcher);
}

void GridBroadphase::RemovePairsOf(Handle* handle, btDispatcher* dispatcher) {
    FindPairsOf(handle);
    btBroadphasePairArray& pairs = m_pairCache->getOverlappingPairArray();
    while (!pairPlaces_.empty()) {
        const auto lowest = std::min_element(pairPlaces_.begin(), pairPlaces_.end());
        // With six pairs and places 2 and 5, removing 2 moves the pair at 5 into the gap; the
        // remembered 5 becomes 2, and 2 is removed next. Without that correction the second
        // removal would point past the end.
        const int at = *lowest;
        const int last = pairs.size() - 1;
        m_pairCache->removeOverlappingPair(pairs[at].m_pProxy0, pairs[at].m_pProxy1, dispatcher);
        *lowest = pairPlaces_.back();
        pairPlaces_.pop_back();
        for (int& place : pairPlaces_)
            if (place == last) place = at;
    }
}

// btAxisSweep3Internal::quantize of both corners, inline.
inline void GridBroadphase::Quantize(const btVector3& lo, const btVector3& hi, Box& out) const {
    const btVector3 a = (lo - m_worldAabbMin) * m_quantize;
    const btVector3 b = (hi - m_worldAabbMin) * m_quantize;
    // The highest even position, kept for min corners; with its lowest bit set it is the highest
    // max.
    const Index top = Index(m_handleSentinel & m_bpHandleMask);
    for (int axis = 0; axis < 3; ++axis) {
        // The ends are dealt with before the conversion, since a float outside the integer type's
        // range has no defined result there. Within range, a min of 101.3 becomes 100 and a max of
        // 100.7 becomes 101: mins round down to even, maxes are made odd. A box wholly below the
        // world comes out as 0 to 1.
        out.min[axis] = a[axis] <= 0                  ? Index(0)
                        : a[axis] >= m_handleSentinel ? top
                                                      : Index(Index(a[axis]) & m_bpHandleMask);
        out.max[axis] = b[axis] <= 0                  ? Index(1)
                        : b[axis] >= m_handleSentinel ? Index(top | 1)
                                                      : Index((Index(b[axis]) & m_bpHandleMask) | 1);
    }
}

// btAxisSweep3Internal::updateHandle: per axis, the min edge moving down and the max moving up add
// the pairs they make, then the min moving up and the max moving down remove the pairs they end.
void GridBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher) {
    Handle* handle = static_cast<Handle*>(proxy);
    const Index id = Index(handle->m_uniqueId);
    // The first update gives the handle real float bounds, so from here on aabbTest can find it
    // through the grid.
    if (freshSlot_[id] != kNone) EraseAt(fresh_, freshSlot_, id);
    if (!grid_) {
        // btAxisSweep3::setAabb, with updateHandle's loop here on corners quantised once, inline:
        // most bodies' edges stay where they stand, and then no edge walks.
        handle->m_aabbMin = aabbMin;
        handle->m_aabbMax = aabbMax;
        Box next;
        Quantize(aabbMin, aabbMax, next);
        for (int axis = 0; axis < 3; ++axis) {
            const Index emin = handle->m_minEdges[axis], emax = handle->m_maxEdges[axis];
            // Taken against the positions still in the edge arrays, before the next lines
            // overwrite them; the signs decide which sorts run.
            const int dmin = int(next.min[axis]) - int(m_pEdges[axis][emin].m_pos);
            const int dmax = int(next.max[axis]) - int(m_pEdges[axis][emax].m_pos);
            m_pEdges[axis][emin].m_pos = next.min[axis];
            m_pEdges[axis][emax].m_pos = next.max[axis];
            if (dmin < 0) sortMinDown(axis, emin, dispatcher, true);
            if (dmax > 0) sortMaxUp(axis, emax, dispatcher, true);
            if (dmin > 0) sortMinUp(axis, emin, dispatcher, true);
            if (dmax < 0) sortMaxDown(axis, emax, dispatcher, true);
        }
        if (m_raycastAccelerator) m_raycastAccelerator->setAabb(handle->m_dbvtProxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    handle->m_aabbMin = aabbMin;
    handle->m_aabbMax = aabbMax;
    Box next;
    Quantize(aabbMin, aabbMax, next);
    Box& box = boxes_[id];
    // The same quantised box passes no edge, so pairs, stamps and cell stay as they are. The float
    // bounds above were still stored, because aabbTest compares those.
    if (std::memcmp(&box, &next, sizeof(Box)) == 0) return;
    // One region around the old and the new box, so a single search finds everybody that any of
    // the three axes' moves can pass.
    Box swept;
    for (int axis = 0; axis < 3; ++axis) {
        swept.min[axis] = std::min(box.min[axis], next.min[axis]);
        swept.max[axis] = std::max(box.max[axis], next.max[axis]);
    }
    Gather(swept, id);
    // The handle's own box as the sweep holds it: axes before this one moved, later ones not yet.
    Box now = box;
    Stamps& stamps = stamps_[id];
    for (int axis = 0; axis < 3; ++axis) {
        const Index oldMin = now.min[axis], oldMax = now.max[axis];
        const Index newMin = next.min[axis], newMax = next.max[axis];
        now.min[axis] = newMin;
        now.max[axis] = newMax;
        // With nobody near there are no pairs to change, but the stamps below must still be
        // renewed.
        if (found_ > 0) {
            if (newMin < oldMin) {
                // A min going from 40 down to 20 passes a max at 31: that body was wholly below on
                // this axis and now overlaps.
                Between(axis, true, newMin, oldMin, false, now);
                for (const Passed& p : passed_)
                    Add(handle, p.id);
            }
            if (newMax > oldMax) {
                // The mirror case: the rising max passes the mins of bodies that were wholly
                // above.
                Between(axis, false, oldMax, newMax, true, now);
                for (const Passed& p : passed_)
                    Add(handle, p.id);
            }
            if (newMin > oldMin) {
                // The rising min leaves behind the bodies whose max it passes, and their pairs
                // end.
                Between(axis, true, oldMin, newMin, true, now);
                for (const Passed& p : passed_)
                    Remove(handle, p.id, dispatcher);
            }
            if (newMax < oldMax) {
                Between(axis, false, newMax, oldMax, false, now);
                for (const Passed& p : passed_)
                    Remove(handle, p.id, dispatcher);
            }
        }
        // A moved edge of the sweep comes to rest behind others of the same value, whether it went
        // up or down, so it takes the latest stamp. One that did not move keeps its place and its
        // stamp.
        if (newMin != oldMin) stamps.min[axis] = ++clock_;
        if (newMax != oldMax) stamps.max[axis] = ++clock_;
    }
    // Must be worked out before the box is overwritten; it tells whether the body changes cell, or
    // goes between a cell and the wide list.
    const uint32_t oldKey = KeyOf(box);
    box = next;
    const uint32_t key = KeyOf(box);
    if (key != oldKey) {
        Erase(id);
        Insert(id);
    } else if (key != kWideKey) {
        // A body that grew in its cell reaches further: the searches must look that far.
        reachX_ = std::max(reachX_, int(box.max[0] - box.min[0]));
        reachZ_ = std::max(reachZ_, int(box.max[2] - box.min[2]));
        List(places_[id])[places_[id].slot].box = next;
    } else {
        // A wide box needs no reach, as every search goes through wide_, but its copy there has to
        // follow.
        List(places_[id])[places_[id].slot].box = next;
    }
}

// The id comes from the handle's address, because reading it from the handle would wait for the
// very memory being asked for.
void GridBroadphase::Prefetch(const btBroadphaseProxy* proxy) const {
    const auto* handle = static_cast<const Handle*>(proxy);
    const size_t id = size_t(handle - m_pHandles);
    __builtin_prefetch(handle);
    __builtin_prefetch(reinterpret_cast<const char*>(handle) + 64);
    __builtin_prefetch(&boxes_[id]);
    __builtin_prefetch(&stamps_[id]);
    __builtin_prefetch(&places_[id]);
}

// Reads the body's place, so it pays off once Prefetch has had time to bring that in. The index
// means something only on the grid, which updateAabbs checks before calling.
void GridBroadphase::PrefetchCell(const btBroadphaseProxy* proxy) const {
    const size_t id = size_t(static_cast<const Handle*>(proxy) - m_pHandles);
    const int32_t cell = places_[id].cell;
    if (cell != kWide) __builtin_prefetch(&cells_[size_t(cell)]);
}

// Reads the links in the home cell, which PrefetchCell asked for one body earlier, and asks for
// the entries that Gather will go through.
void GridBroadphase::PrefetchNear(const btBroadphaseProxy* proxy) const {
    const size_t id = size_t(static_cast<const Handle*>(proxy) - m_pHandles);
    const int32_t home = places_[id].cell;
    if (home == kWide) return;
    for (const auto& row : cells_[size_t(home)].near)
        for (int32_t cell : row)
            if (cell >= 0) __builtin_prefetch(cells_[size_t(cell)].entries.data());
}

// Bullet's sweep reports bodies by walking the max edges of the first axis; this gives the same
// order from boxes and stamps.
void GridBroadphase::SortAlongFirstAxis(std::vector<Index>& ids) const {
    std::sort(ids.begin(), ids.end(), [this](Index a, Index b) {
        const Index pa = boxes_[a].max[0], pb = boxes_[b].max[0];
        return pa != pb ? pa < pb : stamps_[a].max[0] < stamps_[b].max[0];
    });
}

void GridBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                             const btVector3& aabbMin, const btVector3& aabbMax) {
    if (!grid_) {
        btAxisSweep3::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
        return;
    }
    // Every live body goes to the callback, as in the sweep without an accelerator; the ray's
    // bounds narrow nothing down. The ids are copied because sorting live_ itself would break
    // liveSlot_.
    std::vector<Index> order = live_;
    SortAlongFirstAxis(order);
    for (Index id : order)
        rayCallback.process(getHandle(id));
}

void GridBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    if (!grid_) {
        btAxisSweep3::aabbTest(aabbMin, aabbMax, callback);
        return;
    }
    // The grid holds the bounds as last set; a handle that was never moved is tested on the float
    // bounds it still carries, whatever they are, as Bullet's walk does.
    Box region;
    quantize(region.min, aabbMin, 0);
    quantize(region.max, aabbMax, 1);
    // Handle 0 is the sentinel and has no body, so nobody is skipped.
    Gather(region, 0);
    std::vector<Index> hits;
    for (const Entry& e : Candidates()) {
        const Index id = e.id;
        const Handle* h = getHandle(id);
        // The quantised boxes are coarser than the floats, so the grid's finds are tested again on
        // the exact bounds. Fresh ids are left to the next loop, which would otherwise report them
        // twice.
        if (freshSlot_[id] == kNone && TestAabbAgainstAabb2(aabbMin, aabbMax, h->m_aabbMin, h->m_aabbMax))
            hits.push_back(id);
    }
    for (Index id : fresh_) {
        const Handle* h = getHandle(id);
        if (TestAabbAgainstAabb2(aabbMin, aabbMax, h->m_aabbMin, h->m_aabbMax)) hits.push_back(id);
    }
    SortAlongFirstAxis(hits);
    for (Index id : hits)
        callback.process(getHandle(id));
}

} // namespace bb::detail
