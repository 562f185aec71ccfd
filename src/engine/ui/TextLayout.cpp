/*
 * Splits UTF-8 text into lines in a greedy pass that remembers the latest place where the current
 * line may end. When a character would overflow, the line is cut at that place and reading goes
 * back to just after it; with no such place, the cut falls before the character itself. The
 * results are byte ranges, so they only make sense with the same string.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Utf8.h"

namespace bb {

bool TextLayout::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool TextLayout::IsJoining(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF);
}

std::vector<TextLine> TextLayout::BreakLines(std::string_view text, float fontSize, float maxWidth,
                                             const TextMeasurer& measurer) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    const bool wrap = maxWidth > 0;
    const float spaceAdvance = measurer.Advance(U' ', fontSize);
    std::vector<TextLine> lines;
    const auto push = [&](size_t begin, size_t end, float width) {
        // Trailing spaces give back their advance, and rounding in that subtraction must not leave
        // a negative width.
        while (end > begin && text[end - 1] == ' ') {
            --end;
            width -= spaceAdvance;
        }
        lines.push_back({begin, end, width > 0 ? width : 0});
    };

    size_t lineStart = 0;
    float width = 0;
    size_t breakAt = kNone; // where the line may end
    size_t resumeAt = 0;    // where the line after such a break starts
    float widthAtBreak = 0;
    bool previousWide = false;
    size_t i = 0;
    while (i < text.size()) {
        const size_t at = i;
        const char32_t cp = Utf8::Next(text, i);
        if (cp == '\n') {
            push(lineStart, at, width);
            lineStart = i;
            width = 0;
            breakAt = kNone;
            previousWide = false;
            continue;
        }
        const float advance = measurer.Advance(cp, fontSize);
        const bool joining = IsJoining(cp);
        if (cp == ' ') {
            // The line may end before this space and the next start after it. A space itself never
            // triggers a wrap, so it may hang past the edge.
            breakAt = at;
            widthAtBreak = width;
            resumeAt = i;
            width += advance;
            previousWide = false;
            continue;
        }
        const bool wide = IsWide(cp);
        if (wide && at > lineStart) {
            breakAt = at;
            widthAtBreak = width;
            resumeAt = at;
        }
        // Requiring a character before this one puts at least one on each line, so a glyph wider
        // than the line cannot stall the loop.
        if (wrap && !joining && at > lineStart && width + advance > maxWidth) {
            if (breakAt != kNone && resumeAt > lineStart) {
                push(lineStart, breakAt, widthAtBreak);
                // With advances of 1 and a width of 4, "ab cd" overflows at d: the first line ends
                // at byte 2 and reading resumes at c, byte 3.
                i = resumeAt;
                while (i < text.size() && text[i] == ' ')
                    ++i;
                lineStart = i;
                width = 0;
                breakAt = kNone;
                previousWide = false;
                continue;
            }
            push(lineStart, at, width);
            lineStart = at;
            width = 0;
            breakAt = kNone;
        }
        width += advance;
        if (joining && breakAt == at) {
            // Keep the mark with the character before it.
            breakAt = i;
            resumeAt = i;
            widthAtBreak = width;
        } else if (wide || (joining && previousWide)) {
            breakAt = i;
            resumeAt = i;
            widthAtBreak = width;
        }
        // A mark inherits this from its base, so a line may still break after a wide character
        // followed by several marks.
        previousWide = wide || (joining && previousWide);
    }
    // Empty text still yields one line, and text ending in '\n' yields an empty last line.
    push(lineStart, text.size(), width);
    return lines;
}

} // namespace bb
