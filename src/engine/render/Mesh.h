#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace bb {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f}; // multiplied by the material colour, so one mesh can carry several tints
};

// A range of the index list drawn with one material (a renderer's material of the same index).
struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Extents() const { return (max - min) * 0.5f; }
    // The axis-aligned box around this one after a transform.
    Bounds Transformed(const glm::mat4& m) const;
};

// Triangles in memory. Front faces wind counter-clockwise around their outward normal (right-hand
// rule in the game's axes). The renderer uploads a mesh when first drawn and again after each change.
class Mesh {
public:
    Mesh();
    Mesh(std::vector<Vertex> vertices, std::vector<uint32_t> indices);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    // Replaces the geometry with one sub-mesh spanning all indices.
    void Set(std::vector<Vertex> vertices, std::vector<uint32_t> indices);
    // Sub-meshes must lie inside the index list; out-of-range ones are clipped.
    void SetSubMeshes(std::vector<SubMesh> subMeshes);
    const std::vector<SubMesh>& SubMeshes() const { return subMeshes_; }
    const Bounds& GetBounds() const { return bounds_; }
    size_t TriangleCount() const { return indices_.size() / 3; }

    // Applies a transform to positions and normals.
    void Transform(const glm::mat4& m);
    // Multiplies every vertex colour.
    void Tint(const glm::vec4& color);

    // A coarser mesh drawn in this one's place wherever this one's bounds span fewer than `pixels`
    // on screen (their diagonal): a crowd's small parts need not cost the rasteriser triangles no
    // one can tell apart. Its sub-meshes take the same materials; it may have a distant form too.
    void SetDistantForm(std::shared_ptr<Mesh> coarse, float pixels);
    const std::shared_ptr<Mesh>& DistantForm() const { return distant_; }
    float DistantPixels() const { return distantPixels_; }

    // Whether every triangle's three corners share one normal (a box, a plane): lit at its
    // vertices such a mesh looks as it does lit per pixel, however large it is on screen.
    bool FlatNormals() const { return flatNormals_; }

    // Drawn flat: each triangle takes its normal and colour from its last corner (the corner GL
    // calls provoking) instead of blending its three. See FlatShared.
    bool FlatFaces() const { return flatFaces_; }
    void SetFlatFaces(bool on);

    // The mesh drawn flat, its corners shared between faces wherever one corner can be the last of
    // every triangle that takes its normal and colour from it: for flat faces (a box: each face one
    // normal and one colour) the same picture from a third of a box's vertices, and each vertex
    // costs the rasteriser's vertex stage once per drawn copy. A triangle whose corners differ
    // (a rounded part) is drawn in their mean normal and colour; a shared corner keeps the first
    // uv it had.
    static std::shared_ptr<Mesh> FlatShared(const Mesh& mesh);

    uint64_t Id() const { return id_; }
    uint64_t Version() const { return version_; }

    // One mesh made of several, each placed by its transform and tinted by its colour. Parts with
    // the same `subMesh` number share a sub-mesh (so they can take separate materials).
    struct Part {
        std::shared_ptr<const Mesh> mesh;
        glm::mat4 transform{1.0f};
        glm::vec4 color{1.0f};
        int subMesh = 0;
    };
    static std::shared_ptr<Mesh> Merge(const std::vector<Part>& parts);

private:
    void Changed();
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<SubMesh> subMeshes_;
    Bounds bounds_;
    std::shared_ptr<Mesh> distant_;
    float distantPixels_ = 0;
    bool flatFaces_ = false;
    bool flatNormals_ = true;
    uint64_t id_;
    uint64_t version_ = 1;
};

} // namespace bb
