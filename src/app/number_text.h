// Numbers in the palette's fields and the settings file: locale-independent, full stop decimal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app {

// A field's text as a number: surrounding blanks allowed, an optional sign, a full stop decimal
// and an exponent; no thousands separators. Throws cad::BadNumber naming the text otherwise, with
// the palette's message (geom::ParseGeomNumber is the rule of the side and width texts).
double ParseFieldNumber(std::string_view text);

// A decimal integer that fits 32 bits, surrounding blanks allowed; nothing otherwise.
std::optional<int> ParseInteger(std::string_view text);

// 10 raised to a whole exponent 0..3, written plainly: "1", "10", "100", "1000".
std::string PowerOfTenText(int exponent);

// The error box's rule: a full stop is added to a message that does not end in one.
std::string WithFullStop(std::string message);

}  // namespace app
