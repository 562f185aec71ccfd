#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bb {

class Resources;

// An image as the UI needs it: its size and, for nine-slicing, the widths of its borders. The
// pixels are the renderer's business; it finds them by `texture`, the resource path the sprite was
// loaded from (without extension). Headless builds only read the PNG header.
//
// Borders come from an optional file next to the image, "<name>.sprite.json":
//   {"border": [left, bottom, right, top]}   (pixels)
struct Sprite {
    std::string texture;
    glm::ivec2 size{0};
    glm::vec4 border{0.0f};                   // left, bottom, right, top, in pixels
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f}; // x, y, width, height in the texture, origin top-left

    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }

    // Lets `resources.Load<Sprite>("Brawlbox/Image/im_hand")` find "im_hand.png". Throws
    // ResourceError for a missing file or one that is not a readable PNG.
    static void RegisterLoader(Resources& resources);
    // Reads the size (and the borders file, if any) of one PNG.
    static std::shared_ptr<Sprite> Read(const std::filesystem::path& file, std::string texture);
};

} // namespace bb
