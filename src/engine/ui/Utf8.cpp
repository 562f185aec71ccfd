/*
 * Decodes, encodes and cuts UTF-8 text. The functions that walk text step through it with Next, so
 * they agree on where each code point starts and how broken bytes count. Next moves the offset by
 * at least one byte per call, which is what ends their loops. Append is the encoding side, and
 * Sanitize uses it to write replacements.
 */
#include "engine/ui/Utf8.h"

namespace bb {

// The offset must be below the size of the text, because the lead byte is read before any bounds
// check.
char32_t Utf8::Next(std::string_view text, size_t& offset) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset);
    int length = 0;
    char32_t cp = 0;
    // Smallest value that needs this length. The bytes C0 AF decode to 0x2F, below 0x80, so the
    // overlong form is refused.
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++offset;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++offset;
        return kReplacement;
    }
    if (offset + length > text.size()) {
        ++offset;
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char b = byte(offset + i);
        if ((b & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the byte that broke the sequence is decoded in its own
            // right: E4 41 gives U+FFFD, then 'A'.
            ++offset;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++offset;
        return kReplacement;
    }
    offset += length;
    return cp;
}

void Utf8::Append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC, for example, splits into 2, 0x02 and 0x2C and is written as E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t Utf8::CodePointCount(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count)
        Next(text, i);
    return count;
}

size_t Utf8::ByteOffset(std::string_view text, size_t codePointIndex) {
    size_t i = 0;
    for (size_t n = 0; n < codePointIndex && i < text.size(); ++n)
        Next(text, i);
    return i;
}

std::string_view Utf8::Truncate(std::string_view text, size_t codePoints) {
    return text.substr(0, ByteOffset(text, codePoints));
}

std::string Utf8::Sanitize(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t cp = Next(text, i);
        // A genuine U+FFFD in the input takes three bytes, so a length of one marks a malformed
        // byte.
        if (cp == kReplacement && i - start == 1) {
            Append(out, cp);
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

} // namespace bb
