#pragma once
#include <glm/glm.hpp>

namespace bb {

class Collider;
class GameObject;

// The first thing a ray met.
struct RaycastHit {
    GameObject* object = nullptr; // the collider's object
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f}; // surface normal at the point, facing the ray's origin side
    float distance = 0.0f;  // from the ray's origin along its direction
};

} // namespace bb
