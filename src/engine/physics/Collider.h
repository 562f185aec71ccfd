#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace bb {

class PhysicsWorld;
class RigidBody;
namespace detail {
struct ColliderSlot;
}

// A collision shape on a scene object. It moves with the nearest shown RigidBody on its object or a
// parent; with none it is static. A trigger has no collision response and reports only enter and
// leave. Sizes are in the object's local units and follow its world scale. Contacts are delivered to
// the collider's object and, when the body sits on a parent, to the body's object as well.
// A hidden or disabled collider is out of the world. The body is looked up when the collider or a body
// above it is shown; moving the collider's object under another body takes effect at its next show.
class Collider : public Component {
public:
    ~Collider() override;

    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& center);
    bool IsTrigger() const { return trigger_; }
    // Changing it mid-contact ends the open contacts on the other side; they begin afresh next step.
    void SetTrigger(bool trigger);

    // Surface material, combined with the other side's by averaging. A body made of several
    // colliders uses the values of its first collider.
    float Friction() const { return friction_; }
    void SetFriction(float friction);
    float Restitution() const { return restitution_; }
    void SetRestitution(float restitution);

    // The body this collider moves with, or null when it is static.
    RigidBody* AttachedBody() const;

    enum class ShapeKind { Box, Sphere, Capsule };
    // The shape in the collider's own frame (before Center), already scaled. For a capsule, height is
    // the full length including both caps and axis is 0, 1 or 2 for x, y or z.
    struct Shape {
        ShapeKind kind = ShapeKind::Box;
        glm::vec3 halfExtents{0.5f};
        float radius = 0.5f;
        float height = 2.0f;
        int axis = 1;
    };
    virtual Shape Describe(const glm::vec3& worldScale) const = 0;

    void OnCreate() override;
    void OnShow() override;
    void OnHide() override;

protected:
    Collider() = default;
    // Subclasses call this whenever their size changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    detail::ColliderSlot* slot_ = nullptr;
    glm::vec3 center_{0.0f};
    float friction_ = 0.6f;
    float restitution_ = 0.0f;
    bool trigger_ = false;
};

} // namespace bb
