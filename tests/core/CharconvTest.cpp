/*
 * Compares the C library forms of number formatting and parsing with std::to_chars and
 * std::from_chars over fixed tables of values. The standard functions supply the expected result
 * at run time, so a new case needs only a new table entry.
 */
#include "engine/compat/Charconv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

// The web build formats and reads numbers through the C library (its libc++ has no floating-point
// to_chars/from_chars): natively both forms run side by side and must agree.
namespace {

// to_chars writes no terminator, so the string is built from the returned end pointer.
template <class T> std::string StdShortest(T value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

TEST(Charconv, PrintfShortestMatchesTheStandardLibrary) {
    const double doubles[] = {1,       -1,     0.5,   1500,   100000, 1e21,  1e-7,    0.1,   0.3,  1.0 / 3,
                              123.456, 2.5e-5, 1e300, 5e-324, -7.25,  65536, 1234567, 0.001, 1e16, 12345678901234567.0};
    for (double v : doubles)
        EXPECT_EQ(bb::compat::ShortestTextFromPrintf(v, false), StdShortest(v)) << v;
    const float floats[] = {1.0f,    0.1f,   0.3f,        1.5f,     2.75f, 1e10f,
                            3.4e38f, 1e-30f, 16777216.0f, 1.0f / 3, 0.15f, 99.99f};
    // Floats need their own pass: 0.1f is 0.1 in its shortest form, but widened to double it needs
    // many more digits.
    for (float v : floats)
        EXPECT_EQ(bb::compat::ShortestTextFromPrintf(v, true), StdShortest(v)) << v;
}

TEST(Charconv, StrtodFixedMatchesTheStandardLibrary) {
    const char* texts[] = {"0", "12", "0.5",   "-3.25", ".5", "5.", "1e5", "+1",       "",
                           "-", ".",  "1.2.3", "0x10",  " 1", "1 ", "abc", "00012.500"};
    for (const char* text : texts) {
        double expected = -99, got = -99;
        const std::string_view t(text);
        const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), expected, std::chars_format::fixed);
        // from_chars may stop early and still succeed: for "1.2.3" it reads 1.2 and leaves ".3".
        // Only text consumed to its end counts as a number.
        const bool stdOk = !t.empty() && ec == std::errc() && ptr == t.data() + t.size();
        EXPECT_EQ(bb::compat::ParseFixedFromStrtod(t, got), stdOk) << "'" << text << "'";
        if (stdOk) {
            EXPECT_EQ(got, expected) << text;
        }
    }
}

} // namespace
