/*
 * Supplies the geometry and the random draws of a throw: where to aim, how the die is turned and
 * how it spins, with no state kept between calls.
 */
#include "game/match/DiceToss.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

glm::vec3 DiceToss::AimFor(const glm::vec3& from, const glm::vec3& spot) {
    const glm::vec2 d(spot.x - from.x, spot.z - from.z);
    const float len = glm::length(d);
    // A spot this close is aimed at directly, which also avoids dividing by a zero length.
    if (len <= kRollOn) return {spot.x, 0.0f, spot.z};
    // From the origin to a spot at z = 10, the aim is z = 9.4.
    const glm::vec2 aim = glm::vec2(spot.x, spot.z) - d / len * kRollOn;
    return {aim.x, 0.0f, aim.y};
}

glm::quat DiceToss::Orientation(bb::Random& random) {
    // Shoemake's subgroup method: uniform on the 3-sphere, hence over orientations.
    const float u1 = random.Range(0.0f, 1.0f);
    const float u2 = random.Range(0.0f, 1.0f) * glm::two_pi<float>();
    const float u3 = random.Range(0.0f, 1.0f) * glm::two_pi<float>();
    const float a = std::sqrt(1.0f - u1);
    const float b = std::sqrt(u1);
    return glm::normalize(glm::quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

glm::vec3 DiceToss::Spin(bb::Random& random) {
    // A uniform point on the sphere: uniform height and uniform angle around it.
    const float y = random.Range(-1.0f, 1.0f);
    const float angle = random.Range(0.0f, 1.0f) * glm::two_pi<float>();
    // Rounding could push the difference just below zero, where the square root would give NaN.
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    const int k = random.RangeInclusive(2, 19);
    return glm::vec3(r * std::cos(angle), y, r * std::sin(angle)) * static_cast<float>(k);
}
