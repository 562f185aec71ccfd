/*
 * Scales a sphere's radius to world size and reports radius changes through ShapeChanged().
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace bb {

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

Collider::Shape SphereCollider::Describe(const glm::vec3& worldScale) const {
    Shape s;
    s.kind = ShapeKind::Sphere;
    const float scale = std::max({std::fabs(worldScale.x), std::fabs(worldScale.y), std::fabs(worldScale.z)});
    // Signs drop out: radius 0.5 at scale (1, -3, 2) gives 1.5.
    s.radius = std::fabs(radius_) * scale;
    return s;
}

} // namespace bb
