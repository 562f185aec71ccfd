#pragma once
#include <glm/glm.hpp>
#include <string_view>

namespace bb {

class GameObject;
class Collider;

// What a contact or trigger callback tells a component about the other side.
struct Contact {
    GameObject* other = nullptr; // the other collider's object
    Collider* otherCollider = nullptr;
    // The other object's tag ("Player", "Enemy", "Ground", "Wall", ...), valid during the callback
    // (tags are set when objects are built; a view spares a copy per delivery).
    std::string_view otherTag;
    glm::vec3 point{0.0f};  // a world contact point (zero for triggers)
    glm::vec3 normal{0.0f}; // from the other object toward this one
};

} // namespace bb
