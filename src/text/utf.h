// Strict UTF-8 (our strings) and UTF-16 (the window system's and DXF escapes' text units).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t kReplacement = U'\uFFFD';

// Decodes the scalar value at text[pos]; its length in bytes, or 0 when the bytes there are not
// UTF-8 (truncated, overlong, a surrogate or past U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& value);

// The next code point of text at pos, advancing pos. A malformed byte reads as U+FFFD and
// advances by one, so any byte string can be measured and matched.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

bool IsValidUtf8(std::string_view bytes);

void AppendUtf8(std::string& out, char32_t value);

// Malformed UTF-8 becomes U+FFFD, one per bad byte, so that a bad name never vanishes silently.
std::u16string Utf8ToUtf16(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace text
