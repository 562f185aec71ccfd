#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bb {

class GameObject;

// Position, rotation and scale of a scene object, local to its parent. World values are computed
// through the parent chain on demand (trees here are shallow). Axes: +z forward, +y up, +x right.
// Euler angles are degrees, applied z, then x, then y.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    const glm::vec3& LocalPosition() const { return localPosition_; }
    const glm::quat& LocalRotation() const { return localRotation_; }
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p) { localPosition_ = p; }
    void SetLocalRotation(const glm::quat& q) { localRotation_ = glm::normalize(q); }
    void SetLocalScale(const glm::vec3& s) { localScale_ = s; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // Asked many times a step for every soldier, nearly all of them root objects: inline there.
    glm::vec3 Position() const { return rooted_ ? localPosition_ : ParentedPosition(); }
    glm::quat Rotation() const { return rooted_ ? localRotation_ : ParentedRotation(); }
    glm::vec3 LossyScale() const { return rooted_ ? localScale_ : ParentedLossyScale(); }
    // No parent: world and local are one (read without touching the owner).
    bool Rooted() const { return rooted_; }
    void SetPosition(const glm::vec3& world) {
        if (rooted_) {
            localPosition_ = world;
        } else {
            SetParentedPosition(world);
        }
    }
    void SetRotation(const glm::quat& world) {
        if (rooted_) {
            localRotation_ = glm::normalize(world);
        } else {
            SetParentedRotation(world);
        }
    }
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    // The world matrix remembered under `stamp`: a reader of many transforms while nothing moves
    // (a renderer's frame) passes one new stamp per pass, and each object's matrix is computed once
    // however many of its descendants ask. Stamp 0 is never remembered.
    const glm::mat4& WorldMatrixAt(uint64_t stamp) const;

    void Translate(const glm::vec3& worldDelta) { SetPosition(Position() + worldDelta); }
    // Turns the object so +z points at target, the world's up (+y) picking the roll: the same
    // rotation as LookAt(target, {0, 1, 0}) to the bit, with that up worked into the maths (a
    // marching crowd turns every soldier every step).
    void LookAt(const glm::vec3& target);
    // The same with `up` picking the roll.
    void LookAt(const glm::vec3& target, const glm::vec3& up);
    // Moves and turns the object about a world point and axis by `degrees`.
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);

    static glm::quat Euler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& q);

private:
    friend class GameObject; // keeps rooted_ equal to !owner_.Parent()
    glm::vec3 ParentedPosition() const;
    glm::vec3 ParentedLossyScale() const;
    glm::quat ParentedRotation() const;
    void SetParentedPosition(const glm::vec3& world);
    void SetParentedRotation(const glm::quat& world);

    GameObject& owner_;
    bool rooted_ = true;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 stampedWorld_{1.0f};
    mutable uint64_t worldStamp_ = 0;
};

} // namespace bb
