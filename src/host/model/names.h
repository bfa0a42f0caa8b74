// Name rules of the drawing's tables: ASCII case folding, UTF-8 decoding and allowed characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Upper-cases the ASCII letters only; other characters (Japanese included) stay as they are.
std::string UpperAscii(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// The next code point of UTF-8 text at pos, advancing pos. A malformed byte reads as U+FFFD and
// advances by one, so any byte string can be measured and matched.
char32_t NextCodePoint(std::string_view text, std::size_t& pos);

// Throws cad::AutomationError when name is not a valid layer, block or application name: empty,
// longer than 255 bytes, or holding one of < > / \ " : ; ? * | = ` or a control character.
void CheckSymbolName(std::string_view name, std::string_view what);

}  // namespace host
