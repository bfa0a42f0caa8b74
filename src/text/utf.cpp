// UTF-8 decoding and encoding, and UTF-16 conversion over them.
#include "text/utf.h"

namespace text {

// Expects pos < text.size(), because text[pos] is read without a check.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& value) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        value = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte's high bits give the length. The minimum is the least value that length may
    // carry, so overlong forms fail: C0 80 decodes to 0, which is below 0x80.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (10xxxxxx) or F8 to FF in the lead position.
        return 0;
    }
    // A sequence cut off by the end of text.
    if (text.size() - pos < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits. For E3 81 82, code goes 3, then 0xC1, then 0x3042.
        code = (code << 6) | (next & 0x3F);
    }
    // An F4 to F7 lead can encode values up to 0x1FFFFF, hence the upper bound.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    value = code;
    return length;
}

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    char32_t value = 0;
    const std::size_t length = DecodeUtf8(text, pos, value);
    // Advancing at least one byte keeps every caller's loop moving.
    pos += length == 0 ? 1 : length;
    return length == 0 ? kReplacement : value;
}

// An empty input is valid.
bool IsValidUtf8(std::string_view bytes) {
    char32_t value = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = DecodeUtf8(bytes, pos, value);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

// Branches on the number of bits the value needs (7, 11, 16, or more). For example, 0x3042 gives
// E3 81 82.
void AppendUtf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string units;
    // A code point never takes more UTF-16 units than UTF-8 bytes, so this reservation suffices.
    units.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t value = NextCodePoint(text, pos);
        // Splits the value into a surrogate pair. U+1F600 leaves 0xF600, which gives 0xD83D then
        // 0xDE00.
        if (value >= 0x10000) {
            value -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (value >> 10));
            units += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            units += static_cast<char16_t>(value);
        }
    }
    return units;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A pair is joined only when a high surrogate is directly followed by a low one.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A lone low surrogate, or a high one not followed by a low one, gives one U+FFFD per
            // unit.
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

}  // namespace text
