#pragma once
#include <glm/glm.hpp>

// Ballistic launches under the physics world's gravity. Stateless.
class PhysicsUtil {
public:
    // The launch velocity from startPosition over an apex maxHeightOffset above finalPosition (never
    // below the start) that comes down rangeOffset beyond finalPosition, measured along the ground.
    // Gravity is the physics world's; (0, -9.81, 0) when there is none.
    static glm::vec3 findInitialVelocity(const glm::vec3& startPosition, const glm::vec3& finalPosition,
                                         float maxHeightOffset, float rangeOffset);
    // The same with an explicit vertical gravity (negative).
    static glm::vec3 findInitialVelocity(const glm::vec3& startPosition, const glm::vec3& finalPosition,
                                         float maxHeightOffset, float rangeOffset, float gravityY);
    static glm::vec3 Gravity();
};
