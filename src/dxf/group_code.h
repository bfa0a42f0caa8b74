// Group codes: the value type each code carries, and the number syntax of DXF values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dxf {

// How a group code's value is stored in binary DXF; ASCII DXF writes them all as text.
enum class ValueKind : std::uint8_t { String, Double, Int16, Int32, Int64, Bool, Chunk };

// Group codes a DXF file may hold: 0 to 1071 (999 is a comment).
constexpr bool IsValidCode(int code) {
    return code >= 0 && code <= 1071;
}

ValueKind KindOf(int code);
constexpr bool IsNumeric(ValueKind kind) {
    return kind != ValueKind::String && kind != ValueKind::Chunk;
}

// Codes whose values are handles of other objects; new handles must not collide with them.
bool IsPointerCode(int code);

// Values with the blanks some writers pad numbers with removed.
std::string_view Trim(std::string_view text);

std::optional<double> ParseDouble(std::string_view text);
std::optional<std::int64_t> ParseInt(std::string_view text);

// Whether a value is well-formed for its code (numbers for numeric codes, anything for text).
bool IsValidValue(int code, std::string_view value);

// Shortest text that reads back to the same double, with a ".0" so readers see a real.
std::string FormatDouble(double value);
// The same into `buffer`; returns its length.
std::size_t FormatDouble(double value, char (&buffer)[64]);

}  // namespace dxf
