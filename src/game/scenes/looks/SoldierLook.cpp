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

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace {

constexpr float kHip = SoldierLook::kHipHeight;
constexpr float kLegX = 0.085f;
constexpr float kShoulderX = 0.21f;
constexpr float kShoulderY = 0.63f;
constexpr float kArmLength = 0.28f;
// The head attachment point sits a little above the head's centre, where hats and crowns rest.
constexpr float kHeadPoint = SoldierLook::kHeadCentre + 0.06f;

// Where each part takes its distant form: the diagonal of its box on screen, in pixels.
constexpr float kDistantBody = 48.0f;
constexpr float kDistantHead = 40.0f;
constexpr float kDistantArm = 30.0f;
constexpr float kDistantRing = 60.0f;

using bb::Mesh;
using bb::Primitives;

// The mesh with its vertices that differ only in their uv made one (a round part's seam and poles
// repeat a vertex for each uv): the soldier's materials carry no texture, and each vertex costs
// the rasteriser's vertex stage once per drawn copy.
std::shared_ptr<Mesh> Welded(const Mesh& mesh) {
    auto same = [](const bb::Vertex& a, const bb::Vertex& b) {
        return glm::all(glm::lessThanEqual(glm::abs(a.position - b.position), glm::vec3(1e-5f))) &&
               glm::all(glm::lessThanEqual(glm::abs(a.normal - b.normal), glm::vec3(1e-4f))) && a.color == b.color;
    };
    std::vector<bb::Vertex> vertices;
    std::vector<uint32_t> remap;
    for (const bb::Vertex& v : mesh.Vertices()) {
        const auto it = std::find_if(vertices.begin(), vertices.end(), [&](const bb::Vertex& w) { return same(v, w); });
        remap.push_back(static_cast<uint32_t>(it - vertices.begin()));
        if (it == vertices.end()) vertices.push_back(v);
    }
    std::vector<uint32_t> indices;
    for (uint32_t i : mesh.Indices())
        indices.push_back(remap[i]);
    auto welded = std::make_shared<Mesh>(std::move(vertices), std::move(indices));
    welded->SetSubMeshes(mesh.SubMeshes());
    return welded;
}

// The beanie over the crown: the six-sided band without its bottom, which lies inside the head,
// and its top as four triangles over the rim's corners (one normal throughout, so no centre).
std::shared_ptr<Mesh> Beanie() {
    constexpr int kSides = 6;
    const float top = SoldierLook::kBandHeight * 0.5f;
    auto band = LookKit::Between(
        *Primitives::Cylinder(SoldierLook::kBandRadius, SoldierLook::kBandTop, SoldierLook::kBandHeight, kSides), -top,
        top - 1e-4f);
    std::vector<bb::Vertex> rim;
    std::vector<uint32_t> fan;
    for (int s = 0; s < kSides; ++s) {
        const float a = glm::two_pi<float>() * float(s) / kSides;
        rim.push_back({{std::sin(a) * SoldierLook::kBandTop, top, std::cos(a) * SoldierLook::kBandTop}, {0, 1, 0}});
        if (s >= 2) fan.insert(fan.end(), {0, uint32_t(s - 1), uint32_t(s)}); // counter-clockwise seen from above
    }
    return Mesh::Merge({{band}, {std::make_shared<Mesh>(std::move(rim), std::move(fan))}});
}

} // namespace

// One sub-mesh a part: the renderer streams a small mesh's vertices once per sub-mesh, and a crowd
// of these is most of a match's frame.
struct SoldierLook::Kit {
    std::shared_ptr<Mesh> body; // the torso, in the skin
    std::shared_ptr<Mesh> head; // face and eyes as vertex colours, under the face material
    std::shared_ptr<Mesh> arm;  // sleeve and fist, in the skin; hangs from the shoulder
    std::shared_ptr<Mesh> leg;  // trouser and boot as vertex colours, in the shared trousers; hangs from the hip
    // The camp ring, in the skin, on the ground round the feet: seen wherever the soldier stands in
    // the open. (The beanie, seen over the wall where only heads show, is part of the torso's mesh.)
    std::shared_ptr<Mesh> ring;
    std::shared_ptr<bb::Material> placeholder = bb::Material::Create(glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
    std::shared_ptr<bb::Material> face = bb::Material::Create(LookPalette::kFace);
    std::shared_ptr<bb::Material> trousers = bb::Material::Create(LookPalette::kTrousers);
};

std::shared_ptr<const SoldierLook::Kit> SoldierLook::MakeKit() {
    auto kit = std::make_shared<Kit>();
    const float torsoCentre = 0.48f - kHip;
    // Each part in the detail seen up close and, as its distant form, in the fewer facets that
    // look the same where the part is a few pixels across: a crowd of hundreds is mostly such.
    // `Sides` and `rings` are the round parts' facets at that detail.
    auto body = [&](int rings) {
        // The torso and the beanie over the crown of the head, its rim just above the eyes: both
        // in the skin, one sub-mesh.
        return Mesh::Merge({
            {Primitives::Capsule(0.17f, 0.44f, 6, rings), LookKit::At({0, torsoCentre, 0})},
            {Beanie(), LookKit::At({0, kHeadCentre + kBandAbove - kHip, 0})},
        });
    };
    // Eyes as flat dark patches on the face: two triangles each. The face colour multiplies them.
    const glm::vec4 dark = LookPalette::kInk / LookPalette::kFace;
    const auto eye = Primitives::Quad({0.05f, 0.07f});
    const float front = kHeadRadius * 0.97f;
    // The crown's fan lies under the beanie, and its faceted top would poke through the six-sided
    // beanie in specks of skin: the head keeps only triangles reaching below the beanie's rim.
    const float rim = kBandAbove - kBandHeight * 0.5f;
    auto head = [&](int sides) {
        return Mesh::Merge({
            {LookKit::Between(*Primitives::Sphere(kHeadRadius, sides, 5), -1.0f, rim), glm::mat4(1.0f)},
            {eye, LookKit::At({-0.065f, 0.02f, front}, {0, 180, 0}), glm::vec4(glm::vec3(dark), 1)},
            {eye, LookKit::At({0.065f, 0.02f, front}, {0, 180, 0}), glm::vec4(glm::vec3(dark), 1)},
        });
    };
    auto arm = [&](int sides) {
        return Mesh::Merge({
            {Primitives::Capsule(0.06f, 0.26f, sides, 1), LookKit::At({0, -0.12f, 0})},
            // The fist a shade lighter than the sleeve.
            {Primitives::Box({0.1f, 0.1f, 0.1f}), LookKit::At({0, -kArmLength, 0}), glm::vec4(1.2f, 1.2f, 1.2f, 1)},
        });
    };
    kit->body = Welded(*body(2));
    kit->body->SetDistantForm(Welded(*body(1)), kDistantBody);
    kit->head = Welded(*head(8));
    kit->head->SetDistantForm(Welded(*head(6)), kDistantHead);
    kit->arm = Welded(*arm(5));
    kit->arm->SetDistantForm(Welded(*arm(3)), kDistantArm);
    const glm::vec4 boot = LookPalette::kInk / LookPalette::kTrousers;
    // The trouser's bottom face lies inside the boot.
    // Two boxes drawn flat with their corners shared: 18 vertices instead of 44, the same picture.
    kit->leg = Mesh::FlatShared(*Mesh::Merge({
        {LookKit::Between(*Primitives::Box({0.13f, 0.24f, 0.13f}), -0.12f, 1.0f), LookKit::At({0, -0.13f, 0})},
        {Primitives::Box({0.14f, 0.08f, 0.2f}), LookKit::At({0, -kHip + 0.04f, 0.03f}), glm::vec4(glm::vec3(boot), 1)},
    }));
    // Coarse on purpose: two hundred of each are a fifth of a crowded frame's triangles.
    kit->ring = Welded(*Primitives::Ring(kRingInner, kRingOuter, 10));
    kit->ring->SetDistantForm(Welded(*Primitives::Ring(kRingInner, kRingOuter, 7)), kDistantRing);
    return kit;
}

void SoldierLook::Dress(bb::Engine& engine, bb::GameObject& root, Enemy& soldier, const Kit& kit) {
    SoldierPose::Parts parts;
    parts.rig = engine.CreateObject("Rig", &root);

    parts.body = engine.CreateObject("Body", parts.rig);
    parts.body->transform().SetLocalPosition({0, kHip, 0});
    auto& body = parts.body->AddComponent<bb::MeshRenderer>(kit.body, kit.placeholder);
    parts.bodyRenderer = &body;
    LookKit::Part(engine, parts.body, "Face", kit.head, kit.face, {0, kHeadCentre - kHip, 0});

    bb::GameObject* head = engine.CreateObject("Head", parts.body);
    head->transform().SetLocalPosition({0, kHeadPoint - kHip, 0});

    auto limb = [&](const char* name, bb::GameObject* parent, const std::shared_ptr<Mesh>& mesh,
                    const std::shared_ptr<bb::Material>& material, glm::vec3 at) {
        bb::GameObject* obj = engine.CreateObject(name, parent);
        obj->transform().SetLocalPosition(at);
        return &obj->AddComponent<bb::MeshRenderer>(mesh, material);
    };
    bb::MeshRenderer* armL = limb("ArmL", parts.body, kit.arm, kit.placeholder, {-kShoulderX, kShoulderY - kHip, 0});
    bb::MeshRenderer* armR = limb("ArmR", parts.body, kit.arm, kit.placeholder, {kShoulderX, kShoulderY - kHip, 0});
    parts.armL = &armL->gameObject();
    parts.armR = &armR->gameObject();
    // The ring stays on the ground under the bouncing rig.
    bb::MeshRenderer* ring = limb("CampRing", &root, kit.ring, kit.placeholder, {0, kRingLift, 0});
    parts.sleeves = {armL, armR, ring};
    parts.legL = &limb("LegL", parts.rig, kit.leg, kit.trousers, {-kLegX, kHip, 0})->gameObject();
    parts.legR = &limb("LegR", parts.rig, kit.leg, kit.trousers, {kLegX, kHip, 0})->gameObject();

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
