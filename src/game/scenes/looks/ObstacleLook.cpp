/*
 * Gives an obstacle its mesh, two materials and shadow, chosen by its shape. LookOf finds the
 * shape's row in a table, which holds the colours and the function that builds the mesh from the
 * obstacle's size. The builders put body pieces in sub-mesh 0 and trim pieces in sub-mesh 1, and
 * Dress lists its materials in that same order. The body's material comes from the caller, who can
 * get it from Material, while Dress makes the trim's itself.
 */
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
#include <stdexcept>
#include <vector>

namespace {

using bb::Mesh;
using bb::Primitives;

// Four bars along the edges of a face of `size` lying in the xy plane at depth z.
void Frame(std::vector<Mesh::Part>& parts, const glm::vec3& size, float bar, float depth, float z) {
    const auto across = Primitives::Box({size.x, bar, depth});
    // The upright bars are shorter by two bar widths, so they fit between the long ones without
    // overlapping at the corners. For a height of 1 and a bar of 0.08 they are 0.84 long, and the
    // long bars sit at y = 0.46 and -0.46.
    const auto up = Primitives::Box({bar, size.y - 2 * bar, depth});
    parts.push_back({across, LookKit::At({0, size.y * 0.5f - bar * 0.5f, z}), glm::vec4(1), 1});
    parts.push_back({across, LookKit::At({0, -size.y * 0.5f + bar * 0.5f, z}), glm::vec4(1), 1});
    parts.push_back({up, LookKit::At({size.x * 0.5f - bar * 0.5f, 0, z}), glm::vec4(1), 1});
    parts.push_back({up, LookKit::At({-size.x * 0.5f + bar * 0.5f, 0, z}), glm::vec4(1), 1});
}

std::shared_ptr<Mesh> GlassMesh(const glm::vec3& size) {
    std::vector<Mesh::Part> parts;
    const float bar = 0.08f;
    // Smaller by one bar in width and height, the pane ends in the middle of the frame's bars,
    // which hide its edge.
    parts.push_back({Primitives::Box({size.x - bar, size.y - bar, size.z * 0.6f}), glm::mat4(1.0f), glm::vec4(1), 0});
    Frame(parts, size, bar, size.z, 0);
    // Glints across the front and the back.
    const auto glint = Primitives::Box({0.06f, size.y * 0.55f, 0.01f});
    // The pane's faces lie at 0.3 of the depth from the centre and the frame reaches 0.5, so
    // glints centred at 0.32 sit at the glass, inside the frame.
    for (float z : {-size.z * 0.32f, size.z * 0.32f}) {
        parts.push_back({glint, LookKit::At({-size.x * 0.22f, 0.02f, z}, {0, 0, -30}), glm::vec4(1), 1});
        parts.push_back(
            {glint, LookKit::At({-size.x * 0.12f, -0.05f, z}, {0, 0, -30}, {0.6f, 0.6f, 1}), glm::vec4(1), 1});
    }
    return Mesh::Merge(parts);
}

std::shared_ptr<Mesh> CrateMesh(const glm::vec3& size) {
    std::vector<Mesh::Part> parts;
    // Slightly smaller than the full size, so the boards centred on the front and back faces stand
    // out from the body.
    parts.push_back({Primitives::Box(size * 0.96f), glm::mat4(1.0f), glm::vec4(1), 0});
    const float bar = std::min(size.x, size.y) * 0.16f;
    for (float z : {-size.z * 0.5f, size.z * 0.5f}) {
        Frame(parts, size, bar, 0.04f, z);
        // The brace, corner to corner.
        const float diagonal = glm::length(glm::vec2(size.x, size.y) - 2 * bar);
        // Length and angle are taken from the opening inside the frame: a 1 by 1 face has bars of
        // 0.16, an opening of 0.68 and so a brace about 0.96 long at 45 degrees.
        const float angle = glm::degrees(std::atan2(size.y - 2 * bar, size.x - 2 * bar));
        parts.push_back(
            {Primitives::Box({diagonal, bar * 0.8f, 0.04f}), LookKit::At({0, 0, z}, {0, 0, angle}), glm::vec4(1), 1});
    }
    return Mesh::Merge(parts);
}

} // namespace

namespace {

// One row a shape: its colours and mesh.
struct ShapeLook {
    ObstacleKind::Shape shape;
    glm::vec4 body, trim;
    bool translucent;
    std::shared_ptr<Mesh> (*mesh)(const glm::vec3& size);
};

// A new shape needs a row in this table; without one the lookup throws instead of drawing
// something else.
const ShapeLook& LookOf(ObstacleKind::Shape shape) {
    static const ShapeLook looks[] = {
        {ObstacleKind::Shape::Pane, LookPalette::kGlass, LookPalette::kGlassEdge, true, GlassMesh},
        {ObstacleKind::Shape::Crate, LookPalette::kWood, LookPalette::kWoodDark, false, CrateMesh},
    };
    for (const ShapeLook& look : looks)
        if (look.shape == shape) return look;
    throw std::logic_error("obstacle shape without a look");
}

std::shared_ptr<bb::Material> Colour(const glm::vec4& colour, bool translucent) {
    auto material = bb::Material::Create(colour);
    if (translucent) material->SetBlend(bb::Material::Blend::Alpha);
    return material;
}

} // namespace

std::shared_ptr<bb::Material> ObstacleLook::Material(const ObstacleKind& kind) {
    const ShapeLook& look = LookOf(kind.shape);
    return Colour(look.body, look.translucent);
}

void ObstacleLook::Dress(bb::GameObject& root, const ObstacleKind& kind, const std::shared_ptr<bb::Material>& body) {
    const ShapeLook& look = LookOf(kind.shape);
    const glm::vec3& size = kind.size;
    auto trim = Colour(look.trim, look.translucent);
    auto& renderer = root.AddComponent<bb::MeshRenderer>(look.mesh(size), body);
    // The order must match the sub-mesh numbers used by the mesh builders: body first, then trim.
    renderer.SetMaterials({body, trim});
    // Sized by the longer of the two ground sides: an obstacle 2 wide and 0.5 deep gets 1.1.
    auto& shadow = root.AddComponent<bb::BlobShadow>(std::max(size.x, size.z) * 0.55f);
    // They hang a couple of units up: a fainter shadow that still shows.
    shadow.SetOpacity(0.3f);
    shadow.SetFadeHeight(8.0f);
}
