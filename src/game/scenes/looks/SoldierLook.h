#pragma once
#include <memory>

namespace bb {
class Engine;
class GameObject;
} // namespace bb
class Enemy;

// The soldier's figure: a chunky little fighter (torso, head, two arms in the skin's material, two
// legs in dark trousers and boots, a camp ring at its feet and a beanie in the camp colour), posed every frame by
// SoldierPose, and its death puff. Low-poly on purpose: a match may hold a couple of hundred of them on the software
// rasteriser.
class SoldierLook {
public:
    // Meshes and materials every soldier of one template shares.
    struct Kit;
    static std::shared_ptr<const Kit> MakeKit();

    // Builds the figure under the soldier's root (feet at its origin, facing +z) and points the
    // soldier's body renderer and its head and arm attachment points at it. The arm point is the
    // right hand, so a held accessory swings with the arm.
    static void Dress(bb::Engine& engine, bb::GameObject& root, Enemy& soldier, const Kit& kit);

    // The death effect's look: a puff of smoke with a few sparks, on an object named `name`.
    static bb::GameObject* DeathEffect(bb::Engine& engine, const char* name);

    // Figure proportions, in the soldier's local units (its set-up scales it by 1.2 or 1.75).
    static constexpr float kHipHeight = 0.30f;
    static constexpr float kHeadCentre = 0.86f;
    static constexpr float kHeadRadius = 0.19f;
    // The camp ring round the feet (a little wider than the figure) and the beanie on the head, its
    // rim just above the eyes (a hat, where the skin has one, sits over it).
    static constexpr float kRingInner = 0.24f;
    static constexpr float kRingOuter = 0.38f;
    static constexpr float kRingLift = 0.015f;
    static constexpr float kBandRadius = 0.2f; // at its rim
    static constexpr float kBandTop = 0.12f;
    static constexpr float kBandHeight = 0.13f;
    static constexpr float kBandAbove = 0.115f; // its centre over the head's centre
};
