/*
 * Picks readable text colours by turning sRGB channels into linear light, weighing them into a
 * luminance and comparing the results.
 */
#include "game/screens/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {
float Linear(float u) {
    return u <= 0.04045f ? u / 12.92f : std::pow((u + 0.055f) / 1.055f, 2.4f);
}
} // namespace

float Contrast::Luminance(const glm::vec4& c) {
    return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b);
}

float Contrast::Ratio(const glm::vec4& a, const glm::vec4& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// White passes up to a background luminance of about 0.183. Beyond that the higher ratio wins,
// even if neither colour reaches kText.
glm::vec4 Contrast::TextOn(const glm::vec4& background, const glm::vec4& dark) {
    const glm::vec4 white(1.0f);
    if (Ratio(white, background) >= kText) return white;
    return Ratio(dark, background) > Ratio(white, background) ? dark : white;
}
