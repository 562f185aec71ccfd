#include "detail/SweepBroadphase.h"

#include <algorithm>
#include <cstring>

namespace bb::detail {

btBroadphaseProxy* SweepBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* dispatcher) {
    const Index id = Join(aabbMin, aabbMax, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher);
    Handle* handle = getHandle(id);
    if (m_raycastAccelerator)
        handle->m_dbvtProxy = m_raycastAccelerator->createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                                                collisionFilterGroup, collisionFilterMask, dispatcher);
    return handle;
}

void SweepBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    Handle* handle = static_cast<Handle*>(proxy);
    if (m_raycastAccelerator) m_raycastAccelerator->destroyProxy(handle->m_dbvtProxy, dispatcher);
    Leave(static_cast<Index>(handle->m_uniqueId), dispatcher);
}

void SweepBroadphase::Shift(int axis, int from, int to, int shift) {
    Edge* edges = m_pEdges[axis];
    for (int i = from; i < to; ++i) {
        Handle* h = getHandle(edges[i].m_handle);
        Index* place = edges[i].IsMax() ? h->m_maxEdges : h->m_minEdges;
        place[axis] = static_cast<Index>(place[axis] + shift);
    }
    std::memmove(edges + from + shift, edges + from, sizeof(Edge) * size_t(to - from));
}

// btAxisSweep3Internal::addHandle, to the same end state.
SweepBroadphase::Index SweepBroadphase::Join(const btVector3& aabbMin, const btVector3& aabbMax, void* owner, int group,
                                             int mask, btDispatcher* dispatcher) {
    Index min[3], max[3];
    quantize(min, aabbMin, 0);
    quantize(max, aabbMax, 1);
    const Index id = allocHandle();
    Handle* handle = getHandle(id);
    handle->m_uniqueId = static_cast<int>(id);
    handle->m_clientObject = owner;
    handle->m_collisionFilterGroup = group;
    handle->m_collisionFilterMask = mask;

    // Edges 1 .. limit - 2 are the others', limit - 1 the top sentinel (moving to limit + 1).
    const int limit = m_numHandles * 2;
    for (int axis = 0; axis < 3; ++axis) {
        m_pHandles[0].m_maxEdges[axis] = static_cast<Index>(m_pHandles[0].m_maxEdges[axis] + 2);
        Edge* edges = m_pEdges[axis];
        const Edge sentinel = edges[limit - 1];
        // Bubbling down stops at the first edge not above: the new min passes every edge above it,
        // the new max every edge above it.
        auto above = [](Index pos, const Edge& e) { return pos < e.m_pos; };
        const int aboveMin = int(std::upper_bound(edges + 1, edges + limit - 1, min[axis], above) - edges);
        const int aboveMax = int(std::upper_bound(edges + aboveMin, edges + limit - 1, max[axis], above) - edges);
        if (axis == 2) {
            // The last axis finds the overlaps (by the first two axes' final places): the min edge
            // passing a max edge adds the pair, then the max edge passing a min edge removes it.
            for (int i = limit - 2; i >= aboveMin; --i) {
                if (!edges[i].IsMax()) continue;
                Handle* other = getHandle(edges[i].m_handle);
                if (!testOverlap2D(handle, other, 0, 1)) continue;
                m_pairCache->addOverlappingPair(handle, other);
                if (m_userPairCallback) m_userPairCallback->addOverlappingPair(handle, other);
            }
            for (int i = limit - 2; i >= aboveMax; --i) {
                if (edges[i].IsMax()) continue;
                Handle* other = getHandle(edges[i].m_handle);
                if (!testOverlap2D(handle, other, 0, 1)) continue;
                m_pairCache->removeOverlappingPair(handle, other, dispatcher);
                if (m_userPairCallback) m_userPairCallback->removeOverlappingPair(handle, other, dispatcher);
            }
        }
        Shift(axis, aboveMax, limit - 1, 2);
        Shift(axis, aboveMin, aboveMax, 1);
        edges[aboveMin].m_pos = min[axis];
        edges[aboveMin].m_handle = id;
        edges[aboveMax + 1].m_pos = max[axis];
        edges[aboveMax + 1].m_handle = id;
        edges[limit + 1] = sentinel;
        handle->m_minEdges[axis] = static_cast<Index>(aboveMin);
        handle->m_maxEdges[axis] = static_cast<Index>(aboveMax + 1);
    }
    return id;
}

// btAxisSweep3Internal::removeHandle, to the same end state.
void SweepBroadphase::Leave(Index id, btDispatcher* dispatcher) {
    Handle* handle = getHandle(id);
    if (!m_pairCache->hasDeferredRemoval()) m_pairCache->removeOverlappingPairsContainingProxy(handle, dispatcher);
    // Edges 1 .. limit are everybody's, limit + 1 the top sentinel.
    const int limit = m_numHandles * 2;
    for (int axis = 0; axis < 3; ++axis)
        m_pHandles[0].m_maxEdges[axis] = static_cast<Index>(m_pHandles[0].m_maxEdges[axis] - 2);
    for (int axis = 0; axis < 3; ++axis) {
        Edge* edges = m_pEdges[axis];
        const int min = handle->m_minEdges[axis], max = handle->m_maxEdges[axis];
        Shift(axis, min + 1, max, -1);
        Shift(axis, max + 1, limit + 1, -2);
        // What bubbling the two edges to the top leaves there.
        edges[limit - 1].m_pos = m_handleSentinel;
        edges[limit - 1].m_handle = 0;
        edges[limit].m_pos = m_handleSentinel;
        edges[limit].m_handle = id;
        edges[limit + 1].m_pos = m_handleSentinel;
        edges[limit + 1].m_handle = 0;
    }
    freeHandle(id);
}

} // namespace bb::detail
