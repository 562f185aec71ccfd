/*
 * Converts between angles, quaternions and matrices, and between local and world space. The local
 * position, rotation and scale are what is stored; world values are worked out by climbing the
 * parent chain, and world setters convert back into the parent's space. The Parented methods use
 * the parent unchecked, so they may be called only on an object that has one.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace bb {

glm::quat Transform::Euler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Read right to left: the turn about z comes first, then x, then y. ToEuler depends on this
    // order.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::ToEuler(const glm::quat& qIn) {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]
    const float sx = -m[2][1];
    float x, y, z;
    // Near x = ±90 degrees, y and z turn about the same axis and cannot be told apart. From about
    // a quarter of a degree off, x snaps to the pole, z becomes 0 and y takes the whole turn: (90,
    // 30, 10) comes back as (90, 20, 0).
    if (std::fabs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (deg[i] < 0) deg[i] += 360.0f;
        // Adding 360 to a tiny negative angle can round to exactly 360, which this brings back to
        // 0.
        if (deg[i] >= 360.0f) deg[i] -= 360.0f;
    }
    return deg;
}

glm::vec3 Transform::LocalEulerAngles() const {
    return ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    localRotation_ = Euler(d);
}

glm::mat4 Transform::LocalMatrix() const {
    // Scale applies to a point first, then rotation, then translation.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::WorldMatrix() const {
    const GameObject* parent = owner_.Parent();
    if (!parent) return LocalMatrix();
    return parent->transform().WorldMatrix() * LocalMatrix();
}

const glm::mat4& Transform::WorldMatrixAt(uint64_t stamp) const {
    // Within one nonzero stamp the matrix is computed once and ancestors are shared between
    // siblings, so a move made after that shows only under a new stamp. Stamp 0 recomputes the
    // whole chain.
    if (stamp == 0 || worldStamp_ != stamp) {
        const GameObject* parent = owner_.Parent();
        stampedWorld_ = parent ? parent->transform().WorldMatrixAt(stamp) * LocalMatrix() : LocalMatrix();
        worldStamp_ = stamp;
    }
    return stampedWorld_;
}

glm::vec3 Transform::ParentedPosition() const {
    return glm::vec3(owner_.Parent()->transform().WorldMatrix() * glm::vec4(localPosition_, 1.0f));
}

glm::quat Transform::ParentedRotation() const {
    return glm::normalize(owner_.Parent()->transform().Rotation() * localRotation_);
}

glm::vec3 Transform::ParentedLossyScale() const {
    // Multiplied axis by axis without regard to rotation, so it is only approximate for a child
    // turned under an unevenly scaled parent.
    return owner_.Parent()->transform().LossyScale() * localScale_;
}

void Transform::SetParentedPosition(const glm::vec3& world) {
    const GameObject* parent = owner_.Parent();
    // Needs an invertible parent matrix, so no scale of zero along the parent chain.
    localPosition_ = glm::vec3(glm::inverse(parent->transform().WorldMatrix()) * glm::vec4(world, 1.0f));
}

void Transform::SetParentedRotation(const glm::quat& world) {
    const GameObject* parent = owner_.Parent();
    localRotation_ = glm::normalize(glm::inverse(parent->transform().Rotation()) * world);
}

glm::vec3 Transform::EulerAngles() const {
    return ToEuler(Rotation());
}
void Transform::SetEulerAngles(const glm::vec3& d) {
    SetRotation(Euler(d));
}

namespace {

// Inlined into both LookAt forms, so the world-up one has its `up` folded in as a constant; the
// compiler folds only what leaves every result as it was (no fast maths), so both give the same bits.
[[gnu::always_inline]] inline bool LookRotation(const glm::vec3& dir, const glm::vec3& up, glm::quat& out) {
    // A target closer than about 1e-6 gives no usable direction; out is left alone and LookAt
    // keeps the old rotation.
    if (glm::dot(dir, dir) < 1e-12f) return false;
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 u = up;
    // An up vector within about 0.8 degrees of the direction, either way along it, leaves the
    // sideways axis undefined, so z stands in.
    if (std::fabs(glm::dot(glm::normalize(u), f)) > 0.9999f) u = glm::vec3(0, 0, 1);
    out = glm::quatLookAtLH(f, u);
    return true;
}

} // namespace

void Transform::LookAt(const glm::vec3& target) {
    glm::quat q;
    if (LookRotation(target - Position(), glm::vec3(0, 1, 0), q)) SetRotation(q);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
    glm::quat q;
    if (LookRotation(target - Position(), up, q)) SetRotation(q);
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    const glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Swings the offset from the point: (1, 0, 0) turned 90 degrees about y around the origin
    // lands on (0, 0, -1).
    SetPosition(point + q * (Position() - point));
    // q goes on the left because the axis is in world space; on the right it would be taken as a
    // local axis.
    SetRotation(q * Rotation());
}

} // namespace bb
