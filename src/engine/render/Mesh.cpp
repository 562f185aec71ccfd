/*
 * Keeps a mesh's derived data in step with its geometry and builds new meshes out of existing
 * ones. Set filters the triangles and resets the sub-mesh range; it and Transform end in Changed,
 * which works out the bounds and the flat-normal flag again and raises the version. Edits that
 * cannot affect those two raise the version alone. FlatShared and Merge gather fresh vertex and
 * index lists with matching ranges, then set the ranges last, because constructing a mesh puts one
 * range over all its indices.
 */
#include "engine/render/Mesh.h"

#include "engine/render/RenderIds.h"

#include <algorithm>
#include <array>
#include <map>

namespace bb {

// The centre moves as a point. Each new half size adds up how far the three old ones reach along
// that axis, in absolute values so that opposite signs cannot cancel. Extents (1, 1, 1) turned 45
// degrees about y give about 1.41 in x and z, and 1 in y.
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
    // Only whole triangles are kept: 7 indices give at most two, and the last index is dropped.
    // Changed looks vertices up without a check and relies on this.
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
        // The start is clipped first so that the subtraction below cannot wrap under zero. With 36
        // indices, {30, 12} becomes {30, 6} and {40, 6} becomes the empty {36, 0}.
        s.firstIndex = std::min(s.firstIndex, total);
        s.indexCount = std::min(s.indexCount, total - s.firstIndex);
    }
    subMeshes_ = std::move(subMeshes);
    // Bounds and normals do not depend on the ranges, so Changed is not needed.
    ++version_;
}

void Mesh::SetDistantForm(std::shared_ptr<Mesh> coarse, float pixels) {
    // A mesh holding a shared pointer to itself would never be freed, so passing the mesh itself
    // clears the distant form.
    distant_ = coarse.get() == this ? nullptr : std::move(coarse);
    distantPixels_ = distant_ ? std::max(pixels, 0.0f) : 0.0f;
}

void Mesh::SetFlatFaces(bool on) {
    flatFaces_ = on;
    ++version_;
}

std::shared_ptr<Mesh> Mesh::FlatShared(const Mesh& mesh) {
    const auto& in = mesh.Indices();
    const auto& src = mesh.Vertices();
    std::vector<Vertex> vertices;
    // Per output vertex: whether a triangle already takes its normal and colour from it.
    std::vector<bool> leads;
    // Keyed by exact position, so corners of different faces meet here even when their normals,
    // colours or uvs differ.
    std::map<std::array<float, 3>, std::vector<uint32_t>> byPosition;
    auto at = [&](const Vertex& v) -> std::vector<uint32_t>& {
        return byPosition[{v.position.x, v.position.y, v.position.z}];
    };
    auto sameLook = [](const Vertex& a, const Vertex& b) { return a.normal == b.normal && a.color == b.color; };
    // How well a corner can lead with `look`: 0 one there already does, 1 one there is free to,
    // 2 none is there yet, 3 one more is needed there.
    auto fit = [&](const Vertex& corner, const Vertex& look, uint32_t& found) {
        int best = 3;
        const auto& here = at(corner);
        if (here.empty()) best = 2;
        for (uint32_t v : here) {
            const int f = leads[v] ? (sameLook(vertices[v], look) ? 0 : 3) : 1;
            if (f < best) best = f, found = v;
        }
        return best;
    };
    auto make = [&](const Vertex& corner) {
        at(corner).push_back(static_cast<uint32_t>(vertices.size()));
        vertices.push_back(corner);
        leads.push_back(false);
        return static_cast<uint32_t>(vertices.size() - 1);
    };
    std::vector<uint32_t> indices;
    std::vector<SubMesh> subMeshes;
    for (const SubMesh& sub : mesh.SubMeshes()) {
        // Ranges are rebuilt in the same order, so sub-mesh i still takes material i.
        SubMesh out{static_cast<uint32_t>(indices.size()), 0};
        for (uint32_t t = sub.firstIndex; t + 2 < sub.firstIndex + sub.indexCount; t += 3) {
            const Vertex* c[3] = {&src[in[t]], &src[in[t + 1]], &src[in[t + 2]]};
            // A face of one normal and colour keeps them; a rounded one takes its corners' mean.
            Vertex look = *c[2];
            if (!sameLook(*c[0], look) || !sameLook(*c[1], look)) {
                const glm::vec3 n = c[0]->normal + c[1]->normal + c[2]->normal;
                if (glm::length(n) > 0) look.normal = glm::normalize(n);
                look.color = (c[0]->color + c[1]->color + c[2]->color) / 3.0f;
            }
            // Turned round (the winding kept) so that its last corner is the one that leads best.
            int turn = 0, best = 4;
            uint32_t lead = 0;
            // Turn r tries corner (2 + r) % 3 in last place: turn 1 gives the order 1, 2, 0. On a
            // tie the earliest turn wins.
            for (int r = 0; r < 3; ++r) {
                uint32_t found = 0;
                const int f = fit(*c[(2 + r) % 3], look, found);
                if (f < best) best = f, turn = r, lead = found;
            }
            uint32_t corners[3];
            // The first two corners give only their place, since the look comes from the last one,
            // so whichever vertex is already there will do.
            for (int k = 0; k < 2; ++k) {
                const auto& here = at(*c[(k + turn) % 3]);
                corners[k] = here.empty() ? make(*c[(k + turn) % 3]) : here.front();
            }
            // Scores 2 and 3 leave nothing to reuse. Otherwise `lead` is free or already has this
            // look, so the writes below disturb no earlier triangle.
            if (best >= 2) lead = make(*c[(2 + turn) % 3]);
            vertices[lead].normal = look.normal;
            vertices[lead].color = look.color;
            leads[lead] = true;
            corners[2] = lead;
            indices.insert(indices.end(), corners, corners + 3);
        }
        out.indexCount = static_cast<uint32_t>(indices.size()) - out.firstIndex;
        subMeshes.push_back(out);
    }
    auto flat = std::make_shared<Mesh>(std::move(vertices), std::move(indices));
    flat->SetSubMeshes(std::move(subMeshes));
    flat->SetFlatFaces(true);
    return flat;
}

void Mesh::Transform(const glm::mat4& m) {
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling,
    // where the plain matrix would tilt them.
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
    flatNormals_ = true;
    // Stops at the first triangle whose normals differ; a mesh without triangles counts as flat.
    for (size_t t = 0; t + 2 < indices_.size() && flatNormals_; t += 3) {
        const glm::vec3& n = vertices_[indices_[t]].normal;
        flatNormals_ = vertices_[indices_[t + 1]].normal == n && vertices_[indices_[t + 2]].normal == n;
    }
    if (vertices_.empty()) {
        bounds_ = {};
    } else {
        // Starting from a real vertex keeps the origin out of the box when the mesh lies away from
        // it.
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
    // Numbers are closed up: parts numbered 0 and 5 end up in sub-meshes 0 and 1, and materials
    // must follow that order.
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
            // A part's own sub-meshes are ignored, its whole index list going into this one. With
            // base 24, a mirrored triangle 0, 1, 2 becomes 24, 26, 25.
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
