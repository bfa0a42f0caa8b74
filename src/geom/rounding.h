// Decimal rounding of every written number, and the base and height texts of a triangle.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace geom {

// Rounding modes of the digit settings; any other value truncates.
enum RoundingMode : int { kTruncate = 0, kRoundHalfUp = 1, kRoundUp = 2 };

// A text that should be a number but is not.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// `value` rounded to n decimals (n is clamped to 0..20) and written with exactly n decimals, a
// full stop as separator, no point when n is 0, no thousands separators. The decision is taken
// on value * 10^(n+1) written with at most 15 significant digits, so 1.235 rounds half up to
// 1.24; only the first dropped digit is looked at, also when rounding up. Negative values round
// their magnitude and keep the sign ("-" dropped when the result is zero); NaN and infinities
// give "nan", "inf" and "-inf"; values too large for 15 significant digits carry zeros there.
std::string RoundToText(int n, int mode, double value);

// The base (largest side; ties to side1, then side2) and height texts of the triangle with the
// given side texts, each divided by scale and rounded by RoundToText(n, mode, ...). A blank side
// counts as 0; sides that are not all positive or form no triangle give height 0.
// Throws ConversionError for a side text that is neither blank nor a number.
void BaseHeightTexts(std::string_view side1, std::string_view side2, std::string_view side3,
                     std::string& baseText, std::string& heightText, int n, int mode, double scale);

// A number text with a full stop as decimal separator, surrounding blanks allowed; throws
// ConversionError for anything else (including an empty text). The rule of side texts and table
// widths; a palette field's number is app::ParseFieldNumber's.
double ParseGeomNumber(std::string_view text);

}  // namespace geom
