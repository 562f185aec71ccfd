/*
 * Pins down line breaking and UTF-8 handling without an engine or a font. A measurer with fixed
 * character widths makes each break a matter of simple sums, and the tables pair an input with its
 * exact result. The UTF-8 cases cover counting, cutting and the repair of malformed bytes.
 */
#include "engine/ui/TextLayout.h"
#include "engine/ui/FixedAdvanceMeasurer.h"
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bb;

namespace {

// BreakLines gives byte ranges into the text, end exclusive, and these are cut out here so that
// the cases can compare strings. A maxWidth of 0 turns wrapping off.
std::vector<std::string> Lines(const std::string& text, float maxWidth) {
    FixedAdvanceMeasurer m; // size 10: narrow 5, wide 10
    std::vector<std::string> out;
    for (const auto& l : TextLayout::BreakLines(text, 10.0f, maxWidth, m))
        out.push_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

} // namespace

// "hello big" would be 9 * 5 = 45 wide, over 40, so it breaks. "OK好" is 5 + 5 + 10 = 20 and just
// fits. In "好OK" at 15 the O alone would fit, but the word moves down whole. Empty text still
// gives one empty line.
TEST(TextLayout, BreaksLinesWhereTheyMayBreak) {
    using V = std::vector<std::string>;
    const struct {
        const char* name;
        std::string text;
        float width;
        V lines;
    } cases[] = {
        {"at spaces", "hello big world", 40, V{"hello", "big", "world"}},
        {"fits", "hello", 25, V{"hello"}},
        {"spaces dropped at the break", "ab   cd", 12, V{"ab", "cd"}},
        {"long word cut", "abcdefgh", 20, V{"abcd", "efgh"}},
        {"between CJK characters", "你好世界再见", 20, V{"你好", "世界", "再见"}},
        {"Latin then CJK", "OK好的", 20, V{"OK好", "的"}},
        {"CJK then Latin", "好OK", 15, V{"好", "OK"}},
        {"skin tone stays with its emoji", "👍🏽👍🏽👍🏽", 20, V{"👍🏽👍🏽", "👍🏽"}},
        {"forced breaks", "a\nb\n\nc", 0, V{"a", "b", "", "c"}},
        {"no wrapping", "hello big world", 0, V{"hello big world"}},
        {"empty", "", 50, V{""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.name;
}

TEST(TextLayout, WidthsLeaveOutTrailingSpaces) {
    FixedAdvanceMeasurer m;
    const auto lines = TextLayout::BreakLines("ab cd  ", 10.0f, 0, m);
    ASSERT_EQ(lines.size(), 1u);
    // Five characters of 5 each; with the two trailing spaces it would be 35.
    EXPECT_FLOAT_EQ(lines[0].width, 25.0f);
}

TEST(Utf8, CountsAndCutsByCodePoint) {
    const std::string s = "aé中😀"; // 1 + 2 + 3 + 4 bytes
    EXPECT_EQ(Utf8::CodePointCount(s), 4u);
    // Byte offset at which each code point starts. Index 4 is the end of the string, and index 5,
    // past it, stays at 10.
    const size_t offsets[] = {0, 1, 3, 6, 10, 10};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Utf8::ByteOffset(s, i), offsets[i]) << i;
    EXPECT_EQ(Utf8::Truncate(s, 3), "aé中");

    // Malformed input: each bad byte counts as one replaced character.
    const struct {
        std::string in, out;
    } bad[] = {
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                 // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                 // a surrogate
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // past U+10FFFF
        {"ok\xE4", "ok\xEF\xBF\xBD"},                                             // cut short
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},                                         // a real U+FFFD stays
    };
    for (const auto& b : bad) {
        EXPECT_EQ(Utf8::Sanitize(b.in), b.out);
        // Counting raw text gives the same number as counting the repaired text, so a length does
        // not change when the text is sanitized.
        EXPECT_EQ(Utf8::CodePointCount(b.in), Utf8::CodePointCount(b.out));
    }
}
