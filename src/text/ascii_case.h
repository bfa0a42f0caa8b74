// Case folding of the ASCII letters only: Japanese and other non-ASCII names compare exactly.
#pragma once

#include <string>
#include <string_view>

namespace text {

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char32_t AsciiUpper(char32_t c) {
    return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c;
}

// Upper-cases a to z and nothing else.
std::string AsciiUpper(std::string_view text);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Whether text begins with prefix, ignoring the case of ASCII letters only.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace text
