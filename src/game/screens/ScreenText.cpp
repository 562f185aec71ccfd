#include "game/screens/ScreenText.h"

#include "engine/compat/Charconv.h"

#include <cmath>

namespace {
template <class T> std::string Shortest(T value) {
    if (value == 0) return "0"; // also -0, which players should never see
    return bb::compat::ShortestText(value);
}
} // namespace

std::string ScreenText::Number(double value) {
    return Shortest(value);
}

std::string ScreenText::Number(float value) {
    return Shortest(value);
}

std::string ScreenText::Rounded(double value) {
    // nearbyint rounds halves to even in the default rounding mode.
    return Shortest(std::nearbyint(value));
}
