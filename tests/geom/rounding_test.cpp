// Tests of decimal rounding, number parsing and the base and height texts.
#include "geom/rounding.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include "support/row_name.h"

namespace geom {
namespace {

// ---- RoundToText

struct RoundRow {
    std::string name;
    double value;
    // Decimal places kept; a negative count or one above 20 is clamped, as DigitCountIsClamped
    // shows.
    int n;
    // Expected texts for kTruncate, kRoundHalfUp and kRoundUp, in the order AllModes checks them.
    std::string truncated, halfUp, roundedUp;
};

class RoundToTextTest : public testing::TestWithParam<RoundRow> {};

// Each row checks all three modes on the same value, so the rows read as a table of how the modes
// differ.
TEST_P(RoundToTextTest, AllModes) {
    const RoundRow& r = GetParam();
    EXPECT_EQ(RoundToText(r.n, kTruncate, r.value), r.truncated);
    EXPECT_EQ(RoundToText(r.n, kRoundHalfUp, r.value), r.halfUp);
    EXPECT_EQ(RoundToText(r.n, kRoundUp, r.value), r.roundedUp);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, RoundToTextTest,
    testing::Values(RoundRow{"DecisionDigitSix", 12.3456, 2, "12.34", "12.35", "12.35"},
                    // Rounding up looks at the first dropped digit only.
                    RoundRow{"FirstDroppedZero", 12.3401, 2, "12.34", "12.34", "12.34"},
                    RoundRow{"FirstDroppedOne", 12.341, 2, "12.34", "12.34", "12.35"},
                    RoundRow{"BinaryBelowHalf", 1.235, 2, "1.23", "1.24", "1.24"},
                    RoundRow{"BinaryBelowHalf2", 2.675, 2, "2.67", "2.68", "2.68"},
                    RoundRow{"NoDoubleRounding", 123.4449, 2, "123.44", "123.44", "123.45"},
                    RoundRow{"CarryIntoIntegerPart", 99.96, 1, "99.9", "100.0", "100.0"},
                    RoundRow{"HalfAtNoDecimals", 0.5, 0, "0", "1", "1"},
                    RoundRow{"SecondDroppedDigitIgnored", 0.05, 0, "0", "0", "0"},
                    RoundRow{"WholeNumberKeepsZeros", 7, 3, "7.000", "7.000", "7.000"},
                    RoundRow{"Zero", 0, 2, "0.00", "0.00", "0.00"}),
    korvo::testing::RowName());

// Edge rows: 0.001 to two places rounds up to 0.01 because its first dropped digit is 1, while
// 0.0004 and 1e-300 stay 0.00 in every mode because their first dropped digit is 0. Negatives
// round their magnitude, so -1.235 rounds up to -1.24. A result of zero loses its minus sign
// unless rounding up moves it to -0.01. NaN and the infinities come out as nan, inf and -inf.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, RoundToTextTest,
    testing::Values(
        RoundRow{"NoPointWithoutDecimals", 12, 0, "12", "12", "12"},
        RoundRow{"BinaryBelowHalf3", 1.005, 2, "1.00", "1.01", "1.01"},
        RoundRow{"BinaryAboveValue", 0.29, 2, "0.29", "0.29", "0.29"},
        RoundRow{"BinaryBelowValue", 0.57, 2, "0.57", "0.57", "0.57"},
        RoundRow{"CarryThroughAllDigits", 9.995, 2, "9.99", "10.00", "10.00"},
        RoundRow{"CarryWithoutDecimals", 999999.5, 0, "999999", "1000000", "1000000"},
        RoundRow{"FirstDroppedDecimalOfSmallValue", 0.001, 2, "0.00", "0.00", "0.01"},
        RoundRow{"SecondDroppedDecimalOfSmallValue", 0.0004, 2, "0.00", "0.00", "0.00"},
        RoundRow{"SixDecimals", 0.1234565, 6, "0.123456", "0.123457", "0.123457"},
        RoundRow{"SixDecimalsLarge", 12345.6789012, 6, "12345.678901", "12345.678901",
                 "12345.678902"},
        RoundRow{"LargestPlainValue", 99999999999999.9, 0, "99999999999999", "100000000000000",
                 "100000000000000"},
        // Past 15 significant digits the dropped digits count as zeros.
        RoundRow{"BeyondFifteenDigits", 123456789012345678.0, 0, "123456789012346000",
                 "123456789012346000", "123456789012346000"},
        RoundRow{"TinyValue", 1e-300, 2, "0.00", "0.00", "0.00"},
        RoundRow{"NegativeRoundsMagnitude", -1.235, 2, "-1.23", "-1.24", "-1.24"},
        RoundRow{"NegativeCarry", -99.96, 1, "-99.9", "-100.0", "-100.0"},
        RoundRow{"NegativeToZeroDropsSign", -0.001, 2, "0.00", "0.00", "-0.01"},
        RoundRow{"NegativeZero", -0.0, 1, "0.0", "0.0", "0.0"},
        RoundRow{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 2, "nan", "nan", "nan"},
        RoundRow{"Infinity", std::numeric_limits<double>::infinity(), 2, "inf", "inf", "inf"},
        RoundRow{"NegativeInfinity", -std::numeric_limits<double>::infinity(), 2, "-inf", "-inf",
                 "-inf"}),
    korvo::testing::RowName());

// Any mode other than the three named ones, here 3 and -1, falls back to truncation.
TEST(RoundToText, UnknownModeTruncates) {
    EXPECT_EQ(RoundToText(2, 3, 1.239), "1.23");
    EXPECT_EQ(RoundToText(2, -1, 1.239), "1.23");
}

// A count of -1 acts as 0, so 2.5 halves up to 3 with no point written. A count of 25 is cut to 20
// decimals, the 20 digits after the point in the expected text.
TEST(RoundToText, DigitCountIsClamped) {
    EXPECT_EQ(RoundToText(-1, kRoundHalfUp, 2.5), "3");
    EXPECT_EQ(RoundToText(25, kTruncate, 0.5), "0.50000000000000000000");
}

// Large values are written as plain digits, never in exponent form: 1e300 gives a 1 followed by
// 300 zeros. The largest double keeps 15 significant digits, 179769313486232, then 294 zeros, 309
// digits in all. Rounding up at zero places adds nothing, because the digits past the fifteenth
// count as zeros.
TEST(RoundToText, HugeValueIsWrittenInFull) {
    EXPECT_EQ(RoundToText(2, kRoundHalfUp, 1e300), "1" + std::string(300, '0') + ".00");
    const double largest = std::numeric_limits<double>::max();  // 1.79769313486232e308
    EXPECT_EQ(RoundToText(0, kRoundUp, largest), "179769313486232" + std::string(294, '0'));
}

// Every cent value and every exact half cent below 1000 rounds as its decimal text says, in
// spite of the binary fractions underneath.
TEST(RoundToText, CentsAndHalfCentsSweep) {
    // Formats k hundredths as the integer part and two-digit cents, e.g. 12345 gives "123.45".
    auto cents = [](long k) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%ld.%02ld", k / 100, k % 100);
        return std::string(buf);
    };
    // k runs to 99999, covering every cent value from 0.00 to 999.99.
    for (long k = 0; k < 100'000; ++k) {
        const double exact = static_cast<double>(k) / 100;
        const double half = (static_cast<double>(k) + 0.5) / 100;
        // An exact cent may be stored slightly above its decimal value; rounding it up must still
        // not add a cent.
        ASSERT_EQ(RoundToText(2, kRoundUp, exact), cents(k)) << exact;
        // A half cent may be stored slightly below its decimal value; it must still truncate to k
        // and, on the next line, halve up to k + 1.
        ASSERT_EQ(RoundToText(2, kTruncate, half), cents(k)) << half;
        ASSERT_EQ(RoundToText(2, kRoundHalfUp, half), cents(k + 1)) << half;
    }
}

TEST(RoundToText, FullStopWhateverTheLocale) {
    // The string setlocale returns may be overwritten by later calls, so it is copied before any
    // locale changes; a null result falls back to "C".
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    const char* commaLocale = nullptr;
    // Tries common names of locales with a decimal comma and keeps the first one the system
    // accepts.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            commaLocale = name;
            break;
        }
    }
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (commaLocale == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    // Both calls run under the comma locale. Their results are kept and the locale is restored
    // before any check, so no check runs with the process still in that locale.
    const std::string text = RoundToText(2, kRoundHalfUp, 1234.565);
    const double parsed = ParseGeomNumber("2.5");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "1234.57");
    EXPECT_EQ(parsed, 2.5);
}

// ---- ParseGeomNumber

struct ParseRow {
    std::string name;
    std::string text;
    double expected;
};

class ParseNumberTest : public testing::TestWithParam<ParseRow> {};

TEST_P(ParseNumberTest, Accepts) {
    // Exact equality: each expected value is the double that its literal text denotes.
    EXPECT_EQ(ParseGeomNumber(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseNumberTest,
    testing::Values(ParseRow{"Decimal", "12.34", 12.34}, ParseRow{"Blanks", " \t5.5 ", 5.5},
                    ParseRow{"Plus", "+3", 3}, ParseRow{"Minus", "-4.25", -4.25},
                    ParseRow{"Exponent", "1.5E3", 1500}, ParseRow{"LeadingPoint", ".5", 0.5},
                    ParseRow{"TrailingPoint", "7.", 7}),
    korvo::testing::RowName());

// Reuses ParseRow; the expected field is unused here and set to 0.
class ParseNumberRejectTest : public testing::TestWithParam<ParseRow> {};

TEST_P(ParseNumberRejectTest, Rejects) {
    EXPECT_THROW(ParseGeomNumber(GetParam().text), ConversionError);
}

// Each text must throw rather than give a partial result. "12m" is not read as 12, and "1e999" is
// not turned into infinity. The decimal comma, two points, two signs, hex and the words inf and
// nan are refused outright, as are empty and blank texts.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParseNumberRejectTest,
    testing::Values(ParseRow{"Word", "abc", 0}, ParseRow{"Empty", "", 0},
                    ParseRow{"Blank", "  ", 0}, ParseRow{"DecimalComma", "1,5", 0},
                    ParseRow{"TwoPoints", "1.2.3", 0}, ParseRow{"TwoSigns", "+-1", 0},
                    ParseRow{"Infinity", "inf", 0}, ParseRow{"NegativeNaN", "-nan", 0},
                    ParseRow{"Hex", "0x10", 0}, ParseRow{"Overflow", "1e999", 0},
                    ParseRow{"TrailingWord", "12m", 0}),
    korvo::testing::RowName());

// The error message quotes the input text in single quotes.
TEST(ParseGeomNumber, MessageQuotesTheText) {
    try {
        ParseGeomNumber("12m");
        // Reached only when no exception was thrown.
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'12m' is not a valid floating point value");
    }
}

// ---- BaseHeightTexts

struct BaseHeightRow {
    std::string name;
    std::string side1, side2, side3;
    // n and mode are the decimal places and rounding mode used for both texts.
    int n, mode;
    // Each side is divided by scale before base and height are worked out, e.g. 3000, 4000 and
    // 5000 at scale 1000 become 3, 4 and 5.
    double scale;
    // Expected texts: the base is the longest side, and the height is twice the triangle's area
    // over that base.
    std::string base, height;
};

class BaseHeightTextsTest : public testing::TestWithParam<BaseHeightRow> {};

TEST_P(BaseHeightTextsTest, Texts) {
    const BaseHeightRow& r = GetParam();
    // Preset to a marker, so a call that left either output untouched fails the checks.
    std::string base = "unset";
    std::string height = "unset";
    BaseHeightTexts(r.side1, r.side2, r.side3, base, height, r.n, r.mode, r.scale);
    EXPECT_EQ(base, r.base);
    EXPECT_EQ(height, r.height);
}

// Sides 3, 4 and 5 give base 5 and height 2·6/5 = 2.4, whatever position the longest side takes.
// Sides 1234.5, 1000 and 1000 at scale 1000 give base 1.2345, which halves to 1.23 because the
// first dropped digit is 4. A blank side, a flat triangle or sides that cannot close all give
// height 0, while the base is still the longest side given.
INSTANTIATE_TEST_SUITE_P(
    Rows, BaseHeightTextsTest,
    testing::Values(
        BaseHeightRow{"RightTriangle", "3", "4", "5", 2, kRoundHalfUp, 1, "5.00", "2.40"},
        BaseHeightRow{"BaseInMiddle", "3", "5", "4", 2, kRoundHalfUp, 1, "5.00", "2.40"},
        BaseHeightRow{"Scaled", "3000", "4000", "5000", 1, kTruncate, 1000, "5.0", "2.4"},
        // Height 2*sqrt(8)/3 = 1.8856...
        BaseHeightRow{"TieGoesToFirstHalfUp", "3", "3", "2", 2, kRoundHalfUp, 1, "3.00", "1.89"},
        BaseHeightRow{"TieGoesToFirstTruncated", "3", "3", "2", 2, kTruncate, 1, "3.00", "1.88"},
        BaseHeightRow{"BlankSide", "", "4", "5", 2, kRoundHalfUp, 1, "5.00", "0.00"},
        BaseHeightRow{"BlankLargest", "3", "4", " ", 2, kRoundHalfUp, 1, "4.00", "0.00"},
        BaseHeightRow{"FlatTriangle", "1", "2", "3", 3, kRoundHalfUp, 1000, "0.003", "0.000"},
        BaseHeightRow{"ImpossibleSides", "1", "1", "5", 1, kRoundUp, 1, "5.0", "0.0"},
        BaseHeightRow{"BlanksAroundNumbers", " 3 ", "4\t", "5", 0, kRoundHalfUp, 1, "5", "2"},
        BaseHeightRow{"RoundsAfterScaling", "1234.5", "1000", "1000", 2, kRoundHalfUp, 1000, "1.23",
                      "0.79"}),
    korvo::testing::RowName());

// A side that is not a number throws; a blank side, as the rows above show, only makes the height
// zero.
TEST(BaseHeightTexts, NonNumberSideThrows) {
    std::string base, height;
    EXPECT_THROW(BaseHeightTexts("3", "4", "abc", base, height, 2, kRoundHalfUp, 1),
                 ConversionError);
}

}  // namespace
}  // namespace geom
