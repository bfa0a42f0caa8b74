// Escaping of quoted input for error lines.
#include "text/escaped.h"

#include <cstdio>

#include "text/utf.h"

namespace text {

std::string Escaped(std::string_view text) {
    std::string shown;
    for (std::size_t pos = 0; pos < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        char32_t value = 0;
        // An ASCII byte counts as one byte. A byte of 0x80 or more goes to DecodeUtf8, whose 0
        // marks a malformed sequence.
        const std::size_t length = byte < 0x80 ? 1 : DecodeUtf8(text, pos, value);
        // A byte of 0x80 or more always passes the first two tests, so only a valid sequence is
        // copied whole.
        if (byte >= 0x20 && byte != 0x7f && length > 0) {
            shown.append(text.substr(pos, length));
            pos += length;
            continue;
        }
        if (byte == '\r' || byte == '\n' || byte == '\t') {
            shown += byte == '\r' ? "\\r" : byte == '\n' ? "\\n" : "\\t";
        } else {
            char escape[8];
            // A lone 0xff gives "\xff". Each escape advances one byte, so the bytes after a bad
            // lead are each examined afresh.
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
            shown += escape;
        }
        ++pos;
    }
    return shown;
}

}  // namespace text
