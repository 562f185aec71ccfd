#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bb {

// An RGBA image with 8 bits per channel in memory. Row 0 is the top row, as PNG files store them
// and as read-backs return them.
class PixelImage {
public:
    PixelImage() = default;
    PixelImage(int width, int height, glm::u8vec4 fill = glm::u8vec4(0));

    int Width() const { return width_; }
    int Height() const { return height_; }
    glm::ivec2 Size() const { return {width_, height_}; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // No bounds checks beyond an assert: callers iterate over Size().
    glm::u8vec4 At(int x, int y) const;
    void Set(int x, int y, glm::u8vec4 rgba);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::vector<uint8_t>& Bytes() { return bytes_; }

    // Turns rows upside down (GL read-backs arrive bottom row first).
    void FlipRows();

    // Returns false (and leaves no partial file under `path`) when the file cannot be written.
    bool WritePng(const std::filesystem::path& path) const;
    // Throws ResourceError naming the file when it is missing or not a readable image.
    static PixelImage LoadFile(const std::filesystem::path& path);
    // Decodes a PNG or JPEG held in memory; an empty image when the bytes are not one.
    static PixelImage Decode(const uint8_t* data, size_t size);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> bytes_;
};

} // namespace bb
