/*
 * Holds a render target's size, at least 1 by 1, and raises its version only when a resize changes
 * that size.
 */
#include "engine/render/RenderTexture.h"

#include "engine/render/RenderIds.h"

#include <algorithm>

namespace bb {

RenderTexture::RenderTexture(int width, int height)
    : size_(std::max(1, width), std::max(1, height)), id_(NextRenderId()) {}

void RenderTexture::Resize(int width, int height) {
    const glm::ivec2 s(std::max(1, width), std::max(1, height));
    if (s == size_) return;
    size_ = s;
    ++version_;
}

} // namespace bb
