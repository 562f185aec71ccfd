#pragma once
#include "engine/render/PixelImage.h"

#include <cstdint>
#include <memory>

namespace bb {

class Resources;

// An image the renderer can sample. Pixels live in memory, so textures load and change headless;
// the renderer uploads them when first drawn and again after each change (Version() grows).
class Texture {
public:
    enum class Filter { Linear, Nearest };
    enum class Wrap { Clamp, Repeat };

    Texture();
    explicit Texture(PixelImage image);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return image_.Width(); }
    int Height() const { return image_.Height(); }
    const PixelImage& Pixels() const { return image_; }
    void SetPixels(PixelImage image);

    Filter GetFilter() const { return filter_; }
    void SetFilter(Filter f);
    Wrap GetWrap() const { return wrap_; }
    void SetWrap(Wrap w);

    // Unique for the life of the program; never reused, so GPU caches can key on it.
    uint64_t Id() const { return id_; }
    uint64_t Version() const { return version_; }

    // Lets resources.Load<Texture>("Brawlbox/Image/name") find name.png (or .jpg).
    static void RegisterLoader(Resources& resources);

private:
    PixelImage image_;
    Filter filter_ = Filter::Linear;
    Wrap wrap_ = Wrap::Clamp;
    uint64_t id_;
    uint64_t version_ = 1;
};

} // namespace bb
