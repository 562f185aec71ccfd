/*
 * Passes text measurements on to the shared font, except that newline and carriage return are
 * given no width.
 */
#include "engine/render/FontMeasurer.h"

#include "engine/render/Font.h"

namespace bb {

float FontMeasurer::Advance(char32_t codePoint, float fontSize) const {
    // Line breaks are not drawn.
    if (codePoint == U'\n' || codePoint == U'\r') return 0;
    return font_->Advance(codePoint, fontSize);
}

float FontMeasurer::LineHeight(float fontSize) const {
    return font_->LineHeight(fontSize);
}

} // namespace bb
