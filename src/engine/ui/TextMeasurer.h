#pragma once
#include <string_view>

namespace bb {

// Glyph metrics for laying out text. Metrics scale linearly with the font size, so layout can run
// in canvas units. Headless builds use FixedAdvanceMeasurer; the renderer installs one that reads
// the real font, so wrapping matches what is drawn.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Horizontal advance of one code point at this font size.
    virtual float Advance(char32_t codePoint, float fontSize) const = 0;
    // Distance from one line's top to the next line's top.
    virtual float LineHeight(float fontSize) const = 0;

    float Width(std::string_view utf8, float fontSize) const;
};

} // namespace bb
