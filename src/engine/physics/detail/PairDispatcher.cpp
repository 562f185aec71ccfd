#include "detail/PairDispatcher.h"

#include "detail/Prefetch.h"

#include <typeinfo>

namespace bb::detail {

namespace {

// How far ahead the walk fetches: enough pairs to cover a miss to memory. (Fetching the manifolds
// as well, three pairs ahead through the algorithms, measured slower: the loads it takes wait.)
constexpr int kAhead = 6;

// The parts of a pair's object the near callback and the contact tests read.
void FetchPairObject(const btBroadphaseProxy* proxy) {
    const char* object = static_cast<const char*>(proxy->m_clientObject);
    Fetch(object);
    Fetch(object + 64);
    Fetch(object + 192);
    Fetch(object + 256);
}

// Whether the algorithm is exactly T. The type's own record, not its name: one compare, and a copy
// of the record elsewhere (none in a static build) would only send the pair Bullet's way.
template <class T> bool Is(const std::type_info& type) {
    return &type == &typeid(T);
}

} // namespace

void PairDispatcher::RegisterSphereAlgorithms() {
    boxSphere_.m_swapped = true;
    registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &sphereSphere_);
    registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox_);
    registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere_);
}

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
    const btNearCallback near = getNearCallback();
    const bool own = near == &btCollisionDispatcher::defaultNearCallback &&
                     info.m_dispatchFunc == btDispatcherInfo::DISPATCH_DISCRETE;
    const bool direct = ManifoldWriter::NoCallbacks();
    for (int i = 0; i < array.size(); ++i) {
        if (i + kAhead < array.size()) {
            const btBroadphasePair& next = array[i + kAhead];
            FetchPairObject(next.m_pProxy0);
            FetchPairObject(next.m_pProxy1);
            if (next.m_algorithm) Fetch(next.m_algorithm);
        }
        if (!own) {
            (*near)(array[i], *this, info);
            continue;
        }
        // btCollisionDispatcher::defaultNearCallback, in place for the pairs our algorithms serve.
        btBroadphasePair& pair = array[i];
        auto* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!PairDispatcher::needsCollision(object0, object1)) continue;
        btCollisionAlgorithm* algorithm = pair.m_algorithm;
        if (algorithm && direct && ManifoldWriter::Allowed(object0, object1)) {
            const std::type_info& type = typeid(*algorithm);
            if (Is<SphereSphereAlgorithm>(type)) {
                static_cast<SphereSphereAlgorithm*>(algorithm)->Collide(object0, object1);
                continue;
            }
            if (Is<SphereBoxAlgorithm>(type)) {
                static_cast<SphereBoxAlgorithm*>(algorithm)->Collide(object0, object1);
                continue;
            }
        }
        Near(pair, object0, object1, info);
    }
}

void PairDispatcher::Near(btBroadphasePair& pair, btCollisionObject* object0, btCollisionObject* object1,
                          const btDispatcherInfo& info) {
    btCollisionAlgorithm* algorithm = pair.m_algorithm;
    btCollisionObjectWrapper wrap0(nullptr, object0->getCollisionShape(), object0, object0->getWorldTransform(), -1,
                                   -1);
    btCollisionObjectWrapper wrap1(nullptr, object1->getCollisionShape(), object1, object1->getWorldTransform(), -1,
                                   -1);
    // The algorithm stays with the pair.
    if (!algorithm) algorithm = pair.m_algorithm = findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!algorithm) return;
    btManifoldResult result(&wrap0, &wrap1);
    algorithm->processCollision(&wrap0, &wrap1, info, &result);
}

} // namespace bb::detail
