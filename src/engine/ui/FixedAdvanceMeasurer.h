#pragma once
#include "engine/ui/TextMeasurer.h"

namespace bb {

// Metrics without a font: half the font size for narrow characters, the full size for wide ones
// (CJK, full-width forms, emoji), nothing for marks that join the previous character.
class FixedAdvanceMeasurer : public TextMeasurer {
public:
    float Advance(char32_t codePoint, float fontSize) const override;
    float LineHeight(float fontSize) const override { return fontSize * 1.2f; }
};

} // namespace bb
