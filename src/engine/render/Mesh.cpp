#include "engine/render/Mesh.h"

#include "engine/render/RenderIds.h"

#include <algorithm>
#include <map>

namespace bb {

Bounds Bounds::Transformed(const glm::mat4& m) const {
    const glm::vec3 c = glm::vec3(m * glm::vec4(Center(), 1.0f));
    const glm::vec3 e = Extents();
    glm::vec3 r(0.0f);
    for (int axis = 0; axis < 3; ++axis)
        r[axis] = std::abs(m[0][axis]) * e.x + std::abs(m[1][axis]) * e.y + std::abs(m[2][axis]) * e.z;
    return {c - r, c + r};
}

Mesh::Mesh() : id_(NextRenderId()) {}

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices) : id_(NextRenderId()) {
    Set(std::move(vertices), std::move(indices));
}

void Mesh::Set(std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    // An index past the vertices would read outside the GPU buffer; such triangles are dropped.
    const uint32_t n = static_cast<uint32_t>(vertices_.size());
    std::vector<uint32_t> kept;
    kept.reserve(indices_.size());
    for (size_t t = 0; t + 2 < indices_.size(); t += 3)
        if (indices_[t] < n && indices_[t + 1] < n && indices_[t + 2] < n)
            kept.insert(kept.end(), {indices_[t], indices_[t + 1], indices_[t + 2]});
    indices_ = std::move(kept);
    subMeshes_ = {SubMesh{0, static_cast<uint32_t>(indices_.size())}};
    Changed();
}

void Mesh::SetSubMeshes(std::vector<SubMesh> subMeshes) {
    const uint32_t total = static_cast<uint32_t>(indices_.size());
    for (auto& s : subMeshes) {
        s.firstIndex = std::min(s.firstIndex, total);
        s.indexCount = std::min(s.indexCount, total - s.firstIndex);
    }
    subMeshes_ = std::move(subMeshes);
    ++version_;
}

void Mesh::SetDistantForm(std::shared_ptr<Mesh> coarse, float pixels) {
    distant_ = coarse.get() == this ? nullptr : std::move(coarse);
    distantPixels_ = distant_ ? std::max(pixels, 0.0f) : 0.0f;
}

void Mesh::Transform(const glm::mat4& m) {
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    for (auto& v : vertices_) {
        v.position = glm::vec3(m * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = normalMatrix * v.normal;
        const float len = glm::length(n);
        if (len > 0) v.normal = n / len;
    }
    Changed();
}

void Mesh::Tint(const glm::vec4& color) {
    for (auto& v : vertices_)
        v.color *= color;
    ++version_;
}

void Mesh::Changed() {
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        bounds_.min = bounds_.max = vertices_[0].position;
        for (const auto& v : vertices_) {
            bounds_.min = glm::min(bounds_.min, v.position);
            bounds_.max = glm::max(bounds_.max, v.position);
        }
    }
    ++version_;
}

std::shared_ptr<Mesh> Mesh::Merge(const std::vector<Part>& parts) {
    // Sub-meshes in ascending number; within one, parts in the order given.
    std::map<int, std::vector<const Part*>> bySubMesh;
    for (const auto& p : parts)
        if (p.mesh) bySubMesh[p.subMesh].push_back(&p);

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    for (const auto& [number, list] : bySubMesh) {
        SubMesh sub{static_cast<uint32_t>(indices.size()), 0};
        for (const Part* p : list) {
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(p->transform)));
            // A mirroring transform turns the winding inside out; swap two corners to keep fronts out.
            const bool mirrored = glm::determinant(glm::mat3(p->transform)) < 0;
            const uint32_t base = static_cast<uint32_t>(vertices.size());
            for (Vertex v : p->mesh->Vertices()) {
                v.position = glm::vec3(p->transform * glm::vec4(v.position, 1.0f));
                const glm::vec3 n = normalMatrix * v.normal;
                const float len = glm::length(n);
                if (len > 0) v.normal = n / len;
                v.color *= p->color;
                vertices.push_back(v);
            }
            const auto& src = p->mesh->Indices();
            for (size_t t = 0; t + 2 < src.size(); t += 3) {
                indices.push_back(base + src[t]);
                indices.push_back(base + src[mirrored ? t + 2 : t + 1]);
                indices.push_back(base + src[mirrored ? t + 1 : t + 2]);
            }
        }
        sub.indexCount = static_cast<uint32_t>(indices.size()) - sub.firstIndex;
        subMeshes.push_back(sub);
    }
    auto mesh = std::make_shared<Mesh>(std::move(vertices), std::move(indices));
    if (!subMeshes.empty()) mesh->SetSubMeshes(std::move(subMeshes));
    return mesh;
}

} // namespace bb
