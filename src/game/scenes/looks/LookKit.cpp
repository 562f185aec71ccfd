/*
 * Builds the pieces the looks are made of: trimmed or split copies of meshes, placement matrices,
 * child objects that draw a mesh, and images lying flat in the world. The two mesh helpers read
 * the source mesh without changing it and copy the triangles they want into new vertex and index
 * lists, renumbering as they go. FlatAndRoundedParts then hands its results to Part, which creates
 * the objects. The helpers share no state, so they can be called in any order.
 */
#include "game/scenes/looks/LookKit.h"

#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/ScreenSprites.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

std::shared_ptr<bb::Mesh> LookKit::Between(const bb::Mesh& mesh, float below, float above) {
    const auto& v = mesh.Vertices();
    const auto& in = mesh.Indices();
    constexpr uint32_t kUnused = ~0u;
    // Maps an old vertex index to its new one. A vertex is copied the first time a kept triangle
    // uses it, so shared corners stay shared.
    std::vector<uint32_t> remap(v.size(), kUnused);
    std::vector<bb::Vertex> vertices;
    std::vector<uint32_t> indices;
    for (size_t t = 0; t + 2 < in.size(); t += 3) {
        const float y0 = v[in[t]].position.y, y1 = v[in[t + 1]].position.y, y2 = v[in[t + 2]].position.y;
        // Triangles are kept whole or dropped, never cut at a limit. The limits differ on purpose
        // of the tests: with below 0 and above 1, a face lying at y = 0 goes, one lying at y = 1
        // stays, and one reaching from 0 to 0.5 stays.
        if (std::min({y0, y1, y2}) > above || std::max({y0, y1, y2}) <= below) continue;
        for (size_t k = t; k < t + 3; ++k) {
            if (remap[in[k]] == kUnused) {
                remap[in[k]] = static_cast<uint32_t>(vertices.size());
                vertices.push_back(v[in[k]]);
            }
            indices.push_back(remap[in[k]]);
        }
    }
    // Only vertices and indices go into the new mesh; the source's sub-mesh ranges are not carried
    // over.
    return std::make_shared<bb::Mesh>(std::move(vertices), std::move(indices));
}

bb::GameObject* LookKit::FlatAndRoundedParts(bb::Engine& engine, bb::GameObject* parent, const std::string& name,
                                             const bb::Mesh& mesh, std::shared_ptr<bb::Material> material,
                                             const glm::vec3& localPosition) {
    const auto& v = mesh.Vertices();
    const auto& in = mesh.Indices();
    struct Out {
        std::vector<uint32_t> remap;
        std::vector<bb::Vertex> vertices;
        std::vector<uint32_t> indices;
        std::vector<bb::SubMesh> subMeshes;
    } flat, rounded;
    for (Out* o : {&flat, &rounded})
        o->remap.assign(v.size(), ~0u);
    for (const bb::SubMesh& sub : mesh.SubMeshes()) {
        // Both outputs open a range for each source sub-mesh, even if it stays empty, so sub-mesh
        // numbers still match the material slots of the source.
        for (Out* o : {&flat, &rounded})
            o->subMeshes.push_back({static_cast<uint32_t>(o->indices.size()), 0});
        for (uint32_t t = sub.firstIndex; t + 2 < sub.firstIndex + sub.indexCount; t += 3) {
            const glm::vec3& n = v[in[t]].normal;
            // Flat means three exactly equal corner normals; the slightest difference sends the
            // triangle to the rounded mesh.
            Out& o = v[in[t + 1]].normal == n && v[in[t + 2]].normal == n ? flat : rounded;
            for (uint32_t k = t; k < t + 3; ++k) {
                if (o.remap[in[k]] == ~0u) {
                    o.remap[in[k]] = static_cast<uint32_t>(o.vertices.size());
                    o.vertices.push_back(v[in[k]]);
                }
                o.indices.push_back(o.remap[in[k]]);
            }
        }
        // The count is what this sub-mesh added. If the first one put 6 indices in flat and 3 in
        // rounded, the next ranges start at 6 and 3.
        for (Out* o : {&flat, &rounded})
            o->subMeshes.back().indexCount = static_cast<uint32_t>(o->indices.size()) - o->subMeshes.back().firstIndex;
    }
    auto made = [](Out& o) {
        auto m = std::make_shared<bb::Mesh>(std::move(o.vertices), std::move(o.indices));
        m->SetSubMeshes(std::move(o.subMeshes));
        return m;
    };
    // Read before made() runs, since it moves the lists out and must be called just once for each
    // output.
    const bool anyRounded = !rounded.indices.empty(), anyFlat = !flat.indices.empty();
    auto roundedMesh = made(rounded);
    // The named object takes the flat mesh, or the rounded one when there are no flat faces, so
    // callers get an object back even for a mesh without triangles.
    bb::GameObject* part =
        Part(engine, parent, name, anyFlat || !anyRounded ? made(flat) : roundedMesh, material, localPosition);
    // The child keeps the default zero offset, because its parent already stands at localPosition.
    if (anyFlat && anyRounded) Part(engine, part, "Rounded", roundedMesh, std::move(material));
    return part;
}

// The matrices act on a point from right to left, so the scale never stretches the offset:
// position x = 3 with scale 2 takes x = 1 to 5, not to 8.
glm::mat4 LookKit::At(const glm::vec3& position, const glm::vec3& eulerDegrees, const glm::vec3& scale) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(bb::Transform::Euler(eulerDegrees)) *
           glm::scale(glm::mat4(1.0f), scale);
}

bb::GameObject* LookKit::Part(bb::Engine& engine, bb::GameObject* parent, const std::string& name,
                              std::shared_ptr<bb::Mesh> mesh, std::shared_ptr<bb::Material> material,
                              const glm::vec3& localPosition) {
    bb::GameObject* part = engine.CreateObject(name, parent);
    part->transform().SetLocalPosition(localPosition);
    part->AddComponent<bb::MeshRenderer>(std::move(mesh), std::move(material));
    return part;
}

bb::Image* LookKit::FlatImage(bb::Engine& engine, bb::GameObject* parent, const std::string& name, float size, float y,
                              const glm::vec4& color, const std::string& sprite) {
    bb::GameObject* canvasObj = engine.CreateObject(name + "Canvas", parent);
    canvasObj->AddComponent<bb::Canvas>().SetRenderMode(bb::Canvas::RenderMode::World);
    // A hundred canvas units to the side; lying flat, facing up.
    bb::RectTransform::Of(*canvasObj).SetSizeDelta({100, 100});
    canvasObj->transform().SetLocalPosition({0, y, 0});
    canvasObj->transform().SetLocalEulerAngles({90, 0, 0});
    // Brings the 100 canvas units down to `size`: a size of 1.5 gives a scale of 0.015.
    canvasObj->transform().SetLocalScale(glm::vec3(size / 100.0f));
    bb::GameObject* imageObj = engine.CreateObject(name, canvasObj);
    auto& rect = bb::RectTransform::Of(*imageObj);
    // Anchored to the canvas's corners with no extra size, the image follows the canvas's size.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetSizeDelta({0, 0});
    auto& image = imageObj->AddComponent<bb::Image>();
    image.SetColor(color);
    image.SetRaycastTarget(false);
    // A stripped-down asset folder (some tests make one) still gets a working board.
    if (!sprite.empty()) ScreenSprites::Set(image, sprite);
    return &image;
}
