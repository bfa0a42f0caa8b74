// Extended data through the automation interface: the round trip of the triangle record with its
// application registered on the way, replacement per application, and the checks on each group.
#include <gtest/gtest.h>

#include "support/row_name.h"

#include "support/embedded_host.h"

namespace host {
namespace {

using korvo::testing::EmbeddedHost;

cad::GroupData Record(const char* app, cad::Point3 lengths) {
    return {{1001, 1010}, {std::string(app), lengths}};
}

TEST(XData, RoundTripRegistersTheApplication) {
    EmbeddedHost f;
    const auto text = f.doc().ModelSpace()->AddText("7", {1, 1, 0}, 400);
    ASSERT_EQ(f.drawing->FindApp("LT_KORVO"), nullptr);
    text->SetXData(Record("LT_KORVO", {4, 5, 3}));
    ASSERT_NE(f.drawing->FindApp("LT_KORVO"), nullptr);
    const auto back = f.doc().ObjectIdToObject(text->ObjectID())->GetXData("LT_KORVO");
    EXPECT_EQ(back.codes, (std::vector<std::int16_t>{1001, 1010}));
    ASSERT_EQ(back.values.size(), 2u);
    EXPECT_EQ(std::get<std::string>(back.values[0]), "LT_KORVO");
    EXPECT_EQ(std::get<cad::Point3>(back.values[1]), (cad::Point3{4, 5, 3}));
    // Application names compare ignoring case; an unknown one has no data.
    EXPECT_EQ(text->GetXData("lt_korvo").codes.size(), 2u);
    EXPECT_TRUE(text->GetXData("OTHER").empty());
}

TEST(XData, EachApplicationIsReplacedOnItsOwn) {
    EmbeddedHost f;
    const auto text = f.doc().ModelSpace()->AddText("7", {1, 1, 0}, 400);
    text->SetXData(Record("LT_KORVO", {4, 5, 3}));
    text->SetXData(
        {{1001, 1000, 1070}, {std::string("OTHER"), std::string("x"), std::int32_t{12}}});
    text->SetXData(Record("LT_KORVO", {5, 3, 4}));
    const auto all = text->GetXData("");
    EXPECT_EQ(all.codes, (std::vector<std::int16_t>{1001, 1010, 1001, 1000, 1070}));
    EXPECT_EQ(std::get<cad::Point3>(all.values[1]), (cad::Point3{5, 3, 4}));
    // A 32-bit value given for 1070 is kept as the 16-bit integer that group holds.
    EXPECT_EQ(std::get<std::int16_t>(all.values[4]), 12);
    // An application name alone removes that application's data.
    text->SetXData({{1001}, {std::string("OTHER")}});
    EXPECT_EQ(text->GetXData("").codes.size(), 2u);
}

struct BadXDataCase {
    const char* name;
    cad::GroupData data;
};

class BadXDataTest : public ::testing::TestWithParam<BadXDataCase> {};

TEST_P(BadXDataTest, IsRefusedAndChangesNothing) {
    EmbeddedHost f;
    const auto text = f.doc().ModelSpace()->AddText("7", {1, 1, 0}, 400);
    text->SetXData(Record("LT_KORVO", {4, 5, 3}));
    EXPECT_THROW(text->SetXData(GetParam().data), cad::AutomationError);
    EXPECT_EQ(text->GetXData("").codes, (std::vector<std::int16_t>{1001, 1010}));
}

const BadXDataCase kBad[] = {
    {"NoApplicationFirst", {{1010}, {cad::Point3{}}}},
    {"CountsDiffer", {{1001, 1040}, {std::string("A")}}},
    {"PointGivenAsText", {{1001, 1010}, {std::string("A"), std::string("1,2")}}},
    {"RealGivenAsText", {{1001, 1040}, {std::string("A"), std::string("1.5")}}},
    {"Int16OutOfRange", {{1001, 1070}, {std::string("A"), std::int32_t{40000}}}},
    {"UnbalancedBrace", {{1001, 1002}, {std::string("A"), std::string("{")}}},
    {"HandleNotHex", {{1001, 1005}, {std::string("A"), std::string("XYZ")}}},
    {"UnknownCode", {{1001, 1099}, {std::string("A"), std::string("x")}}},
    {"InvalidApplicationName", {{1001, 1000}, {std::string("A*B"), std::string("x")}}},
    {"TextTooLong", {{1001, 1000}, {std::string("A"), std::string(256, 'x')}}},
};

INSTANTIATE_TEST_SUITE_P(Groups, BadXDataTest, ::testing::ValuesIn(kBad),
                         korvo::testing::RowName());

}  // namespace
}  // namespace host
