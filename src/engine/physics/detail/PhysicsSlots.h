#pragma once
// Private to the physics layer: the Bullet objects behind the components.
#include "detail/BlockPool.h"
#include "detail/ContactTracker.h"
#include "detail/DynamicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

namespace bb {
class Collider;
class RigidBody;
class Transform;
} // namespace bb

namespace bb::detail {

// Stored in btCollisionObject::getUserIndex to tell what getUserPointer holds.
enum SlotTag { kBodySlot = 1, kColliderSlot = 2 };

struct ColliderSlot;

// On cache lines of its own, the fields every step reads first.
struct alignas(64) BodySlot {
    // Read for each body every step (moves pushed in, poses written back, contacts resolved): the
    // object's transform (a component's object never changes), the Bullet body, the collider a
    // contact on it stands for, and the pose last synchronised.
    Transform* transform = nullptr;
    Pooled<Body> body;              // null while out of the world
    ColliderSlot* solo = nullptr;   // the only solid collider, when the body is no compound
    bool kinematic = false;         // as the body was built
    bool hasChildColliders = false; // colliders on child objects: their placement is watched
    // The object's pose as last synchronised; any difference is a move by game code.
    glm::vec3 lastPosition{0.0f}, lastScale{1.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Centre of mass relative to the object, in the object's rotated frame (scale applied).
    glm::vec3 centerOfMass{0.0f};
    // The basis last written back as the object's rotation, and that rotation as it read back.
    glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::optional<btMatrix3x3> writtenBasis;

    RigidBody* component = nullptr;
    uint64_t sequence = 0;
    bool shown = false;
    bool dirty = false;
    bool hiddenSinceBuild = false;             // velocity of the old Bullet body must not carry over
    std::unique_ptr<btCompoundShape> compound; // when the colliders do not reduce to one shape
    std::vector<ColliderSlot*> colliders;      // bound solid colliders, by creation sequence
    // Kept here while the body is out of the world, applied when it joins.
    glm::vec3 velocity{0.0f}, angularVelocity{0.0f}, force{0.0f}, torque{0.0f};
    size_t index = 0; // in the world's body list
};

struct ColliderSlot {
    ContactTracker::Member member;
    uint64_t sequence = 0;
    bool shown = false;
    bool dirty = false;
    // Solid colliders: the body they are part of. Triggers: the body they ride with (for the filter
    // group and for delivering to the body's object).
    BodySlot* body = nullptr;
    int childIndex = -1; // in the body's compound
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object; // own object: static colliders and every trigger
    // Own object: the object's world pose. Part of a body: placement relative to the body's object.
    glm::vec3 lastPosition{0.0f}, lastScale{1.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    size_t index = 0; // in the world's collider list
};

inline btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

} // namespace bb::detail
