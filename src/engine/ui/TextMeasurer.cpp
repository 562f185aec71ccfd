/*
 * Adds up the advance of each decoded code point; Utf8::Next moves the index on.
 */
#include "engine/ui/TextMeasurer.h"

#include "engine/ui/Utf8.h"

namespace bb {

float TextMeasurer::Width(std::string_view utf8, float fontSize) const {
    float width = 0;
    for (size_t i = 0; i < utf8.size();)
        width += Advance(Utf8::Next(utf8, i), fontSize);
    return width;
}

} // namespace bb
