// Character encodings of settings files: UTF-8 as written here, Shift-JIS as Japanese Windows
// writes.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Shift-JIS in its Windows form (code page 932) to UTF-8; a byte sequence that is not CP932
// becomes U+FFFD rather than failing the whole text.
std::string Cp932ToUtf8(std::string_view bytes);

// A settings file's bytes as UTF-8: a UTF-8 byte order mark is dropped, text that is not valid
// UTF-8 is taken as CP932.
std::string SettingsTextToUtf8(std::string_view bytes);

}  // namespace app
