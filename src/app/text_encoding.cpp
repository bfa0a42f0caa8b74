// CP932 text as settings read it (ASCII alone without a converter), a settings file's bytes as
// UTF-8, and its UTF-16 form.
#include "app/text_encoding.h"

#include <utility>

#include "text/cp932.h"
#include "text/utf.h"

namespace app {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

bool IsLineEnd(char32_t c) {
    return c == '\r' || c == '\n';
}

// Lines of bytes without a NUL, line ends kept.
std::string WithoutNulLines(std::string_view bytes) {
    std::string kept;
    kept.reserve(bytes.size());
    while (!bytes.empty()) {
        std::size_t end = 0;
        while (end < bytes.size() && !IsLineEnd(static_cast<unsigned char>(bytes[end]))) {
            ++end;
        }
        const bool readable = bytes.substr(0, end).find('\0') == std::string_view::npos;
        while (end < bytes.size() && IsLineEnd(static_cast<unsigned char>(bytes[end]))) {
            ++end;
        }
        if (readable) {
            kept += bytes.substr(0, end);
        }
        bytes.remove_prefix(end);
    }
    return kept;
}

// UTF-16 after its byte order mark as UTF-8, line by line.
std::string Utf16LinesToUtf8(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    const bool oddByte = bytes.size() % 2 != 0;
    std::string kept;
    kept.reserve(bytes.size());
    std::u16string_view rest(units);
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsLineEnd(rest[end])) {
            ++end;
        }
        const std::u16string_view line = rest.substr(0, end);
        bool readable = !(oddByte && end == rest.size());
        for (std::size_t i = 0; readable && i < line.size(); ++i) {
            const char16_t unit = line[i];
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < line.size() && line[i + 1] >= 0xDC00 &&
                line[i + 1] < 0xE000) {
                ++i;
            } else {
                readable = unit != 0 && (unit < 0xD800 || unit >= 0xE000);
            }
        }
        while (end < rest.size() && IsLineEnd(rest[end])) {
            ++end;
        }
        if (readable) {
            kept += text::Utf16ToUtf8(rest.substr(0, end));
        }
        rest.remove_prefix(end);
    }
    return kept;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) {
    if (auto text = text::Cp932ToUtf8(bytes)) {
        return std::move(*text);
    }
    // Without the converter only ASCII can be trusted.
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) {
            out += c;
        } else {
            out += kReplacement;
        }
    }
    return out;
}

std::string SettingsValueToUtf8(std::string_view bytes) {
    if (text::IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return Cp932ToUtf8(bytes);
}

std::string SettingsTextToUtf8(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    return SettingsValueToUtf8(bytes);
}

SettingsLines ReadableSettingsLines(std::string_view bytes) {
    SettingsLines lines;
    if (bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom)) {
        const bool bigEndian = bytes.starts_with(kUtf16BeBom);
        lines = {Utf16LinesToUtf8(bytes.substr(2), bigEndian),
                 bigEndian ? SettingsEncoding::Utf16Be : SettingsEncoding::Utf16Le};
    } else {
        lines.bytes = WithoutNulLines(bytes);
    }
    // A UTF-8 mark is not written back; before the first line it would hide what that line is.
    // SimpleIni takes one more mark off by itself, so every repeated one goes too.
    while (std::string_view(lines.bytes).starts_with(kUtf8Bom)) {
        lines.bytes.erase(0, kUtf8Bom.size());
    }
    return lines;
}

std::string SettingsBytes(std::string_view lines, SettingsEncoding encoding) {
    if (encoding == SettingsEncoding::Bytes) {
        // A first line starting with the bytes of a byte order mark (a foreign key's name) would
        // make the file read as another encoding next time: a blank line goes before it.
        for (const std::string_view mark : {kUtf8Bom, kUtf16LeBom, kUtf16BeBom}) {
            if (lines.starts_with(mark)) {
                return "\n" + std::string(lines);
            }
        }
        return std::string(lines);
    }
    const bool bigEndian = encoding == SettingsEncoding::Utf16Be;
    std::string bytes(bigEndian ? kUtf16BeBom : kUtf16LeBom);
    for (const char16_t unit : text::Utf8ToUtf16(lines)) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace app
