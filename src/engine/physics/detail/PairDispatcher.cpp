#include "detail/PairDispatcher.h"

#include "detail/Prefetch.h"

namespace bb::detail {

namespace {

// How far ahead the walk fetches: enough pairs to cover a miss to memory.
constexpr int kAhead = 6;

// The parts of a pair's object the near callback and the contact tests read.
void FetchPairObject(const btBroadphaseProxy* proxy) {
    const char* object = static_cast<const char*>(proxy->m_clientObject);
    Fetch(object);
    Fetch(object + 64);
    Fetch(object + 192);
    Fetch(object + 256);
}

} // namespace

void PairDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                               btDispatcher* dispatcher) {
    // Bullet sorts the pairs first in its deterministic mode, and other caches walk them their own
    // way; those stay Bullet's.
    if (info.m_deterministicOverlappingPairs || !dynamic_cast<btHashedOverlappingPairCache*>(pairs)) {
        btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
        return;
    }
    // What btHashedOverlappingPairCache::processAllOverlappingPairs does with the dispatcher's pair
    // callback, which never asks for a pair to be removed.
    btBroadphasePairArray& array = pairs->getOverlappingPairArray();
    btNearCallback near = getNearCallback();
    for (int i = 0; i < array.size(); ++i) {
        if (i + kAhead < array.size()) {
            const btBroadphasePair& next = array[i + kAhead];
            FetchPairObject(next.m_pProxy0);
            FetchPairObject(next.m_pProxy1);
            if (next.m_algorithm) Fetch(next.m_algorithm);
        }
        (*near)(array[i], *this, info);
    }
}

} // namespace bb::detail
