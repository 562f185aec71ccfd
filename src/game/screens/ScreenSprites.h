#pragma once
#include <string>

namespace bb {
class Image;
class RawImage;
} // namespace bb

// Art by resource path for the screens. A missing file leaves the widget without a sprite (drawn in
// its flat colour), as a resource load that finds nothing does: failures are not shown to the player.
struct ScreenSprites {
    // Returns whether the sprite was found.
    static bool Set(bb::Image& image, const std::string& path);
    static bool SetTexture(bb::RawImage& image, const std::string& path);
};
