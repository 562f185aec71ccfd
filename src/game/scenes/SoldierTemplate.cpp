#include "game/scenes/SoldierTemplate.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorControllerBuilder.h"
#include "engine/core/Engine.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Primitives.h"
#include "game/scenes/looks/SoldierLook.h"
#include "game/units/Enemy.h"
#include "game/units/EnemyDestoryEffect.h"

#include <memory>

namespace {

using Mode = bb::AnimCondition::Mode;

// One controller for every soldier: each "ActionState" value selects its pose.
std::shared_ptr<const bb::AnimatorController> SoldierController() {
    return bb::AnimatorControllerBuilder()
        .Int("ActionState")
        .State("Idle")
        .Length(1.2f)
        .State("Run")
        .Length(0.5f)
        .State("Push")
        .Length(0.7f)
        .State("PushBack")
        .Length(0.7f)
        .State("Win")
        .Length(0.6f)
        .AnyState("Idle")
        .Blend(0.1f)
        .When("ActionState", Mode::Equals, 0)
        .AnyState("Run")
        .Blend(0.1f)
        .When("ActionState", Mode::Equals, 1)
        .AnyState("Push")
        .Blend(0.1f)
        .When("ActionState", Mode::Equals, 2)
        .AnyState("PushBack")
        .Blend(0.1f)
        .When("ActionState", Mode::Equals, 3)
        .AnyState("Win")
        .Blend(0.15f)
        .When("ActionState", Mode::Equals, 4)
        .Build();
}

struct SoldierParts {
    std::shared_ptr<const bb::AnimatorController> controller = SoldierController();
    std::shared_ptr<const SoldierLook::Kit> look = SoldierLook::MakeKit();
};

bb::GameObject* BuildSoldier(bb::Engine& engine, const SoldierParts& parts) {
    constexpr float r = SoldierTemplate::kRadius;
    constexpr float h = SoldierTemplate::kHeight;
    bb::GameObject* root = engine.CreateObject("Enemy");
    root->SetTag("Enemy");

    // First, so the contact handlers find it at the first look.
    auto& soldier = root->AddComponent<Enemy>();

    // The root stands on the ground (y = 0 at the feet). The body slides on the board's plane:
    // no gravity and no height change from contacts, so no soldier ever pays for a ground contact
    // (the costliest pairs of a crowd); sinking off the board is the soldier's own move. Damping
    // stands in for the ground's friction on knocks. The sphere sits at mid-height, where dice,
    // comrades and the wall meet the body.
    auto& body = root->AddComponent<bb::RigidBody>(1.0f);
    body.SetFreezeRotation(bb::Axes::All);
    body.SetFreezePosition(bb::Axes::Y);
    body.SetUseGravity(false);
    body.SetLinearDamping(4.0f);
    body.SetCanSleep(false);
    auto& collider = root->AddComponent<bb::SphereCollider>(r);
    collider.SetCenter(glm::vec3(0.0f, h * 0.5f, 0.0f));
    collider.SetFriction(0.2f);
    root->AddComponent<bb::Animator>(parts.controller);
    root->AddComponent<bb::BlobShadow>(r * 1.4f);

    // The figure, its body renderer and the head and arm points.
    SoldierLook::Dress(engine, *root, soldier, *parts.look);
    soldier.effectDestoryPrefab = SoldierTemplate::kDeathEffect;
    return root;
}

bb::GameObject* BuildDeathEffect(bb::Engine& engine) {
    bb::GameObject* root = SoldierLook::DeathEffect(engine, "EnemyDestoryEffect");
    root->AddComponent<EnemyDestoryEffect>();
    return root;
}

} // namespace

void SoldierTemplate::Register(bb::Engine& engine, const char* soldierName) {
    auto parts = std::make_shared<SoldierParts>();
    engine.templates().Register(soldierName, [parts](bb::Engine& e) { return BuildSoldier(e, *parts); });
    engine.templates().Register(kDeathEffect, [](bb::Engine& e) { return BuildDeathEffect(e); });
}
