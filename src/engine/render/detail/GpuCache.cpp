/*
 * Finds the GL objects of a mesh, texture or render target by the resource's id and refills them
 * only when its version differs from the one stored in the entry. Each lookup also renews a weak
 * owner, which does not keep the resource alive, and Sweep() later deletes entries whose owner has
 * expired. For an instanced draw, SetInstanceBuffer() comes first, then UseMesh(), then binding
 * the returned VAO, then BindInstances().
 */
#include "detail/GpuCache.h"

#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

#include <cstddef>

namespace bb::detail {

// Resetting the entry zeroes its names and version, so a second call would delete nothing.
void GpuCache::FreeMesh(MeshEntry& e) {
    if (e.vao) glDeleteVertexArrays(1, &e.vao);
    if (e.vbo) glDeleteBuffers(1, &e.vbo);
    if (e.ebo) glDeleteBuffers(1, &e.ebo);
    e = {};
}

// The reference survives later insertions, since unordered_map does not move its elements, but not
// the sweep that erases the entry. When the version matches, nothing is bound, so callers must
// bind the VAO themselves.
GpuCache::MeshEntry& GpuCache::UseMesh(const std::shared_ptr<const Mesh>& meshPtr) {
    const Mesh& mesh = *meshPtr;
    MeshEntry& e = meshes_[mesh.Id()];
    e.owner = meshPtr;
    if (e.version == mesh.Version()) return e;
    // The VAO records the attribute layout and index buffer, so this setup runs once per mesh;
    // later versions only refill the buffers.
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ebo);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        // Divisor 1 advances locations 4 to 6 once per instance instead of once per vertex.
        // BindInstances() sets their pointers.
        for (GLuint a = 4; a <= 6; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ebo);
    } else {
        // The index upload below goes to the element buffer of the bound VAO; without this bind it
        // could overwrite another mesh's indices.
        glBindVertexArray(e.vao);
    }
    // GL_ARRAY_BUFFER is not part of the VAO's state, so it has to be bound again on both paths.
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(Vertex)),
                 mesh.Vertices().data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(uint32_t)),
                 mesh.Indices().data(), GL_STATIC_DRAW);
    e.version = mesh.Version();
    return e;
}

// Writes into the VAO bound at the time. With a stride of 48 bytes, the third instance starts at
// offset 96 and its rows are read from bytes 96, 112 and 128.
void GpuCache::BindInstances(size_t offset) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizei stride = sizeof(InstanceData);
    for (GLuint r = 0; r < 3; ++r)
        glVertexAttribPointer(4 + r, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset + offsetof(InstanceData, rows) + r * 4 * sizeof(float)));
}

// A new entry has version 0 and textures start at 1, so the first use always uploads. An upload
// leaves the texture bound on the active unit, while a version match binds nothing; callers should
// bind the returned name.
GLuint GpuCache::UseTexture(const std::shared_ptr<const Texture>& texturePtr) {
    const Texture& texture = *texturePtr;
    TextureEntry& e = textures_[texture.Id()];
    e.owner = texturePtr;
    if (e.version == texture.Version()) return e.texture;
    if (!e.texture) glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    const PixelImage& img = texture.Pixels();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (img.Empty()) {
        // A texture with no pixels samples as white, like an untextured surface.
        const uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.Width(), img.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.Bytes().data());
    }
    const GLint filter = texture.GetFilter() == Texture::Filter::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = texture.GetWrap() == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // No mipmaps are uploaded, so the minifying filter must be one that does not need them; GL's
    // default does, and the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    e.version = texture.Version();
    return e.texture;
}

// A version change reallocates the storage under the same GL names, so the old picture is lost but
// the names stay usable.
GpuCache::TargetEntry& GpuCache::UseTarget(const std::shared_ptr<const RenderTexture>& targetPtr) {
    const RenderTexture& target = *targetPtr;
    TargetEntry& e = targets_[target.Id()];
    e.owner = targetPtr;
    if (e.version == target.Version()) return e;
    if (!e.framebuffer) {
        glGenFramebuffers(1, &e.framebuffer);
        glGenTextures(1, &e.color);
        glGenRenderbuffers(1, &e.depth);
    }
    e.size = target.Size();
    glBindTexture(GL_TEXTURE_2D, e.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.size.x, e.size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, e.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, e.size.x, e.size.y);
    // The caller's framebuffer is put back afterwards, so a first use in the middle of a pass does
    // not redirect its drawing.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, e.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, e.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, e.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    e.version = target.Version();
    return e;
}

// Frees entries with an expired owner, or every entry when `all` is set. Erasing returns the next
// iterator, so the loops advance by hand only when they keep an entry.
void GpuCache::Sweep(bool all) {
    for (auto it = meshes_.begin(); it != meshes_.end();)
        if (all || it->second.owner.expired()) {
            FreeMesh(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    for (auto it = textures_.begin(); it != textures_.end();)
        if (all || it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    for (auto it = targets_.begin(); it != targets_.end();)
        if (all || it->second.owner.expired()) {
            glDeleteFramebuffers(1, &it->second.framebuffer);
            glDeleteTextures(1, &it->second.color);
            glDeleteRenderbuffers(1, &it->second.depth);
            it = targets_.erase(it);
        } else {
            ++it;
        }
}

void GpuCache::Collect() {
    Sweep(false);
}
void GpuCache::ReleaseAll() {
    Sweep(true);
}

} // namespace bb::detail
