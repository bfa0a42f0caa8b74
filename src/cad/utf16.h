// UTF-8 (our strings) to and from UTF-16 (the window system's text units).
#pragma once

#include <string>
#include <string_view>

namespace cad {

// Malformed UTF-8 becomes U+FFFD, one per bad byte, so that a bad name never vanishes silently.
std::u16string Utf8ToUtf16(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace cad
