// Group code value types (DXF reference, "Group code value types") and number parsing.
#include "dxf/group_code.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dxf {

ValueKind KindOf(int code) {
    if (code < 10) {
        return ValueKind::String;
    }
    if (code < 60) {
        return ValueKind::Double;
    }
    if (code < 90) {
        return ValueKind::Int16;
    }
    if (code < 100) {
        return ValueKind::Int32;
    }
    if (code < 110) {
        return ValueKind::String;
    }
    if (code < 160) {
        return ValueKind::Double;
    }
    if (code < 170) {
        return ValueKind::Int64;
    }
    if (code < 180) {
        return ValueKind::Int16;
    }
    if (code < 210) {
        return ValueKind::String;
    }
    if (code < 240) {
        return ValueKind::Double;
    }
    if (code < 270) {
        return ValueKind::String;
    }
    if (code < 290) {
        return ValueKind::Int16;
    }
    if (code < 300) {
        return ValueKind::Bool;
    }
    if (code < 310) {
        return ValueKind::String;
    }
    if (code < 320) {
        return ValueKind::Chunk;
    }
    if (code < 370) {
        return ValueKind::String;
    }
    if (code < 390) {
        return ValueKind::Int16;
    }
    if (code < 400) {
        return ValueKind::String;
    }
    if (code < 410) {
        return ValueKind::Int16;
    }
    if (code < 420) {
        return ValueKind::String;
    }
    if (code < 430) {
        return ValueKind::Int32;
    }
    if (code < 440) {
        return ValueKind::String;
    }
    if (code < 460) {
        return ValueKind::Int32;
    }
    if (code < 470) {
        return ValueKind::Double;
    }
    if (code < 1004) {
        return ValueKind::String;
    }
    if (code == 1004) {
        return ValueKind::Chunk;
    }
    if (code < 1010) {
        return ValueKind::String;
    }
    if (code < 1060) {
        return ValueKind::Double;
    }
    if (code < 1071) {
        return ValueKind::Int16;
    }
    if (code == 1071) {
        return ValueKind::Int32;
    }
    return ValueKind::String;
}

bool IsPointerCode(int code) {
    return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) ||
           (code >= 480 && code <= 481) || code == 1005;
}

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

namespace {

// from_chars takes no leading '+', which some writers emit.
std::string_view Unsigned(std::string_view text) {
    text = Trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

std::optional<double> ParseDouble(std::string_view text) {
    text = Unsigned(text);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        // from_chars reports out-of-range numbers; a file may still hold them (1e+400).
        if (ec == std::errc::result_out_of_range && end == text.data() + text.size()) {
            return text.front() == '-' ? -HUGE_VAL : HUGE_VAL;
        }
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> ParseInt(std::string_view text) {
    text = Unsigned(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

bool IsValidValue(int code, std::string_view value) {
    switch (KindOf(code)) {
        case ValueKind::Double:
            return ParseDouble(value).has_value();
        case ValueKind::Int16:
        case ValueKind::Int32:
        case ValueKind::Int64:
        case ValueKind::Bool:
            return ParseInt(value).has_value();
        case ValueKind::String:
        case ValueKind::Chunk:
            return true;
    }
    return true;
}

std::size_t FormatDouble(double value, char (&buffer)[64]) {
    // A whole number under 10^5 in size comes out of the shortest form as its digits, the fixed
    // form being no longer than the exponent one. A third of the reals of new records are such
    // (zero elevations, text heights, radii), and digits cost a tenth of the search.
    if (value > -1e5 && value < 1e5) {
        const auto whole = static_cast<int>(value);
        if (whole == value && (whole != 0 || !std::signbit(value))) {
            char* end = std::to_chars(buffer, buffer + sizeof buffer, whole).ptr;
            *end++ = '.';
            *end++ = '0';
            return static_cast<std::size_t>(end - buffer);
        }
    }
    // The shortest form is at most 24 characters: room for the ".0".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 2, value);
    std::size_t size = ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0;
    // A loop, not find_first_of, which calls memchr once per character.
    if (std::isfinite(value) &&
        std::none_of(buffer, buffer + size, [](char c) { return c == '.' || c == 'e'; })) {
        buffer[size++] = '.';
        buffer[size++] = '0';
    }
    return size;
}

std::string FormatDouble(double value) {
    char buffer[64];
    return std::string(buffer, FormatDouble(value, buffer));
}

}  // namespace dxf
