#pragma once
#include "engine/physics/Collider.h"

namespace bb {

// A sphere centred on Center(). A non-uniform scale uses its largest axis.
class SphereCollider : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f) : radius_(radius) {}

    float Radius() const { return radius_; }
    void SetRadius(float radius);

    Shape Describe(const glm::vec3& worldScale) const override;

private:
    float radius_;
};

} // namespace bb
