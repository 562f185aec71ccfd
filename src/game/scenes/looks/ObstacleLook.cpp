#include "game/scenes/looks/ObstacleLook.h"

#include "engine/core/GameObject.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "game/scenes/looks/LookKit.h"
#include "game/scenes/looks/LookPalette.h"

#include <algorithm>
#include <vector>

namespace {

using bb::Mesh;
using bb::Primitives;

// Four bars along the edges of a face of `size` lying in the xy plane at depth z.
void Frame(std::vector<Mesh::Part>& parts, const glm::vec3& size, float bar, float depth, float z) {
    const auto across = Primitives::Box({size.x, bar, depth});
    const auto up = Primitives::Box({bar, size.y - 2 * bar, depth});
    parts.push_back({across, LookKit::At({0, size.y * 0.5f - bar * 0.5f, z}), glm::vec4(1), 1});
    parts.push_back({across, LookKit::At({0, -size.y * 0.5f + bar * 0.5f, z}), glm::vec4(1), 1});
    parts.push_back({up, LookKit::At({size.x * 0.5f - bar * 0.5f, 0, z}), glm::vec4(1), 1});
    parts.push_back({up, LookKit::At({-size.x * 0.5f + bar * 0.5f, 0, z}), glm::vec4(1), 1});
}

std::shared_ptr<Mesh> GlassMesh(const glm::vec3& size) {
    std::vector<Mesh::Part> parts;
    const float bar = 0.08f;
    parts.push_back({Primitives::Box({size.x - bar, size.y - bar, size.z * 0.6f}), glm::mat4(1.0f), glm::vec4(1), 0});
    Frame(parts, size, bar, size.z, 0);
    // Glints across the front and the back.
    const auto glint = Primitives::Box({0.06f, size.y * 0.55f, 0.01f});
    for (float z : {-size.z * 0.32f, size.z * 0.32f}) {
        parts.push_back({glint, LookKit::At({-size.x * 0.22f, 0.02f, z}, {0, 0, -30}), glm::vec4(1), 1});
        parts.push_back(
            {glint, LookKit::At({-size.x * 0.12f, -0.05f, z}, {0, 0, -30}, {0.6f, 0.6f, 1}), glm::vec4(1), 1});
    }
    return Mesh::Merge(parts);
}

std::shared_ptr<Mesh> CrateMesh(const glm::vec3& size) {
    std::vector<Mesh::Part> parts;
    parts.push_back({Primitives::Box(size * 0.96f), glm::mat4(1.0f), glm::vec4(1), 0});
    const float bar = std::min(size.x, size.y) * 0.16f;
    for (float z : {-size.z * 0.5f, size.z * 0.5f}) {
        Frame(parts, size, bar, 0.04f, z);
        // The brace, corner to corner.
        const float diagonal = glm::length(glm::vec2(size.x, size.y) - 2 * bar);
        const float angle = glm::degrees(std::atan2(size.y - 2 * bar, size.x - 2 * bar));
        parts.push_back(
            {Primitives::Box({diagonal, bar * 0.8f, 0.04f}), LookKit::At({0, 0, z}, {0, 0, angle}), glm::vec4(1), 1});
    }
    return Mesh::Merge(parts);
}

} // namespace

std::shared_ptr<bb::Material> ObstacleLook::Material(Obstac::EnumObsType type) {
    if (type == Obstac::EnumObsType::obGlass) {
        auto glass = bb::Material::Create(LookPalette::kGlass);
        glass->SetBlend(bb::Material::Blend::Alpha);
        return glass;
    }
    return bb::Material::Create(LookPalette::kWood);
}

void ObstacleLook::Dress(bb::GameObject& root, Obstac::EnumObsType type, const glm::vec3& size,
                         const std::shared_ptr<bb::Material>& body) {
    const bool glass = type == Obstac::EnumObsType::obGlass;
    auto trim = bb::Material::Create(glass ? LookPalette::kGlassEdge : LookPalette::kWoodDark);
    if (glass) trim->SetBlend(bb::Material::Blend::Alpha);
    auto& renderer = root.AddComponent<bb::MeshRenderer>(glass ? GlassMesh(size) : CrateMesh(size), body);
    renderer.SetMaterials({body, trim});
    auto& shadow = root.AddComponent<bb::BlobShadow>(std::max(size.x, size.z) * 0.55f);
    // They hang a couple of units up: a fainter shadow that still shows.
    shadow.SetOpacity(0.3f);
    shadow.SetFadeHeight(8.0f);
}
