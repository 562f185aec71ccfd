/*
 * Measures how different two colours look by converting both from sRGB to L*a*b* and taking the
 * straight distance between them; alpha is ignored.
 */
#include "game/units/CampColours.h"

#include <cmath>

#include <glm/glm.hpp>

namespace {

// Undoes the sRGB curve: a channel of 0.5 becomes about 0.214.
float LinearChannel(float u) {
    return u <= 0.04045f ? u / 12.92f : std::pow((u + 0.055f) / 1.055f, 2.4f);
}

float LabCurve(float t) {
    return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f;
}

// sRGB (D65 white) to L*a*b*.
glm::vec3 Lab(const glm::vec4& c) {
    const float r = LinearChannel(c.r), g = LinearChannel(c.g), b = LinearChannel(c.b);
    // Dividing by the white point brings white to about L 100, a 0, b 0.
    const float x = LabCurve((0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f);
    const float y = LabCurve(0.2126f * r + 0.7152f * g + 0.0722f * b);
    const float z = LabCurve((0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f);
    return {116.0f * y - 16.0f, 500.0f * (x - y), 200.0f * (y - z)};
}

} // namespace

float CampColours::Difference(const glm::vec4& a, const glm::vec4& b) {
    return glm::distance(Lab(a), Lab(b));
}
