// ASCII-only case folding for layer, block, variable and selection set names.
#include "text/ascii_case.h"

namespace text {

// Works byte by byte, so every byte of a multibyte UTF-8 character (all at least 0x80) passes
// unchanged and the length stays the same.
std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = AsciiUpper(c);
    }
    return upper;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // A size mismatch is false before any byte is compared.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    // A text shorter than prefix is false, and an empty prefix matches any text.
    return text.size() >= prefix.size() &&
           EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace text
