#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace bb {
class Random;
}

// What makes a throw fair: the die leaves the hand in an orientation drawn uniformly over all of
// them, so no face starts on top, and spins about an axis drawn uniformly over the sphere. Draws
// come from the engine's one generator, so a seed replays every throw.
class DiceToss {
public:
    // How far beyond its marker, along the throw, a die typically comes to rest after its short
    // roll (the median of thousands of throws): throws meant for a spot aim this far short of it.
    static constexpr float kRollOn = 0.6f;

    // Where to aim from `from` for a die to come to rest on `spot`: kRollOn short of it along the
    // throw, on the ground.
    static glm::vec3 AimFor(const glm::vec3& from, const glm::vec3& spot);
    // Uniform over all rotations (three uniform draws mapped onto the unit quaternions).
    static glm::quat Orientation(bb::Random& random);
    // Angular velocity at launch: a uniform axis times a whole number from 2 to 19 radians a second.
    static glm::vec3 Spin(bb::Random& random);
};
