/*
 * Builds the dice and the effects and marker that go with them. DieMesh merges a rounded body and
 * its pips into one mesh with two material slots, so whoever draws it has to supply a body
 * material and then a pip material, as DressMenuDie does. The payoff effect is two particle bursts
 * on one object, both set up through Burst and then adjusted.
 */
#include "game/scenes/looks/DiceLook.h"

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/Primitives.h"
#include "game/scenes/looks/DisplaySpin.h"
#include "game/scenes/looks/LookKit.h"
#include "game/scenes/looks/LookPalette.h"

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace {

// Pip spots of a face in its own plane, in thirds of the face.
std::vector<glm::vec2> Pips(int n) {
    const glm::vec2 c(0, 0), tl(-1, 1), tr(1, 1), bl(-1, -1), br(1, -1), ml(-1, 0), mr(1, 0);
    switch (n) {
    case 1:
        return {c};
    case 2:
        return {tl, br};
    case 3:
        return {tl, c, br};
    case 4:
        return {tl, tr, bl, br};
    case 5:
        return {tl, tr, c, bl, br};
    // Six, and also any number outside 1 to 5.
    default:
        return {tl, tr, ml, mr, bl, br};
    }
}

// The turn that takes +y to the face's normal.
glm::mat4 FaceFrame(const glm::vec3& normal) {
    // Meant for normals along an axis. For +y and -y the cross product below is zero and could not
    // be normalized, so they are handled first: no turn, and a half turn about x. The other four
    // are at right angles to +y, hence the fixed quarter turn.
    const glm::vec3 up(0, 1, 0);
    if (glm::length(normal - up) < 1e-4f) return glm::mat4(1.0f);
    if (glm::length(normal + up) < 1e-4f) return glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(1, 0, 0));
    return glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::normalize(glm::cross(up, normal)));
}

bb::ParticleBurst::Settings Burst(int count, glm::vec4 start, glm::vec4 end, float speed, float spread, uint64_t seed) {
    bb::ParticleBurst::Settings s;
    s.count = count;
    s.startColor = start;
    s.endColor = end;
    // Particles start at between half and full `speed`.
    s.speedMin = speed * 0.5f;
    s.speedMax = speed;
    s.spreadDegrees = spread;
    s.seed = seed;
    return s;
}

} // namespace

std::shared_ptr<bb::Mesh> DiceLook::DieMesh(float size) {
    std::vector<bb::Mesh::Part> parts;
    parts.push_back({bb::Primitives::RoundedBox(glm::vec3(size), size * 0.16f, 2), glm::mat4(1.0f), glm::vec4(1), 0});
    // Slightly proud of the face, so the rounded body never hides them.
    const auto pip = bb::Primitives::Cylinder(size * 0.095f, size * 0.095f, size * 0.04f, 8);
    // Distance of the outer pips from the face's middle: 0.27 on a die of size 1. The pips there
    // are 0.04 high and centred on the face at 0.5, so they stand out by 0.02.
    const float spread = size * 0.27f;
    for (int f = 0; f < 6; ++f) {
        // Pips are laid out on the top face and then turned to face f, which gets f + 1 of them;
        // the order of kFaceNormals therefore decides where each number sits.
        const glm::mat4 frame = FaceFrame(kFaceNormals[f]);
        for (const glm::vec2& spot : Pips(f + 1))
            parts.push_back(
                {pip, frame * LookKit::At({spot.x * spread, size * 0.5f, spot.y * spread}), glm::vec4(1), 1});
    }
    return bb::Mesh::Merge(parts);
}

std::shared_ptr<bb::Material> DiceLook::PipMaterial() {
    return bb::Material::Create(LookPalette::kPip);
}

// The image is a child, so the marker is moved or hidden through the returned root.
bb::GameObject* DiceLook::Marker(bb::Engine& engine, const char* name) {
    bb::GameObject* root = engine.CreateObject(name);
    LookKit::FlatImage(engine, root, "Image", 1.4f, 0.03f, glm::vec4(1.0f), LookKit::kMarkerSprite);
    return root;
}

void DiceLook::DressPayoffEffect(bb::GameObject& root) {
    // A golden fountain, and a flat ring of white sparkles running out along the ground.
    auto fountain = Burst(26, {1, 0.95f, 0.55f, 1}, {1, 0.55f, 0.15f, 0}, 4.5f, 35, 11);
    fountain.lifetime = 0.9f;
    fountain.startSize = 0.32f;
    root.AddComponent<bb::ParticleBurst>(fountain);
    auto ring = Burst(28, {1, 1, 1, 1}, {0.8f, 0.95f, 1, 0}, 5.0f, 88, 13);
    // With no gravity, the nearly level sparks stay close to the ground, and the drag slows them
    // as they spread.
    ring.gravity = 0;
    ring.drag = 3.5f;
    ring.lifetime = 0.6f;
    ring.lifetimeJitter = 0.1f;
    ring.startSize = 0.22f;
    ring.additive = true;
    root.AddComponent<bb::ParticleBurst>(ring);
}

void DiceLook::DressMenuDie(bb::Engine& engine, bb::GameObject& menuDie, float size) {
    // The mesh and the spin go on a child, leaving menuDie's own components as they are.
    bb::GameObject* die = engine.CreateObject("Die", &menuDie);
    // Material order follows the mesh's slots: 0 the white body, 1 the pips.
    die->AddComponent<bb::MeshRenderer>(DieMesh(size), nullptr)
        .SetMaterials({bb::Material::Create(glm::vec4(1.0f)), PipMaterial()});
    die->AddComponent<DisplaySpin>();
}
