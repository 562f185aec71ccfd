#pragma once

namespace bb {
class Engine;
}

// The soldier template and its death effect: an upright capsule figure on a rigid body whose rotation
// is frozen, a collider tagged "Enemy", head and arm attachment points and an animator driven by
// "ActionState". Scale and skin are the soldier's own set-up.
class SoldierTemplate {
public:
    static constexpr const char* kDeathEffect = "EnemyDestoryEffect";

    // Registers both templates under `soldierName` and kDeathEffect.
    static void Register(bb::Engine& engine, const char* soldierName);

    // Body proportions in the soldier's local units (the set-up scales it by 1.2 or 1.75).
    static constexpr float kRadius = 0.22f;
    static constexpr float kHeight = 0.8f;
};
