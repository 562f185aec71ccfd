/*
 * Scales the full size into half extents, kept non-negative under mirroring: size 2 at scale -3
 * gives 3.
 */
#include "engine/physics/BoxCollider.h"

#include <glm/common.hpp>

namespace bb {

void BoxCollider::SetSize(const glm::vec3& size) {
    size_ = size;
    ShapeChanged();
}

Collider::Shape BoxCollider::Describe(const glm::vec3& worldScale) const {
    Shape s;
    s.kind = ShapeKind::Box;
    s.halfExtents = glm::abs(size_ * worldScale) * 0.5f;
    return s;
}

} // namespace bb
