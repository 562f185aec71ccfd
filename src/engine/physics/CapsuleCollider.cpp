/*
 * Clamps the axis and turns radius and height into world-scaled, non-negative values for the
 * physics shape.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace bb {

void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetAxis(int axis) {
    axis_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

Collider::Shape CapsuleCollider::Describe(const glm::vec3& worldScale) const {
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.axis = std::clamp(axis_, 0, 2);
    const glm::vec3 scale = glm::abs(worldScale);
    const float across = std::max(scale[(s.axis + 1) % 3], scale[(s.axis + 2) % 3]);
    s.radius = std::fabs(radius_) * across;
    // Radius 0.5 and height 2 along y at scale (3, 1, 1) give radius 1.5 and height 3, a sphere.
    s.height = std::max(std::fabs(height_) * scale[s.axis], 2.0f * s.radius);
    return s;
}

} // namespace bb
