/*
 * Holds RGBA pixels as tightly packed rows and moves them to and from image files through the stb
 * codecs. Loading reads the whole file into memory and hands it to Decode, whose empty result for
 * unreadable data LoadFile turns into an exception. Writing goes the other way: the PNG is encoded
 * into memory first, and the finished bytes are then written in one step.
 */
#include "engine/render/PixelImage.h"

#include "engine/core/Resources.h"
#include "engine/platform/AtomicFile.h"

#include <cassert>
#include <cstring>
#include <fstream>
#include <system_error>

// The one place the stb codecs are compiled. Static, so they cannot collide with another library's
// private copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace bb {

// Negative sizes become 0. The byte count uses the clamped members, which are declared, and so
// initialised, before bytes_.
PixelImage::PixelImage(int width, int height, glm::u8vec4 fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
      bytes_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    for (size_t i = 0; i < bytes_.size(); i += 4)
        std::memcpy(&bytes_[i], &fill, 4);
}

glm::u8vec4 PixelImage::At(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    const uint8_t* p = &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void PixelImage::Set(int x, int y, glm::u8vec4 rgba) {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    std::memcpy(&bytes_[(static_cast<size_t>(y) * width_ + x) * 4], &rgba, 4);
}

void PixelImage::FlipRows() {
    const size_t stride = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 change places, and
    // row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &bytes_[y * stride];
        uint8_t* b = &bytes_[(height_ - 1 - y) * stride];
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

namespace {
// The encoder's output callback: `context` is the vector passed to stb, and each call appends, so
// output may come in pieces.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

bool PixelImage::WritePng(const std::filesystem::path& path) const {
    if (Empty()) return false;
    std::vector<uint8_t> encoded;
    if (!stbi_write_png_to_func(AppendBytes, &encoded, width_, height_, 4, bytes_.data(), width_ * 4)) return false;
    // Replaced whole, so a failed write or a crash never leaves half a PNG behind.
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(encoded.data()), encoded.size()));
}

PixelImage PixelImage::Decode(const uint8_t* data, size_t size) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so a grey or RGB image fits the layout
    // too; `channels` receives the file's own count.
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) return {};
    PixelImage image;
    image.width_ = w;
    image.height_ = h;
    // Copied out because the buffer belongs to stb and is freed on the next line.
    image.bytes_.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return image;
}

PixelImage PixelImage::LoadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ResourceError(path.string(), "cannot open image");
    // The extra brackets stop this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PixelImage image = Decode(bytes.data(), bytes.size());
    if (image.Empty()) throw ResourceError(path.string(), "not a readable PNG or JPEG image");
    return image;
}

} // namespace bb
