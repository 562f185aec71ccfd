#pragma once
#include <glm/vec4.hpp>

// Text colours that read on what is behind them: contrast ratios as the web's accessibility
// guidelines define them (relative luminance of sRGB colours), at least 4.5:1 for text.
class Contrast {
public:
    static float Luminance(const glm::vec4& colour);
    // (lighter + 0.05) / (darker + 0.05), 1 to 21.
    static float Ratio(const glm::vec4& a, const glm::vec4& b);
    // White, or `dark` where white would not reach 4.5:1 on `background` (a yellow camp's plate).
    static glm::vec4 TextOn(const glm::vec4& background, const glm::vec4& dark);

    static constexpr float kText = 4.5f;
    // The screens' ink (#1F2A44).
    static constexpr glm::vec4 kDarkText{0.122f, 0.165f, 0.267f, 1.0f};
};
