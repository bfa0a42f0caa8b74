// Field number parsing, settings integers and the error box's full-stop rule.
#include "app/number_text.h"

#include <gtest/gtest.h>

#include "cad/palette.h"

namespace app {
namespace {

// One accepted text and the double ParseFieldNumber must return for it; name becomes the test's
// suffix through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct NumberCase {
    const char* name;
    const char* text;
    double value;
};

class ParseNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, ReadsTheValue) {
    EXPECT_DOUBLE_EQ(ParseFieldNumber(GetParam().text), GetParam().value);
}

// Accepted forms include blanks and tabs around the number, a leading plus or minus, no digit
// before the point, and an exponent, as 1e3 for 1000.
INSTANTIATE_TEST_SUITE_P(Fields, ParseNumberTest,
                         ::testing::Values(NumberCase{"Plain", "300", 300.0},
                                           NumberCase{"FullStop", "180.0", 180.0},
                                           NumberCase{"Negative", "-12.5", -12.5},
                                           NumberCase{"Plus", "+8", 8.0},
                                           NumberCase{"Blanks", "  0.25\t", 0.25},
                                           NumberCase{"NoLeadingDigit", ".5", 0.5},
                                           NumberCase{"Exponent", "1e3", 1000.0}),
                         [](const auto& row) { return row.param.name; });

struct BadCase {
    const char* name;
    const char* text;
};

class BadNumberTest : public ::testing::TestWithParam<BadCase> {};

// Every rejected text must throw cad::BadNumber whose what() is the text in single quotes followed
// by a fixed message; FAIL is reached only if ParseFieldNumber returned normally.
TEST_P(BadNumberTest, ThrowsNamingTheText) {
    const std::string text = GetParam().text;
    try {
        ParseFieldNumber(text);
        FAIL() << "no error for '" << text << "'";
    } catch (const cad::BadNumber& e) {
        EXPECT_EQ(std::string(e.what()), "'" + text + "' は数値ではありません");
    }
}

// Rejected: empty or blank-only text, a comma as decimal or thousands mark, trailing units,
// full-width digits, two signs, inf and nan, and 1e999, which is past the range of double.
INSTANTIATE_TEST_SUITE_P(Fields, BadNumberTest,
                         ::testing::Values(BadCase{"Empty", ""}, BadCase{"Blank", "  "},
                                           BadCase{"Word", "abc"}, BadCase{"Comma", "1,5"},
                                           BadCase{"Thousands", "1,000"},
                                           BadCase{"TrailingText", "12mm"},
                                           BadCase{"FullWidth", "３００"},
                                           BadCase{"DoubleSign", "+-1"}, BadCase{"Infinity", "inf"},
                                           BadCase{"NaN", "nan"}, BadCase{"Overflow", "1e999"}),
                         [](const auto& row) { return row.param.name; });

// ParseInteger reports failure as std::nullopt instead of throwing, so value holds the expected
// optional directly.
struct IntegerCase {
    const char* name;
    const char* text;
    std::optional<int> value;
};

class ParseIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerTest, ReadsOrRefuses) {
    EXPECT_EQ(ParseInteger(GetParam().text), GetParam().value);
}

// Blanks around the digits are allowed, but a decimal point, trailing text, a hex prefix or
// 4294967296, past the range of int, all give nullopt.
INSTANTIATE_TEST_SUITE_P(Settings, ParseIntegerTest,
                         ::testing::Values(IntegerCase{"Plain", "336", 336},
                                           IntegerCase{"Negative", "-20", -20},
                                           IntegerCase{"Blanks", " 7 ", 7},
                                           IntegerCase{"Empty", "", std::nullopt},
                                           IntegerCase{"Decimal", "1.0", std::nullopt},
                                           IntegerCase{"TrailingText", "12abc", std::nullopt},
                                           IntegerCase{"Hex", "0x10", std::nullopt},
                                           IntegerCase{"TooLarge", "4294967296", std::nullopt}),
                         [](const auto& row) { return row.param.name; });

// PowerOfTenText(n) is 10 to the n written as plain digits, with no exponent or decimal point.
TEST(PowerOfTenText, WritesPlainDecimals) {
    EXPECT_EQ(PowerOfTenText(0), "1");
    EXPECT_EQ(PowerOfTenText(1), "10");
    EXPECT_EQ(PowerOfTenText(2), "100");
    EXPECT_EQ(PowerOfTenText(3), "1000");
}

// A full stop is appended only when the text does not already end in one, and empty text stays
// empty.
TEST(WithFullStop, AddsOnlyWhenMissing) {
    EXPECT_EQ(WithFullStop("C:/x.ini に書き込めません"), "C:/x.ini に書き込めません.");
    EXPECT_EQ(WithFullStop("Done."), "Done.");
    EXPECT_EQ(WithFullStop(""), "");
}

}  // namespace
}  // namespace app
