#pragma once
#include "engine/core/Component.h"

#include <glm/vec3.hpp>

namespace bb {
class Animator;
class GameObject;
} // namespace bb

// Kicks the turret's look back and up when the tower's animator enters "Fire", then eases it home
// over the rest of the state. Moves only its own object, a child of the turret, so the turn the
// aim gives the turret is left alone.
class TowerRecoil : public bb::Component {
public:
    // `tower` carries the animator with the boolean "Fire"; it may get it after this is made.
    explicit TowerRecoil(bb::GameObject* tower) : tower_(tower) {}

    // 0 at rest, 1 at the height of the kick, for a phase (0..1) of the "Fire" state.
    static float Kick(float phase);

    void OnCreate() override;
    void OnFrame() override;

private:
    bb::GameObject* tower_;
    bb::Animator* animator_ = nullptr;
    glm::vec3 rest_{0.0f};
};
