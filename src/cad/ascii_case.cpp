// ASCII-only case folding for layer, block and selection set names.
#include "cad/ascii_case.h"

namespace cad {

namespace {

// Only the bytes 'a' to 'z' change; every other byte, including each byte of 0x80 and above,
// passes through unchanged.
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = UpperAscii(c);
    }
    return upper;
}

// Sizes are compared first, so strings of different lengths never match; "Layer1" and "LAYER1" do.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperAscii(a[i]) != UpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The length check makes a text shorter than its prefix false, as with "LT" against "lt_", while
// "LT_A" does start with "lt_".
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace cad
