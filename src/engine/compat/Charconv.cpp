/*
 * Converts floating-point numbers to their shortest text and back, through <charconv> where it
 * supports them and through printf and strtod elsewhere. The C library route tries growing
 * precision until the text reads back as the same value, then picks the shorter notation. Both C
 * library functions are compiled on every platform; the macro decides only what ShortestText and
 * ParseFixed call.
 */
#include "engine/compat/Charconv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// libc++ before 14 declares no floating-point std::to_chars or std::from_chars.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define BB_STD_FLOAT_CHARCONV 0
#else
#define BB_STD_FLOAT_CHARCONV 1
#endif

namespace bb::compat {

namespace {

// A float is compared after strtof, at its own precision; as a double, 0.1f would need many more
// digits than "0.1".
bool ReadsBack(const char* text, double value, bool single) {
    char* end = nullptr;
    if (single) return std::strtof(text, &end) == static_cast<float>(value);
    return std::strtod(text, &end) == value;
}

// "d.ddde±XX" with `digits` significant digits to std::to_chars's scientific form (no '+' padding
// beyond two exponent digits, which printf already gives) or its fixed form.
std::string Shorter(const std::string& scientific) {
    const size_t e = scientific.find('e');
    const std::string mantissa = scientific.substr(0, e);
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const bool negative = mantissa[0] == '-';
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') digits += c;
    std::string fixed = negative ? "-" : "";
    // The exponent plus one is the number of digits before the point. "1.25e+01" has digits 125
    // and becomes "12.5"; "1e+05" is padded to "100000"; "1.5e-03" gets two zeros after the point
    // and becomes "0.0015".
    if (exponent >= 0) {
        if (static_cast<int>(digits.size()) <= exponent + 1) {
            fixed += digits + std::string(exponent + 1 - digits.size(), '0');
        } else {
            fixed += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
        }
    } else {
        fixed += "0." + std::string(-exponent - 1, '0') + digits;
    }
    // "10000" ties with "1e+04" and stays fixed, while "100000" loses to "1e+05".
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

} // namespace

std::string ShortestTextFromPrintf(double value, bool single) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buffer[64];
    // Precision counts digits after the first, so the last try has 17 significant digits, enough
    // for any double to read back exactly.
    for (int precision = 0; precision < 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
        if (ReadsBack(buffer, value, single)) break;
    }
    return Shorter(buffer);
}

// The characters are checked first because strtod alone would also take exponents, hex, "inf" and
// leading spaces. "5." and ".5" pass; "-" and "." fail for want of a digit.
bool ParseFixedFromStrtod(std::string_view text, double& value) {
    size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    // A string_view need not end in a null character, which strtod relies on.
    const std::string copy(text);
    // strtod sets errno only on an error, so an old ERANGE must be cleared first.
    errno = 0;
    const double read = std::strtod(copy.c_str(), nullptr);
    // Out of range is an error, as std::from_chars reports it (it leaves the value alone).
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return false;
    value = read;
    return true;
}

#if BB_STD_FLOAT_CHARCONV
// T selects the to_chars overload, so a float gets the shortest text for a float, not for its
// double value.
template <class T> static std::string StdShortest(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}
std::string ShortestText(double value) {
    return StdShortest(value);
}
std::string ShortestText(float value) {
    return StdShortest(value);
}
bool ParseFixed(std::string_view text, double& value) {
    double read = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, read, std::chars_format::fixed);
    // Parsing must reach the end of the text: "1e5" stops at the "e" and is refused. The caller's
    // value is written only on success.
    if (text.empty() || ec != std::errc() || ptr != end) return false;
    value = read;
    return true;
}
#else
std::string ShortestText(double value) {
    return ShortestTextFromPrintf(value, false);
}
std::string ShortestText(float value) {
    // Widening to double is exact, and the flag makes the read-back test use float precision.
    return ShortestTextFromPrintf(value, true);
}
bool ParseFixed(std::string_view text, double& value) {
    return ParseFixedFromStrtod(text, value);
}
#endif

} // namespace bb::compat
