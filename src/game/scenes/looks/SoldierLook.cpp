#include "game/scenes/looks/SoldierLook.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Primitives.h"
#include "game/scenes/looks/LookKit.h"
#include "game/scenes/looks/LookPalette.h"
#include "game/scenes/looks/SoldierPose.h"
#include "game/units/Enemy.h"

namespace {

constexpr float kHip = SoldierLook::kHipHeight;
constexpr float kLegX = 0.085f;
constexpr float kShoulderX = 0.21f;
constexpr float kShoulderY = 0.63f;
constexpr float kArmLength = 0.28f;
// The head attachment point sits a little above the head's centre, where hats and crowns rest.
constexpr float kHeadPoint = SoldierLook::kHeadCentre + 0.06f;

using bb::Mesh;
using bb::Primitives;

} // namespace

struct SoldierLook::Kit {
    // Sub-mesh 0 wears the skin; the others the fixed colours below.
    std::shared_ptr<Mesh> body; // torso (0), face (1), eyes (2)
    std::shared_ptr<Mesh> arm;  // sleeve (0), glove (1); hangs from the shoulder
    std::shared_ptr<Mesh> leg;  // trouser (0), boot (1); hangs from the hip
    std::shared_ptr<bb::Material> placeholder = bb::Material::Create(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
    std::shared_ptr<bb::Material> face = bb::Material::Create(LookPalette::kFace);
    std::shared_ptr<bb::Material> ink = bb::Material::Create(LookPalette::kInk);
    std::shared_ptr<bb::Material> glove = bb::Material::Create(LookPalette::kGlove);
};

std::shared_ptr<const SoldierLook::Kit> SoldierLook::MakeKit() {
    auto kit = std::make_shared<Kit>();
    const float torsoCentre = 0.48f - kHip;
    const float head = kHeadCentre - kHip;
    const auto eye = Primitives::Box({0.05f, 0.07f, 0.03f});
    kit->body = Mesh::Merge({
        {Primitives::Capsule(0.17f, 0.44f, 8, 2), LookKit::At({0, torsoCentre, 0}), glm::vec4(1), 0},
        {Primitives::Sphere(kHeadRadius, 10, 6), LookKit::At({0, head, 0}), glm::vec4(1), 1},
        {eye, LookKit::At({-0.065f, head + 0.02f, kHeadRadius * 0.92f}), glm::vec4(1), 2},
        {eye, LookKit::At({0.065f, head + 0.02f, kHeadRadius * 0.92f}), glm::vec4(1), 2},
    });
    kit->arm = Mesh::Merge({
        {Primitives::Capsule(0.06f, 0.26f, 6, 2), LookKit::At({0, -0.12f, 0}), glm::vec4(1), 0},
        {Primitives::Sphere(0.075f, 6, 3), LookKit::At({0, -kArmLength, 0}), glm::vec4(1), 1},
    });
    kit->leg = Mesh::Merge({
        {Primitives::Box({0.13f, 0.24f, 0.13f}), LookKit::At({0, -0.13f, 0}), glm::vec4(1), 0},
        {Primitives::Box({0.14f, 0.08f, 0.2f}), LookKit::At({0, -kHip + 0.04f, 0.03f}), glm::vec4(1), 1},
    });
    return kit;
}

void SoldierLook::Dress(bb::Engine& engine, bb::GameObject& root, Enemy& soldier, const Kit& kit) {
    SoldierPose::Parts parts;
    parts.rig = engine.CreateObject("Rig", &root);

    parts.body = engine.CreateObject("Body", parts.rig);
    parts.body->transform().SetLocalPosition({0, kHip, 0});
    auto& body = parts.body->AddComponent<bb::MeshRenderer>(kit.body, nullptr);
    body.SetMaterials({kit.placeholder, kit.face, kit.ink});
    parts.bodyRenderer = &body;

    bb::GameObject* head = engine.CreateObject("Head", parts.body);
    head->transform().SetLocalPosition({0, kHeadPoint - kHip, 0});

    auto limb = [&](const char* name, bb::GameObject* parent, const std::shared_ptr<Mesh>& mesh,
                    const std::shared_ptr<bb::Material>& end, glm::vec3 at, int slot) {
        bb::GameObject* obj = engine.CreateObject(name, parent);
        obj->transform().SetLocalPosition(at);
        auto& renderer = obj->AddComponent<bb::MeshRenderer>(mesh, nullptr);
        renderer.SetMaterials({kit.placeholder, end});
        parts.limbRenderers[slot] = &renderer;
        return obj;
    };
    parts.armL = limb("ArmL", parts.body, kit.arm, kit.glove, {-kShoulderX, kShoulderY - kHip, 0}, 0);
    parts.armR = limb("ArmR", parts.body, kit.arm, kit.glove, {kShoulderX, kShoulderY - kHip, 0}, 1);
    parts.legL = limb("LegL", parts.rig, kit.leg, kit.ink, {-kLegX, kHip, 0}, 2);
    parts.legR = limb("LegR", parts.rig, kit.leg, kit.ink, {kLegX, kHip, 0}, 3);

    bb::GameObject* hand = engine.CreateObject("Arm", parts.armR);
    hand->transform().SetLocalPosition({0, -kArmLength, 0});

    root.AddComponent<SoldierPose>(parts);
    soldier._renderer = &body;
    soldier._headObj = head;
    soldier._armObj = hand;
}

bb::GameObject* SoldierLook::DeathEffect(bb::Engine& engine, const char* name) {
    bb::GameObject* root = engine.CreateObject(name);
    bb::ParticleBurst::Settings puff;
    puff.count = 12;
    puff.lifetime = 0.55f;
    puff.speedMin = 0.8f;
    puff.speedMax = 2.2f;
    puff.spreadDegrees = 80.0f;
    puff.emitRadius = 0.2f;
    puff.gravity = 1.5f; // smoke drifts up
    puff.drag = 3.0f;
    puff.startSize = 0.35f;
    puff.endSize = 0.6f;
    puff.startColor = glm::vec4(1.0f, 1.0f, 1.0f, 0.95f);
    puff.endColor = glm::vec4(0.85f, 0.85f, 0.9f, 0.0f);
    puff.seed = 21;
    root->AddComponent<bb::ParticleBurst>(puff);
    bb::ParticleBurst::Settings sparks;
    sparks.count = 8;
    sparks.lifetime = 0.45f;
    sparks.speedMin = 2.5f;
    sparks.speedMax = 4.5f;
    sparks.spreadDegrees = 70.0f;
    sparks.startSize = 0.14f;
    sparks.endSize = 0.03f;
    sparks.startColor = glm::vec4(1.0f, 0.9f, 0.35f, 1.0f);
    sparks.endColor = glm::vec4(1.0f, 0.5f, 0.15f, 0.0f);
    sparks.additive = true;
    sparks.seed = 22;
    root->AddComponent<bb::ParticleBurst>(sparks);
    return root;
}
