#pragma once
#include <cstdint>

#include <glm/vec2.hpp>

namespace bb {

// An offscreen colour (RGBA, 8 bits a channel) and depth target a camera can render into. Only a
// size in memory: the renderer makes the GL objects when it first uses it and remakes them after a
// resize.
class RenderTexture {
public:
    RenderTexture(int width, int height);
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Width() const { return size_.x; }
    int Height() const { return size_.y; }
    glm::ivec2 Size() const { return size_; }
    // Sizes below 1 become 1.
    void Resize(int width, int height);

    uint64_t Id() const { return id_; }
    uint64_t Version() const { return version_; }

private:
    glm::ivec2 size_;
    uint64_t id_;
    uint64_t version_ = 1;
};

} // namespace bb
