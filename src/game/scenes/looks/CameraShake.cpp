/*
 * Turns kicks into a short wobble of the camera's draw shift. Kick stores a strength and a start
 * time, and OnFrame derives the shift from those two, so no other state builds up between frames.
 */
#include "game/scenes/looks/CameraShake.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

void CameraShake::Kick(float strength) {
    const double now = engine().Time();
    // What is left of the last kick, plus this one, never more than a big payout's.
    const double left = std::max(0.0, 1.0 - (now - kickedAt_) / kDecay);
    strength_ = std::min(1.0f, static_cast<float>(strength_ * left) + strength);
    kickedAt_ = now;
}

void CameraShake::OnFrame() {
    auto* camera = gameObject().GetComponent<bb::Camera>();
    if (!camera) return;
    const double t = engine().Time() - kickedAt_;
    if (strength_ <= 0 || t >= kDecay) {
        strength_ = 0;
        // Clears the last wobble, or the picture would rest off centre.
        camera->SetDrawShift(glm::vec2(0.0f));
        return;
    }
    const float fade = static_cast<float>(1.0 - t / kDecay);
    // Squared fade: halfway through, a full kick shifts by at most 0.16 * 0.25 = 0.04. The sine
    // weights below add up to 1, so neither axis exceeds this.
    const float amp = kMaxShift * strength_ * fade * fade;
    const float x = static_cast<float>(std::sin(t * 71.0) * 0.7 + std::sin(t * 113.0) * 0.3);
    const float y = static_cast<float>(std::cos(t * 89.0) * 0.6 + std::sin(t * 47.0) * 0.4);
    camera->SetDrawShift({amp * x, amp * y});
}

void CameraShake::OnHide() {
    // A shake cut off by hiding would otherwise leave its shift on the camera.
    if (auto* camera = gameObject().GetComponent<bb::Camera>()) camera->SetDrawShift(glm::vec2(0.0f));
    strength_ = 0;
}
