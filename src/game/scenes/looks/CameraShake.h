#pragma once
#include "engine/core/Component.h"

// A light shake of its object's camera, drawing only (the camera's draw shift): the camera object,
// its rays and so every pointer and bot touch stay where they are, and the match cannot tell.
// Kicks add up to a cap and die out in a fraction of a second; the wobble is a fixed sum of sines
// of the time since the kick, so the same kicks shake alike every run.
class CameraShake : public bb::Component {
public:
    // `strength` 1 is a big payout's shake (kMaxShift at its start).
    void Kick(float strength);
    // The shift now, in view units.
    float Strength() const { return strength_; }

    void OnFrame() override;
    void OnHide() override;

    static constexpr float kMaxShift = 0.16f;
    static constexpr double kDecay = 0.35; // seconds from a kick to rest

private:
    float strength_ = 0;
    double kickedAt_ = 0;
};
