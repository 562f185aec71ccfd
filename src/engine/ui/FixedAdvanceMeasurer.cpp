/*
 * Estimates widths from the font size alone: at size 20 a narrow character takes 10 and a wide one
 * 20.
 */
#include "engine/ui/FixedAdvanceMeasurer.h"

#include "engine/ui/TextLayout.h"

namespace bb {

float FixedAdvanceMeasurer::Advance(char32_t c, float fontSize) const {
    if (TextLayout::IsJoining(c) || c == '\n') return 0;
    return TextLayout::IsWide(c) ? fontSize : fontSize * 0.5f;
}

} // namespace bb
