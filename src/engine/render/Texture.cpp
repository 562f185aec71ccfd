/*
 * Gives each texture its id and raises the version number that GpuCache compares to decide on a
 * new upload; setting the filter or wrap to its current value leaves the version alone.
 */
#include "engine/render/Texture.h"

#include "engine/core/Resources.h"
#include "engine/render/RenderIds.h"

namespace bb {

Texture::Texture() : id_(NextRenderId()) {}
Texture::Texture(PixelImage image) : image_(std::move(image)), id_(NextRenderId()) {}

// Counts as a change even if the new pixels equal the old.
void Texture::SetPixels(PixelImage image) {
    image_ = std::move(image);
    ++version_;
}

void Texture::SetFilter(Filter f) {
    if (f == filter_) return;
    filter_ = f;
    ++version_;
}

void Texture::SetWrap(Wrap w) {
    if (w == wrap_) return;
    wrap_ = w;
    ++version_;
}

void Texture::RegisterLoader(Resources& resources) {
    resources.RegisterLoader<Texture>({".png", ".jpg", ".jpeg"}, [](const std::filesystem::path& file) {
        return std::make_shared<Texture>(PixelImage::LoadFile(file));
    });
}

} // namespace bb
