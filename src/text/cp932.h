// Shift-JIS in its Windows form (code page 932), as Japanese Windows writes settings files and
// surveying software writes SIMA files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// CP932 bytes as UTF-8; a byte sequence that is not CP932 becomes U+FFFD rather than failing the
// whole text. nullopt when the system has no converter for CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view bytes);

}  // namespace text
