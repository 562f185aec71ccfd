#pragma once
#include "engine/compat/Gl.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <glm/vec2.hpp>

namespace bb {
class Mesh;
class RenderTexture;
class Texture;
} // namespace bb

namespace bb::detail {

// One instance of a mesh as the lit and depth shaders read it: the model matrix's first three rows
// (its last row of an affine transform is always 0 0 0 1). The shaders work the normals out from
// them: fewer attributes are fewer fetches for each vertex on the software rasteriser.
struct InstanceData {
    float rows[12];
};

// GL copies of meshes, textures and render targets, keyed by their never-reused ids, re-uploaded
// when a resource's version changes and dropped once the resource itself is gone.
class GpuCache {
public:
    struct MeshEntry {
        std::weak_ptr<const void> owner;
        GLuint vao = 0, vbo = 0, ebo = 0;
        uint64_t version = 0;
    };
    struct TextureEntry {
        std::weak_ptr<const void> owner;
        GLuint texture = 0;
        uint64_t version = 0;
    };
    struct TargetEntry {
        std::weak_ptr<const void> owner;
        GLuint framebuffer = 0, color = 0, depth = 0;
        uint64_t version = 0;
        glm::ivec2 size{0};
    };

    // The buffer instance attributes read from; must be bound to GL_ARRAY_BUFFER when meshes are made.
    void SetInstanceBuffer(GLuint buffer) { instanceBuffer_ = buffer; }

    MeshEntry& UseMesh(const std::shared_ptr<const Mesh>& mesh);
    GLuint UseTexture(const std::shared_ptr<const Texture>& texture);
    TargetEntry& UseTarget(const std::shared_ptr<const RenderTexture>& target);
    // Points the bound mesh's instance attributes at `offset` bytes into the instance buffer.
    void BindInstances(size_t offset) const;

    // Frees the GL objects of resources that no longer exist.
    void Collect();
    void ReleaseAll();
    size_t MeshCount() const { return meshes_.size(); }

private:
    static void FreeMesh(MeshEntry& e);
    void Sweep(bool all);
    GLuint instanceBuffer_ = 0;
    std::unordered_map<uint64_t, MeshEntry> meshes_;
    std::unordered_map<uint64_t, TextureEntry> textures_;
    std::unordered_map<uint64_t, TargetEntry> targets_;
};

} // namespace bb::detail
