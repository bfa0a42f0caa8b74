// Locale-independent number parsing for the palette.
#include "app/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/app_texts.h"
#include "cad/palette.h"

namespace app {
namespace {

// Only spaces and tabs count as blanks. Text that is all blanks becomes empty.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// from_chars takes no leading plus; the palette's users may type one.
std::string_view SkipPlus(std::string_view text) {
    // A plus is dropped only when a digit or other text follows that is not a sign. So "+5" reads
    // as 5, while "+", "++5" and "+-5" keep their plus and fail.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

// The 64 spare bytes hold the format's fixed text. snprintf cuts the message short rather than
// overrun the buffer.
[[noreturn]] void ThrowBadNumber(std::string_view text) {
    const std::string shown(text);
    std::vector<char> message(shown.size() + 64);
    std::snprintf(message.data(), message.size(), kNotANumberFormat, shown.c_str());
    throw cad::BadNumber(message.data());
}

}  // namespace

// For example, " +2.5 " trims to "2.5" and reads as 2.5. "1e400" is out of range, and "2,5" stops
// early; both throw, naming the text as typed.
double ParseFieldNumber(std::string_view text) {
    const std::string_view digits = SkipPlus(TrimBlanks(text));
    double value = 0.0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // from_chars also reads "inf" and "nan"; no palette field means either.
    if (digits.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        ThrowBadNumber(text);
    }
    return value;
}

// Base 10 only. "3.0" fails because parsing stops at the full stop, and "3000000000" fails as out
// of range.
std::optional<int> ParseInteger(std::string_view text) {
    const std::string_view digits = SkipPlus(TrimBlanks(text));
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, 10);
    if (digits.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::string PowerOfTenText(int exponent) {
    static constexpr const char* kPowers[] = {"1", "10", "100", "1000"};
    // Out-of-range exponents clamp, so -2 gives "1" and 7 gives "1000".
    return kPowers[exponent < 0 ? 0 : (exponent > 3 ? 3 : exponent)];
}

std::string WithFullStop(std::string message) {
    // An empty message stays empty, with no lone full stop added.
    if (!message.empty() && message.back() != '.') {
        message += '.';
    }
    return message;
}

}  // namespace app
