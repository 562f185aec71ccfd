#pragma once
// Floating-point text conversions. The web tool chain's libc++ (clang 14) has std::to_chars and
// std::from_chars for integers only; there the same results come from the C library.
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace bb::compat {

// The shortest text that reads back as the same value, in std::to_chars's plain form: fixed or
// scientific, whichever is shorter (fixed on a tie).
std::string ShortestText(double value);
std::string ShortestText(float value);

// Reads a plain decimal ("12", "0.5", "-3.25"; no exponent, no hex) filling the whole text.
// Returns false when the text is not one.
bool ParseFixed(std::string_view text, double& value);

// The C library's forms, which the above use where the standard library lacks them; public so the
// tests hold them to the standard library's answers natively.
std::string ShortestTextFromPrintf(double value, bool single);
bool ParseFixedFromStrtod(std::string_view text, double& value);

} // namespace bb::compat
