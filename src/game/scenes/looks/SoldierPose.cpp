#include "game/scenes/looks/SoldierPose.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace {

constexpr float kTau = glm::two_pi<float>();

// Golden-ratio steps spread the offsets evenly whatever the number of soldiers.
constexpr float kOffsetStep = 0.618034f;

} // namespace

SoldierPose::Pose SoldierPose::PoseOf(const std::string& state, float phase) {
    const float s = std::sin(kTau * phase);
    const float c = std::cos(kTau * phase);
    Pose p;
    if (state == "Run") {
        p.rise = 0.045f * std::fabs(c);
        p.lean = 12;
        p.legSwingL = -38 * s;
        p.legSwingR = 38 * s;
        p.armSwingL = 42 * s;
        p.armSwingR = -42 * s;
        p.armSpread = 12;
    } else if (state == "Push") {
        // Leaning into the wall, arms straight ahead (level once the lean is added), feet in a
        // shoving stride.
        p.rise = 0.012f * s;
        p.lean = 26 + 4 * s;
        p.armSwingL = p.armSwingR = -112 + 6 * s;
        p.armSpread = 6;
        p.legSwingL = -26 + 8 * s;
        p.legSwingR = 22 - 8 * s;
    } else if (state == "PushBack") {
        // Pushing from the far side draws the wall toward the soldier: it hauls, leaning back.
        p.rise = 0.012f * s;
        p.lean = -18 + 3 * s;
        p.armSwingL = p.armSwingR = -70 + 5 * s;
        p.armSpread = 4;
        p.legSwingL = -32 + 6 * s;
        p.legSwingR = -12 - 6 * s;
    } else if (state == "Win") {
        // A hop each cycle, arms up and waving.
        p.rise = 0.22f * std::fabs(std::sin(glm::pi<float>() * phase));
        p.armSwingL = -165 + 10 * s;
        p.armSwingR = -165 - 10 * s;
        p.armSpread = 24;
        p.legSwingL = -10 * std::fabs(s);
        p.legSwingR = 10 * std::fabs(s);
    } else {
        // Idle, and anything unknown: breathing in place.
        p.rise = 0.015f * s;
        p.armSwingL = 4 * s;
        p.armSwingR = -4 * s;
        p.armSpread = 9 + 2 * s;
    }
    return p;
}

SoldierPose::Pose SoldierPose::Mix(const Pose& a, const Pose& b, float t) {
    auto m = [t](float x, float y) { return x + (y - x) * t; };
    Pose p;
    p.rise = m(a.rise, b.rise);
    p.lean = m(a.lean, b.lean);
    p.armSwingL = m(a.armSwingL, b.armSwingL);
    p.armSwingR = m(a.armSwingR, b.armSwingR);
    p.armSpread = m(a.armSpread, b.armSpread);
    p.legSwingL = m(a.legSwingL, b.legSwingL);
    p.legSwingR = m(a.legSwingR, b.legSwingR);
    return p;
}

void SoldierPose::OnCreate() {
    animator_ = gameObject().GetComponent<bb::Animator>();
    phaseOffset_ = std::fmod(static_cast<float>(Sequence()) * kOffsetStep, 1.0f);
}

void SoldierPose::OnFrame() {
    // Only the figure moves here, and nobody sees it.
    if (!engine().Viewed()) return;
    if (animator_ && animator_->Controller()) {
        auto phase = [this](float p) { return std::fmod(p + phaseOffset_, 1.0f); };
        const Pose now = PoseOf(animator_->CurrentState(), phase(animator_->Phase()));
        const float w = animator_->BlendWeight();
        pose_ = w < 1.0f && animator_->PreviousStateIndex() >= 0
                    ? Mix(PoseOf(animator_->PreviousState(), phase(animator_->PreviousPhase())), now, w)
                    : now;
    }
    Apply();
}

void SoldierPose::Apply() {
    auto turn = [](bb::GameObject* part, float swing, float spread) {
        if (part) part->transform().SetLocalEulerAngles({swing, 0, spread});
    };
    if (parts_.rig) parts_.rig->transform().SetLocalPosition({0, pose_.rise, 0});
    turn(parts_.body, pose_.lean, 0);
    turn(parts_.armL, pose_.armSwingL, -pose_.armSpread);
    turn(parts_.armR, pose_.armSwingR, pose_.armSpread);
    turn(parts_.legL, pose_.legSwingL, 0);
    turn(parts_.legR, pose_.legSwingR, 0);

    // The soldier's set-up and the tutorial change only the body's material.
    const std::shared_ptr<bb::Material>& wearing = parts_.bodyRenderer ? parts_.bodyRenderer->GetMaterial() : dressed_;
    if (wearing != dressed_) {
        dressed_ = wearing;
        for (bb::MeshRenderer* sleeve : parts_.sleeves)
            if (sleeve) sleeve->SetMaterial(wearing);
    }
}
