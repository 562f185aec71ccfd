#pragma once
#include "engine/core/Component.h"

#include <array>
#include <memory>
#include <string>

namespace bb {
class Animator;
class GameObject;
class Material;
class MeshRenderer;
} // namespace bb

// Poses a soldier figure every frame from its animator: the state "ActionState" selected (idle
// bob, run cycle, push in its own half, pull from the opposing half, win cheer), how far into its
// cycle it is, and the blend from the previous state. Only the figure's parts move; the soldier's
// own object, which the physics and the match logic own, is never touched. It also dresses the
// arms in whatever material the soldier's body wears (its skin, or the tutorial look).
class SoldierPose : public bb::Component {
public:
    struct Parts {
        bb::GameObject* rig = nullptr;  // everything drawn; bounces
        bb::GameObject* body = nullptr; // torso and head; leans about the hips
        bb::GameObject* armL = nullptr;
        bb::GameObject* armR = nullptr;
        bb::GameObject* legL = nullptr;
        bb::GameObject* legR = nullptr;
        bb::MeshRenderer* bodyRenderer = nullptr;
        // Renderers that wear whatever the body wears: the arms and the camp ring.
        std::array<bb::MeshRenderer*, 3> sleeves{};
    };

    // Angles in degrees: swing about the figure's x (negative forward), spread about its z (outward
    // positive for the right arm); heights in the figure's units.
    struct Pose {
        float rise = 0;
        float lean = 0;
        float armSwingL = 0, armSwingR = 0;
        float armSpread = 0;
        float legSwingL = 0, legSwingR = 0;
    };

    explicit SoldierPose(const Parts& parts) : parts_(parts) {}

    // The pose of an animator state (by name) at a phase of its cycle (0..1).
    static Pose PoseOf(const std::string& state, float phase);
    static Pose Mix(const Pose& a, const Pose& b, float t);

    const Pose& Current() const { return pose_; }

    void OnCreate() override;
    void OnFrame() override;

private:
    void Apply();

    Parts parts_;
    bb::Animator* animator_ = nullptr;
    std::shared_ptr<bb::Material> dressed_;
    // Keeps a crowd that entered a state together from moving in step.
    float phaseOffset_ = 0;
    Pose pose_;
};
