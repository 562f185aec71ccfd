#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

namespace bb {

class Resources;

// One face of a TrueType or OpenType file (a .ttc holds several; the game's font uses face 0).
// Metrics are linear in the pixel size (unhinted), so text measured at one size scales exactly.
class Font {
public:
    // Throws ResourceError naming the file when it is missing or holds no such face.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, int faceIndex = 0);
    // Lets resources.Load<Font>("Brawlbox/Font/wqy-microhei") find the .ttc (face 0).
    static void RegisterLoader(Resources& resources);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool HasGlyph(char32_t codePoint) const;
    float Advance(char32_t codePoint, float pixelSize) const;
    // Above the baseline (positive) and below it (negative), and from one baseline to the next.
    float Ascender(float pixelSize) const;
    float Descender(float pixelSize) const;
    float LineHeight(float pixelSize) const;

    // An 8-bit coverage bitmap of one glyph; `left`/`top` place its top-left corner relative to the
    // pen on the baseline (top grows upward). Missing glyphs give the face's placeholder box.
    struct Bitmap {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        std::vector<uint8_t> pixels;
    };
    Bitmap Rasterize(char32_t codePoint, int pixelSize) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    mutable std::unordered_map<char32_t, float> advanceUnits_;
};

} // namespace bb
