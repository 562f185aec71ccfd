#pragma once
#include "engine/physics/Collider.h"

namespace bb {

// A box of the given full size, centred on Center().
class BoxCollider : public Collider {
public:
    explicit BoxCollider(const glm::vec3& size = glm::vec3(1.0f)) : size_(size) {}

    const glm::vec3& Size() const { return size_; }
    void SetSize(const glm::vec3& size);

    Shape Describe(const glm::vec3& worldScale) const override;

private:
    glm::vec3 size_;
};

} // namespace bb
