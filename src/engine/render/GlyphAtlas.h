#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace bb {

class Font;

// Rasterised glyphs of one font packed into a single 8-bit coverage image, filled on demand: a
// glyph is drawn into it the first time a string needs it at that pixel size. The image grows up
// to kMaxSize; when even that is full it starts over empty (Generation() changes), so glyphs looked
// up before that must be looked up again.
class GlyphAtlas {
public:
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 128;
    static constexpr int kMaxSize = 4096;

    struct Glyph {
        glm::ivec4 rect{0};     // x, y, width, height in the atlas, in pixels
        glm::vec2 offset{0.0f}; // top-left corner from the pen on the baseline, y down, in pixels
        float advance = 0;      // at the rasterised size
        int pixelSize = 0;
    };

    explicit GlyphAtlas(std::shared_ptr<Font> font, int initialSize = 1024);

    const Font& GetFont() const { return *font_; }
    const std::shared_ptr<Font>& FontPtr() const { return font_; }

    // The glyph rasterised at the nearest allowed pixel size (kMinPixelSize..kMaxPixelSize).
    const Glyph& Get(char32_t codePoint, int pixelSize);
    bool Contains(char32_t codePoint, int pixelSize) const;
    static int ClampPixelSize(float pixelSize);
    size_t GlyphCount() const { return glyphs_.size(); }

    int Size() const { return size_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    // Coverage at one atlas pixel (0 outside).
    uint8_t At(int x, int y) const;
    // Grows whenever pixels change; the renderer re-uploads then.
    uint64_t Version() const { return version_; }
    // Grows when the atlas was emptied to make room.
    uint64_t Generation() const { return generation_; }
    void Clear();

private:
    bool Place(int w, int h, glm::ivec2& at);
    void Grow();
    static uint64_t Key(char32_t cp, int px) { return (static_cast<uint64_t>(cp) << 8) | static_cast<uint64_t>(px); }

    std::shared_ptr<Font> font_;
    int size_;
    std::vector<uint8_t> pixels_;
    struct Shelf {
        int y, height, x;
    };
    std::vector<Shelf> shelves_;
    int nextShelfY_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    uint64_t version_ = 1;
    uint64_t generation_ = 1;
};

} // namespace bb
