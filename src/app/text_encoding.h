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
// A value read from a settings file, as UTF-8 in the same way; a U+FEFF it begins with is part of
// it (a mark before the file's first line is taken off with the line).
std::string SettingsValueToUtf8(std::string_view bytes);

// How a settings file's lines are written back: as the bytes they were (UTF-8, CP932 or none),
// or UTF-16 with a byte order mark when they came so.
enum class SettingsEncoding { Bytes, Utf16Le, Utf16Be };

struct SettingsLines {
    std::string bytes;  // UTF-8 when the file was UTF-16
    SettingsEncoding encoding = SettingsEncoding::Bytes;
};

// A file's bytes line by line, UTF-16 (known by its byte order mark) turned UTF-8, without a
// UTF-8 byte order mark: a line that holds a NUL, or in UTF-16 an unpaired surrogate or an odd
// last byte, is left out, and only it.
SettingsLines ReadableSettingsLines(std::string_view bytes);

// Lines as ReadableSettingsLines gave them (and UTF-8 added to them) in their file's encoding.
std::string SettingsBytes(std::string_view lines, SettingsEncoding encoding);

}  // namespace app
