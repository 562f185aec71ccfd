#pragma once

namespace bb {
class Engine;
}
class Tower;

// A launcher tower: a stone pedestal with the body in the camp's material (the tower's renderer),
// the cool-down as a ring filling around it, and on the turret a cradle that holds the die in hand,
// turns with the aim and kicks back when the tower fires (TowerRecoil).
class TowerLook {
public:
    // Sets the tower's renderer and cool-down image, and dresses its turret. The tower's object
    // stands on the ground; its turret must be set.
    static void Dress(bb::Engine& engine, Tower& tower);

    // Heights above the tower's foot.
    static constexpr float kPedestalTop = 0.3f;
    static constexpr float kBodyTop = 0.6f;
};
