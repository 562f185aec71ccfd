/*
 * Works out the launch velocity of a throw from the height it must clear and the ground it must
 * cover. The climb alone sets the vertical speed, climb and fall together give the flight time,
 * and the ground speed spreads the range over that time. The overload without a gravity argument
 * asks the physics world for it.
 */
#include "game/match/PhysicsUtil.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

glm::vec3 PhysicsUtil::Gravity() {
    if (bb::Engine* engine = bb::Engine::Current())
        if (auto* world = engine->GetSystem<bb::PhysicsWorld>()) return world->Gravity();
    return {0.0f, -9.81f, 0.0f};
}

glm::vec3 PhysicsUtil::findInitialVelocity(const glm::vec3& startPosition, const glm::vec3& finalPosition,
                                           float maxHeightOffset, float rangeOffset) {
    return findInitialVelocity(startPosition, finalPosition, maxHeightOffset, rangeOffset, Gravity().y);
}

glm::vec3 PhysicsUtil::findInitialVelocity(const glm::vec3& startPosition, const glm::vec3& finalPosition,
                                           float maxHeightOffset, float rangeOffset, float gravityY) {
    const float g = gravityY;
    const glm::vec3 d(finalPosition.x - startPosition.x, 0.0f, finalPosition.z - startPosition.z);
    const float range = glm::length(d);
    // A target straight below has no direction; the throw then only goes up and down.
    const glm::vec3 n = range > 0.0f ? d / range : glm::vec3(0.0f);
    // An apex that would lie below the start is raised to it, which makes vy 0 and the throw flat.
    const float apex = std::max(finalPosition.y + maxHeightOffset, startPosition.y);
    const float vy = std::sqrt(std::max(0.0f, (apex - startPosition.y) * (-2.0f * g)));
    if (g >= 0.0f) return {0.0f, vy, 0.0f}; // nothing brings it down: no flight time to spread the range over
    // With g = -10, both ends at height 0, a height offset of 5, a range of 4 and no range offset,
    // vy is 10, each leg lasts 1 s and s is 2.
    const float tUp = std::sqrt(std::max(0.0f, (apex - startPosition.y) * -2.0f / g));
    const float tDown = std::sqrt(std::max(0.0f, (apex - finalPosition.y) * -2.0f / g));
    const float flight = tUp + tDown;
    const float s = flight > 0.0f ? (range + rangeOffset) / flight : 0.0f;
    return {n.x * s, vy, n.z * s};
}
