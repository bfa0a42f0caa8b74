// Variant readers: the automation model's conversions and its refusals.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "cad/automation.h"

namespace cad {
namespace {

// Blank padding and a leading plus sign are accepted in text. A text holding a real goes through
// the same half-to-even rounding, so "0.5" gives 0.
TEST(VariantToInt, ConvertsNumbersAndTextsRoundingHalfToEven) {
    struct Case {
        const char* name;
        Variant value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"empty", Variant{}, 0},
        {"16-bit", std::int16_t{-3}, -3},
        {"32-bit", std::int32_t{70000}, 70000},
        {"real rounds half to even, down", 2.5, 2},
        {"real rounds half to even, up", 3.5, 4},
        {"real rounds to nearest", -1.6, -2},
        {"text", std::string(" 12 "), 12},
        {"text with a sign", std::string("+7"), 7},
        {"text of a real", std::string("0.5"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VariantToInt(c.value), c.expected);
    }
}

// 3e9 exceeds the int32 maximum of 2147483647. Texts with trailing characters, no digits or a NaN
// spelling are refused, like a NaN real and a point. Streaming the alternative's index names the
// failing case.
TEST(VariantToInt, RefusesWhatIsNoNumberOrDoesNotFit) {
    const Variant refused[] = {std::string("abc"),
                               std::string(""),
                               std::string("1x"),
                               std::string("nan"),
                               3e9,
                               Point3{1, 2, 3},
                               std::numeric_limits<double>::quiet_NaN()};
    for (const Variant& value : refused) {
        EXPECT_THROW(VariantToInt(value), AutomationError) << value.index();
    }
}

// The empty variant reads as 0.0. Text must use a dot as the decimal separator, and an infinity
// spelling is refused like a point.
TEST(VariantToDouble, ConvertsNumbersAndTexts) {
    EXPECT_EQ(VariantToDouble(Variant{}), 0.0);
    EXPECT_EQ(VariantToDouble(std::int16_t{4}), 4.0);
    EXPECT_EQ(VariantToDouble(std::int32_t{-9}), -9.0);
    EXPECT_EQ(VariantToDouble(0.25), 0.25);
    EXPECT_EQ(VariantToDouble(std::string("1.5e3")), 1500.0);
    EXPECT_THROW(VariantToDouble(std::string("1,5")), AutomationError);
    EXPECT_THROW(VariantToDouble(std::string("inf")), AutomationError);
    EXPECT_THROW(VariantToDouble(Point3{}), AutomationError);
}

// Reals are written with up to 15 significant digits and no trailing zeros: 1/3 becomes fifteen 3s
// after the point, and 0.1 stays 0.1.
TEST(VariantToString, WritesNumbersAsTheAutomationModelDoes) {
    struct Case {
        Variant value;
        const char* expected;
    };
    const Case cases[] = {
        {Variant{}, ""},
        {std::int16_t{5}, "5"},
        {std::int32_t{-12}, "-12"},
        {0.1, "0.1"},
        {1234.5, "1234.5"},
        {1.0 / 3, "0.333333333333333"},
        {std::string("H_TEXT"), "H_TEXT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VariantToString(c.value), c.expected);
    }
    EXPECT_THROW(VariantToString(Point3{}), AutomationError);
}

// Neither a number nor the empty variant converts to a point.
TEST(VariantToPoint, TakesOnlyPoints) {
    EXPECT_EQ(VariantToPoint(Point3{1, 2, 3}), (Point3{1, 2, 3}));
    EXPECT_THROW(VariantToPoint(1.0), AutomationError);
    EXPECT_THROW(VariantToPoint(Variant{}), AutomationError);
}

}  // namespace
}  // namespace cad
