// Variant readers with the conversions of the automation model: empty reads as 0 or "", numbers
// convert between each other (reals to integers rounding half to even), texts parse as numbers.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "cad/automation.h"

namespace cad {

namespace {

// Every failed conversion ends here, so callers see one AutomationError kind naming the type that
// was wanted.
[[noreturn]] void TypeMismatch(const char* wanted) {
    throw AutomationError(std::string("type mismatch: the value is not ") + wanted);
}

// Only spaces and tabs count as blanks; an all-blank text becomes empty and then fails parsing.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

double ParseReal(const std::string& text) {
    std::string_view digits = TrimBlanks(text);
    // std::from_chars takes a leading minus but not a plus, so one plus is dropped here: " +2.5 "
    // parses as 2.5.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole trimmed text must be consumed, so "2.5x" and "" are mismatches; isfinite rejects
    // "inf" and "nan", which from_chars would accept.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !std::isfinite(value)) {
        TypeMismatch("a number");
    }
    return value;
}

std::int32_t RealToInt(double value) {
    // For example, 2.5 gives 2, 3.5 gives 4 and -0.5 gives -0.
    const double rounded = std::nearbyint(value);  // the default rounding mode: half to even
    // The negated test also catches NaN, whose comparisons are all false; 2147483647.5 rounds to
    // 2147483648 and throws.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max())) {
        throw AutomationError("overflow: the value does not fit a 32-bit integer");
    }
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

std::int32_t VariantToInt(const Variant& value) {
    // Empty reads as 0 before any other test; a text goes through ParseReal and then rounding, so
    // "3.5" gives 4.
    if (std::holds_alternative<std::monostate>(value)) {
        return 0;
    }
    if (const auto* small = std::get_if<std::int16_t>(&value)) {
        return *small;
    }
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        return *integer;
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return RealToInt(*real);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return RealToInt(ParseReal(*text));
    }
    // Any other alternative, such as a point, is a mismatch.
    TypeMismatch("an integer");
}

double VariantToDouble(const Variant& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return 0.0;
    }
    if (const auto* small = std::get_if<std::int16_t>(&value)) {
        return *small;
    }
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        return *integer;
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return *real;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return ParseReal(*text);
    }
    TypeMismatch("a real number");
}

std::string VariantToString(const Variant& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        return {};
    }
    if (const auto* small = std::get_if<std::int16_t>(&value)) {
        return std::to_string(*small);
    }
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*integer);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        // Fifteen significant digits, as the automation model turns a real into text.
        char buffer[32];
        // %G drops trailing zeros and switches to an exponent for large or tiny values: 0.1 gives
        // "0.1", 1e20 gives "1E+20". The buffer holds the longest such form.
        std::snprintf(buffer, sizeof buffer, "%.15G", *real);
        return buffer;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    TypeMismatch("a text");
}

Point3 VariantToPoint(const Variant& value) {
    // Unlike the other readers, an empty value is a mismatch here: only a stored point converts.
    if (const auto* point = std::get_if<Point3>(&value)) {
        return *point;
    }
    TypeMismatch("a point");
}

}  // namespace cad
