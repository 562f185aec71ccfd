#pragma once
// Private to the physics layer.
#include <btBulletDynamicsCommon.h>

namespace bb::detail {

// Bullet's per-object loops walk bodies allocated one by one, scattered over the heap; the loops
// here ask for an object a few places ahead so that it is in the cache when its turn comes. Only
// a hint to the processor: nothing is read or written.
constexpr int kFetchAhead = 4;
// Below this many objects a world's walks stay in the cache, and fetching ahead only costs
// instructions.
constexpr int kFetchFrom = 512;

inline void Fetch(const void* p) {
    __builtin_prefetch(p);
}

// The first `bytes` of an object, one cache line at a time.
inline void FetchBytes(const void* object, int bytes) {
    const char* p = static_cast<const char*>(object);
    for (int offset = 0; offset < bytes; offset += 64)
        Fetch(p + offset);
}

// A collision object's transforms, shape, broadphase handle and activation fields.
inline void FetchObject(const btCollisionObject* object) {
    FetchBytes(object, 320);
}

// A rigid body: its collision object part, then its inertia, velocities, forces and damping.
inline void FetchBody(const btRigidBody* body) {
    FetchBytes(body, static_cast<int>(sizeof(btRigidBody)));
}

} // namespace bb::detail
