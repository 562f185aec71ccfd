#pragma once
#include "engine/physics/Collider.h"

namespace bb {

// A capsule along one local axis (0 = x, 1 = y, 2 = z), centred on Center(). Height is the full
// length including both caps; a height below twice the radius makes it a sphere. The scale along the
// axis stretches the height, the larger of the other two the radius.
class CapsuleCollider : public Collider {
public:
    explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, int axis = 1)
        : radius_(radius), height_(height), axis_(axis) {}

    float Radius() const { return radius_; }
    float Height() const { return height_; }
    int Axis() const { return axis_; }
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetAxis(int axis);

    Shape Describe(const glm::vec3& worldScale) const override;

private:
    float radius_;
    float height_;
    int axis_;
};

} // namespace bb
