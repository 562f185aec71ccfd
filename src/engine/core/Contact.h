#pragma once
#include <glm/glm.hpp>
#include <string>

namespace bb {

class GameObject;
class Collider;

// What a contact or trigger callback tells a component about the other side.
struct Contact {
    GameObject* other = nullptr; // the other collider's object
    Collider* otherCollider = nullptr;
    std::string otherTag;   // the other object's tag ("Player", "Enemy", "Ground", "Wall", ...)
    glm::vec3 point{0.0f};  // a world contact point (zero for triggers)
    glm::vec3 normal{0.0f}; // from the other object toward this one
};

} // namespace bb
