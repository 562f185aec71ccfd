#pragma once
#include "engine/ui/TextMeasurer.h"

#include <memory>

namespace bb {

class Font;

// Text metrics from the real font, so the widgets' line breaks match what the renderer draws.
class FontMeasurer : public TextMeasurer {
public:
    explicit FontMeasurer(std::shared_ptr<const Font> font) : font_(std::move(font)) {}
    float Advance(char32_t codePoint, float fontSize) const override;
    float LineHeight(float fontSize) const override;

private:
    std::shared_ptr<const Font> font_;
};

} // namespace bb
