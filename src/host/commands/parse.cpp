// Command-line values.
#include "host/commands/parse.h"

#include <charconv>
#include <cmath>

namespace host {

// from_chars takes no '+', so one leading '+' is dropped first. The whole word must be used, so
// "12abc" fails. An empty word fails, a value out of double's range fails through the error code,
// and "inf" or "nan" fail the finiteness check.
std::optional<double> ParseReal(std::string_view word) {
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Same rules as ParseReal. A value outside int's range is reported by from_chars and gives
// nullopt.
std::optional<int> ParseInteger(std::string_view word) {
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

namespace {

// Allows full stops but no sign or exponent, so "1e3" is refused inside an angle. "1.2.3" passes
// here but then fails in ParseReal.
bool IsDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

// Degrees, minutes and seconds: 30d15'10" (the second mark may be left off), 30d, 30d15'; a
// degree sign in place of d. Only the degrees carry a sign.
std::optional<double> ParseDegreesMinutesSeconds(std::string_view word) {
    // The earlier of the first d/D and the two-byte degree sign is the mark; markSize skips the
    // right number of bytes.
    std::size_t mark = word.find_first_of("dD");
    std::size_t markSize = 1;
    if (const std::size_t sign = word.find("\xc2\xb0");
        sign != std::string_view::npos && sign < mark) {
        mark = sign;
        markSize = 2;
    }
    if (mark == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view degreesText = word.substr(0, mark);
    // Only the degrees carry the sign, and it applies to the whole total: "-30d15'" gives -(30 +
    // 0.25) degrees.
    const bool negative = !degreesText.empty() && degreesText.front() == '-';
    if (!degreesText.empty() && (degreesText.front() == '-' || degreesText.front() == '+')) {
        degreesText.remove_prefix(1);
    }
    // An empty degrees part fails here, so "d15'" is not an angle.
    if (!IsDigits(degreesText)) {
        return std::nullopt;
    }
    std::optional<double> degrees = ParseReal(degreesText);
    word.remove_prefix(mark + markSize);
    double minutes = 0.0;
    double seconds = 0.0;
    // Minutes need their ' mark: with none, any text after the degree mark ("30d15") makes the
    // word invalid.
    if (const std::size_t quote = word.find('\''); quote != std::string_view::npos) {
        const auto value =
            IsDigits(word.substr(0, quote)) ? ParseReal(word.substr(0, quote)) : std::nullopt;
        if (!value) {
            return std::nullopt;
        }
        minutes = *value;
        word.remove_prefix(quote + 1);
        if (!word.empty() && word.back() == '"') {
            word.remove_suffix(1);
        }
        if (!word.empty()) {
            const auto secondsValue = IsDigits(word) ? ParseReal(word) : std::nullopt;
            if (!secondsValue) {
                return std::nullopt;
            }
            seconds = *secondsValue;
        }
    } else if (!word.empty()) {
        return std::nullopt;
    }
    if (!degrees) {
        return std::nullopt;
    }
    // For example, 30d15'10" gives 30 + 15/60 + 10/3600 ≈ 30.2528 degrees, which is about 0.52801
    // radians.
    const double total = *degrees + minutes / 60.0 + seconds / 3600.0;
    return (negative ? -total : total) * kPi / 180.0;
}

// An angle's size in radians: a suffix names the unit (r radians, g grads, d ' " degrees,
// minutes and seconds); a bare number is in AUNITS's unit (2 grads, 3 radians, else degrees).
std::optional<double> ParseAngleSize(std::string_view word, int units) {
    // Only the last character is looked at for a unit. "0.5r" is 0.5 radians, "50g" is 50·π/200 ≈
    // 0.7854, and a bare "r" fails because ParseReal("") fails.
    if (word.empty()) {
        return std::nullopt;
    }
    const char last = word.back();
    if (last == 'r' || last == 'R') {
        return ParseReal(word.substr(0, word.size() - 1));
    }
    if (last == 'g' || last == 'G') {
        const auto grads = ParseReal(word.substr(0, word.size() - 1));
        return grads ? std::optional<double>(*grads * kPi / 200.0) : std::nullopt;
    }
    if (word.find_first_of("dD'\"") != std::string_view::npos ||
        word.find("\xc2\xb0") != std::string_view::npos) {
        return ParseDegreesMinutesSeconds(word);
    }
    const auto value = ParseReal(word);
    if (!value) {
        return std::nullopt;
    }
    // Any AUNITS value other than 2 or 3 counts as degrees, so with AUNITS 0 the word "90" gives
    // π/2.
    return units == 3 ? *value : units == 2 ? *value * kPi / 200.0 : *value * kPi / 180.0;
}

// A surveyor's bearing, N45d0'E: from north or south towards east or west, up to a right angle;
// N, S, E or W alone is that direction. Bearings name directions on the plan, so ANGBASE and
// ANGDIR do not turn them. Radians counter-clockwise from +x; nullopt when not a bearing.
std::optional<double> ParseBearing(std::string_view word) {
    const auto upper = [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
    if (word.size() == 1) {
        switch (upper(word.front())) {
            case 'E':
                return 0.0;
            case 'N':
                return kPi / 2.0;
            case 'W':
                return kPi;
            case 'S':
                return 1.5 * kPi;
            default:
                return std::nullopt;
        }
    }
    // Two-letter words such as "NE" are refused: a bearing needs an angle between its letters.
    if (word.size() < 3) {
        return std::nullopt;
    }
    const char from = upper(word.front());
    const char towards = upper(word.back());
    if ((from != 'N' && from != 'S') || (towards != 'E' && towards != 'W')) {
        return std::nullopt;
    }
    const std::string_view size = word.substr(1, word.size() - 2);
    // The turn's direction comes only from the letters, so a signed size is refused.
    if (size.empty() || size.front() == '-' || size.front() == '+') {
        return std::nullopt;
    }
    // Units 0 makes a bare number degrees whatever AUNITS says: "N45E" is 45 degrees.
    const auto angle = ParseAngleSize(size, 0);
    // The 1e-12 slack lets exactly 90 degrees through after rounding in the π/180 conversion.
    if (!angle || *angle < 0.0 || *angle > kPi / 2.0 + 1e-12) {
        return std::nullopt;
    }
    // Turning toward east from north, or toward west from south, is clockwise. N45E gives π/2 −
    // π/4 = π/4, S30W gives 3π/2 − π/6 = 4π/3 (240 degrees), and N30W gives 120 degrees.
    const double sign = (from == 'N') == (towards == 'E') ? -1.0 : 1.0;
    return (from == 'N' ? kPi / 2.0 : 1.5 * kPi) + sign * *angle;
}

}  // namespace

// Bearings are tried first, so "N" or "S30W" never go through AUNITS, ANGBASE or ANGDIR.
std::optional<double> ParseAngle(std::string_view word, const Drawing& drawing) {
    if (const auto bearing = ParseBearing(word)) {
        return bearing;
    }
    const auto size = ParseAngleSize(word, ToInteger(drawing.GetVariable("AUNITS")));
    if (!size) {
        return std::nullopt;
    }
    const double base = ToReal(drawing.GetVariable("ANGBASE"));
    const bool clockwise = ToInteger(drawing.GetVariable("ANGDIR")) == 1;
    // The result is not brought into [0, 2π): with ANGDIR 1 and ANGBASE 0, "90" gives −π/2.
    return base + (clockwise ? -*size : *size);
}

namespace {

std::optional<Point3> Finite(const Point3& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        return std::nullopt;
    }
    return p;
}

}  // namespace

std::optional<Point3> ParsePoint(std::string_view word, const Drawing& drawing) {
    Point3 origin;
    if (!word.empty() && word.front() == '#') {
        word.remove_prefix(1);  // absolute, as dynamic input writes it
    } else if (!word.empty() && word.front() == '@') {
        origin = ToPoint(drawing.GetVariable("LASTPOINT"));
        word.remove_prefix(1);
        // "@" alone returns LASTPOINT as it is, with no finiteness check.
        if (word.empty()) {
            return origin;
        }
    }
    // Polar keeps the origin's z. For example, with LASTPOINT (1,1,0), degrees and ANGBASE 0,
    // "@10<90" gives about (1, 11, 0). Finite catches a sum that overflows.
    if (const auto lt = word.find('<'); lt != std::string_view::npos) {
        const auto distance = ParseReal(word.substr(0, lt));
        const auto angle = ParseAngle(word.substr(lt + 1), drawing);
        if (!distance || !angle) {
            return std::nullopt;
        }
        return Finite({origin.x + *distance * std::cos(*angle),
                       origin.y + *distance * std::sin(*angle), origin.z});
    }
    // Splits at commas. A fourth value, an empty piece ("1,,2") or a trailing comma each give
    // nullopt.
    double parts[3] = {0.0, 0.0, 0.0};
    int count = 0;
    while (true) {
        if (count == 3) {
            return std::nullopt;
        }
        const auto comma = word.find(',');
        const auto value = ParseReal(word.substr(0, comma));
        if (!value) {
            return std::nullopt;
        }
        parts[count++] = *value;
        if (comma == std::string_view::npos) {
            break;
        }
        word.remove_prefix(comma + 1);
    }
    // A single number is not a point. With two values the z offset stays 0, so "@3,4" keeps
    // LASTPOINT's z.
    if (count < 2) {
        return std::nullopt;
    }
    return Finite({origin.x + parts[0], origin.y + parts[1], origin.z + parts[2]});
}

}  // namespace host
