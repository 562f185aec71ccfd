#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace bb {

// UTF-8 helpers for text that comes from players and IMEs. Every function treats a malformed
// sequence as one U+FFFD code point of one byte, so counts and cuts never split a valid sequence.
class Utf8 {
public:
    static constexpr char32_t kReplacement = 0xFFFD;

    // Decodes the code point at `offset` and moves `offset` past it.
    static char32_t Next(std::string_view text, size_t& offset);
    static void Append(std::string& out, char32_t codePoint);

    static size_t CodePointCount(std::string_view text);
    // Byte offset of the code point with this index (the size of the text when past the end).
    static size_t ByteOffset(std::string_view text, size_t codePointIndex);
    // The first `codePoints` code points.
    static std::string_view Truncate(std::string_view text, size_t codePoints);
    // Well-formed UTF-8: malformed bytes, surrogates and overlong forms become U+FFFD.
    static std::string Sanitize(std::string_view text);
};

} // namespace bb
