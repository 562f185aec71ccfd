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
    std::shared_ptr<bb::Mesh> body = bb::Primitives::Capsule(SoldierTemplate::kRadius, SoldierTemplate::kHeight);
    std::shared_ptr<bb::Mesh> eye = bb::Primitives::Sphere(0.035f, 8, 6);
    std::shared_ptr<bb::Mesh> hand = bb::Primitives::Sphere(0.06f, 8, 6);
    std::shared_ptr<bb::Material> eyeMaterial = bb::Material::Create(glm::vec4(0.05f, 0.05f, 0.08f, 1.0f));
    std::shared_ptr<bb::Material> glove = bb::Material::Create(glm::vec4(0.95f, 0.95f, 0.92f, 1.0f));
    // Until the set-up dresses the soldier in its skin.
    std::shared_ptr<bb::Material> skinPlaceholder = bb::Material::Create(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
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

    bb::GameObject* bodyObj = engine.CreateObject("Body", root);
    bodyObj->transform().SetLocalPosition(glm::vec3(0.0f, h * 0.5f, 0.0f));
    auto& bodyRenderer = bodyObj->AddComponent<bb::MeshRenderer>(parts.body, parts.skinPlaceholder);
    for (float side : {-1.0f, 1.0f}) {
        bb::GameObject* eye = engine.CreateObject("Eye", bodyObj);
        eye->transform().SetLocalPosition(glm::vec3(side * 0.08f, h * 0.25f, r * 0.92f));
        eye->AddComponent<bb::MeshRenderer>(parts.eye, parts.eyeMaterial);
    }

    bb::GameObject* head = engine.CreateObject("Head", root);
    head->transform().SetLocalPosition(glm::vec3(0.0f, h, 0.0f));
    bb::GameObject* arm = engine.CreateObject("Arm", root);
    arm->transform().SetLocalPosition(glm::vec3(r + 0.04f, h * 0.42f, 0.06f));
    arm->AddComponent<bb::MeshRenderer>(parts.hand, parts.glove);

    soldier._renderer = &bodyRenderer;
    soldier._headObj = head;
    soldier._armObj = arm;
    soldier.effectDestoryPrefab = SoldierTemplate::kDeathEffect;
    return root;
}

bb::GameObject* BuildDeathEffect(bb::Engine& engine) {
    bb::GameObject* root = engine.CreateObject("EnemyDestoryEffect");
    bb::ParticleBurst::Settings s;
    s.count = 14;
    s.lifetime = 0.5f;
    s.speedMin = 1.5f;
    s.speedMax = 3.5f;
    s.spreadDegrees = 70.0f;
    s.startSize = 0.18f;
    s.endSize = 0.04f;
    s.startColor = glm::vec4(1.0f, 1.0f, 1.0f, 0.9f);
    s.endColor = glm::vec4(0.7f, 0.7f, 0.7f, 0.0f);
    root->AddComponent<bb::ParticleBurst>(s);
    root->AddComponent<EnemyDestoryEffect>();
    return root;
}

} // namespace

void SoldierTemplate::Register(bb::Engine& engine, const char* soldierName) {
    auto parts = std::make_shared<SoldierParts>();
    engine.templates().Register(soldierName, [parts](bb::Engine& e) { return BuildSoldier(e, *parts); });
    engine.templates().Register(kDeathEffect, [](bb::Engine& e) { return BuildDeathEffect(e); });
}
