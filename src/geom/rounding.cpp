// Decimal rounding on the written digits of a value, and base and height texts.
#include "geom/rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geom/geometry.h"

namespace geom {

namespace {

constexpr int kMaxDigits = 20;  // 10^(kMaxDigits + 1) is still exact in extended precision
constexpr int kSignificantDigits = 15;

long double PowerOfTen(int exponent) {
    long double p = 1;
    for (int i = 0; i < exponent; ++i) {
        p *= 10;
    }
    return p;
}

// The integer digits of y (at least 0.5, below 2^64), a point and its first 17 fraction digits,
// exactly, into buf; nullptr for other y. The rounding below looks no further than the 16th
// significant digit, so these are all it needs of the full expansion, which the library prints
// by way of printf for an extended value: many times slower.
const char* ExactDigits(long double y, char* buf) {
    if (!(y >= 0.5L) || !(y < 18446744073709551616.0L) ||
        std::numeric_limits<long double>::digits != 64) {
        return nullptr;
    }
    int exponent = 0;
    const long double mantissa = std::frexp(y, &exponent);  // y = mantissa * 2^exponent
    const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 64));
    const int shift = 64 - exponent;  // y = bits / 2^shift, 0 <= shift <= 65
    if (shift < 0 || shift > 64) {
        return nullptr;
    }
    using Wide = unsigned __int128;
    const Wide whole = static_cast<Wide>(bits);
    const Wide integer = shift == 64 ? 0 : whole >> shift;
    const Wide mask = shift == 64 ? ~Wide{0} >> 64 : (Wide{1} << shift) - 1;
    Wide fraction = whole & mask;
    char* out = std::to_chars(buf, buf + 32, static_cast<std::uint64_t>(integer)).ptr;
    *out++ = '.';
    for (int i = 0; i < 17; ++i) {
        fraction *= 10;
        *out++ = static_cast<char>('0' + static_cast<int>(fraction >> shift));
        fraction &= mask;
    }
    return out;
}

// Integer digits of y (finite, not negative) once y is rounded half up to 15 significant
// digits, into out (room for kDigitRoom), without leading zeros ("0" for none); returns their
// count. Rounding at 15 digits absorbs the binary representation error: the extended product
// 1.235 * 1000 is 1234.99999999999998867... and counts as 1235. On the stack: every side length
// written goes through here, and strings cost more than the digits.
constexpr std::size_t kDigitRoom = 512;

std::size_t IntegerDigitsAt15(long double y, char* out) {
    if (y < 0.5L) {
        out[0] = '0';  // rounding 15 digits cannot reach 1 from here
        return 1;
    }
    // From 0.5 up an extended value has at most 64 binary, hence 64 decimal, fraction digits, so
    // this expansion is exact and the rounding below sees the true digits. to_chars ignores the
    // locale, which a GUI may have set.
    char buf[kDigitRoom];
    const char* end = ExactDigits(y, buf);
    if (end == nullptr) {
        const auto [last, ec] =
            std::to_chars(buf, buf + sizeof buf, y, std::chars_format::fixed, 66);
        if (ec != std::errc{}) {
            out[0] = '0';  // unreachable: y, a double times at most 10^21, has under 331 digits
            return 1;
        }
        end = last;
    }
    // The digits without the point, with a place in front for a carry out of the first.
    char storage[kDigitRoom + 1];
    char* digits = storage + 1;
    std::size_t size = 0;
    std::size_t pointPos = 0;
    for (const char* c = buf; c != end; ++c) {
        if (*c == '.') {
            pointPos = size;
        } else {
            digits[size++] = *c;
        }
    }
    const auto firstNonZero = [](const char* from, std::size_t count) {
        return static_cast<std::size_t>(
            std::find_if(from, from + count, [](char c) { return c != '0'; }) - from);
    };
    const std::size_t cut = firstNonZero(digits, size) + kSignificantDigits;
    if (cut < size) {
        const bool up = digits[cut] >= '5';
        std::fill(digits + cut, digits + size, '0');
        std::size_t i = cut;
        while (up && i > 0) {
            --i;
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) {
                *--digits = '1';
                ++size;
                ++pointPos;
            }
        }
    }
    if (pointPos == 0) {
        out[0] = '0';
        return 1;
    }
    const std::size_t lead = std::min(firstNonZero(digits, pointPos), pointPos - 1);
    std::copy(digits + lead, digits + pointPos, out);
    return pointPos - lead;
}

// Adds one to decimal digits that start with '0', so a carry always has room.
void Increment(char* digits, std::size_t count) {
    for (std::size_t i = count; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

double SideValue(std::string_view text) {
    return Trim(text).empty() ? 0.0 : ParseGeomNumber(text);
}

}  // namespace

std::string RoundToText(int n, int mode, double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    n = std::clamp(n, 0, kMaxDigits);
    const long double y = std::fabs(static_cast<long double>(value)) * PowerOfTen(n + 1);

    // The last integer digit of y is the first dropped decimal; the leading "0" keeps the kept
    // part non-empty below 10 and gives a carry room.
    char kept[kDigitRoom + 32];
    kept[0] = '0';
    std::size_t size = 1 + IntegerDigitsAt15(y, kept + 1);
    const char decision = kept[--size];
    if ((mode == kRoundHalfUp && decision >= '5') || (mode == kRoundUp && decision >= '1')) {
        Increment(kept, size);
    }

    const auto width = static_cast<std::size_t>(n) + 1;
    if (size < width) {
        std::copy_backward(kept, kept + size, kept + width);
        std::fill(kept, kept + (width - size), '0');
        size = width;
    }
    const std::size_t intLen = size - static_cast<std::size_t>(n);
    const auto firstNonZero = static_cast<std::size_t>(
        std::find_if(kept, kept + size, [](char c) { return c != '0'; }) - kept);
    const std::size_t lead = std::min(firstNonZero, intLen - 1);
    const bool zero = firstNonZero == size;
    std::string text;
    text.reserve(size - lead + 2);
    if (value < 0 && !zero) {
        text += '-';
    }
    text.append(kept + lead, intLen - lead);
    if (n > 0) {
        text += '.';
        text.append(kept + intLen, size - intLen);
    }
    return text;
}

void BaseHeightTexts(std::string_view side1, std::string_view side2, std::string_view side3,
                     std::string& baseText, std::string& heightText, int n, int mode,
                     double scale) {
    const double s1 = SideValue(side1);
    const double s2 = SideValue(side2);
    const double s3 = SideValue(side3);
    double base = s3;
    if (s1 >= s2 && s1 >= s3) {
        base = s1;
    } else if (s2 >= s3 && s2 >= s1) {
        base = s2;
    }
    double height = 0;
    if (s1 > 0 && s2 > 0 && s3 > 0) {
        height =
            static_cast<double>(static_cast<long double>(AreaFromSides(s1, s2, s3)) * 2 / base);
    }
    const long double sc = scale;
    baseText = RoundToText(n, mode, static_cast<double>(base / sc));
    heightText = RoundToText(n, mode, static_cast<double>(height / sc));
}

double ParseGeomNumber(std::string_view text) {
    std::string_view body = Trim(text);
    const bool plus = !body.empty() && body.front() == '+';
    if (plus) {
        body.remove_prefix(1);  // from_chars takes only a minus sign
    }
    const std::string_view magnitude =
        !plus && !body.empty() && body.front() == '-' ? body.substr(1) : body;
    // A digit or point must lead: from_chars would also take "inf" and "nan".
    const bool startsWell =
        !magnitude.empty() &&
        ((magnitude.front() >= '0' && magnitude.front() <= '9') || magnitude.front() == '.');
    if (startsWell) {
        double value = 0;
        const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
        if (ec == std::errc{} && ptr == body.data() + body.size()) {
            return value;
        }
    }
    throw ConversionError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace geom
