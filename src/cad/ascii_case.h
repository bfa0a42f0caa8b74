// Name comparisons of the CAD helpers: case folded for the ASCII letters only.
#pragma once

#include <string>
#include <string_view>

namespace cad {

// Upper-cases a to z and nothing else: Japanese and other non-ASCII names compare exactly.
std::string AsciiUpper(std::string_view text);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Whether text begins with prefix, ignoring the case of ASCII letters only.
bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

}  // namespace cad
