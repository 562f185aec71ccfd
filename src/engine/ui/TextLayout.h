#pragma once
#include "engine/ui/TextMeasurer.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace bb {

// One line of laid-out text: a byte range of the source (trailing spaces left out) and its width.
struct TextLine {
    size_t begin = 0;
    size_t end = 0;
    float width = 0;
};

// Line breaking for labels: at '\n', and when wrapping, after spaces, around CJK characters, or
// inside a word too long for the line. A mark that joins the previous character (an emoji's skin
// tone, a combining accent) never starts a line.
class TextLayout {
public:
    // maxWidth <= 0 turns wrapping off. Always returns at least one line.
    static std::vector<TextLine> BreakLines(std::string_view text, float fontSize, float maxWidth,
                                            const TextMeasurer& measurer);

    // Characters between which a line may break with no space (CJK, full-width forms, emoji).
    static bool IsWide(char32_t codePoint);
    // Combining marks, joiners, variation selectors and skin-tone modifiers.
    static bool IsJoining(char32_t codePoint);
};

} // namespace bb
