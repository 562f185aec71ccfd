/*
 * Turns the phase of the tower's "Fire" state into an offset and tilt of this object, recomputed
 * each frame.
 */
#include "game/scenes/looks/TowerRecoil.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace {

// The kick peaks this far into the state and eases back over the rest.
constexpr float kAttack = 0.15f;

} // namespace

float TowerRecoil::Kick(float phase) {
    if (phase <= 0.0f || phase >= 1.0f) return 0.0f;
    if (phase < kAttack) return phase / kAttack;
    // Squared for a soft landing: phase 0.575 gives back 0.5 and a kick of 0.25.
    const float back = 1.0f - (phase - kAttack) / (1.0f - kAttack);
    return back * back;
}

void TowerRecoil::OnCreate() {
    rest_ = transform().LocalPosition();
}

void TowerRecoil::OnFrame() {
    if (!animator_ && tower_) animator_ = tower_->GetComponent<bb::Animator>();
    float kick = 0.0f;
    if (animator_ && animator_->IsInState("Fire")) kick = Kick(animator_->Phase());
    // Offsets from the stored rest position, so kicks don't add up.
    transform().SetLocalPosition(rest_ + glm::vec3(0.0f, -0.12f, -0.3f) * kick);
    transform().SetLocalEulerAngles({-14.0f * kick, 0.0f, 0.0f});
}
