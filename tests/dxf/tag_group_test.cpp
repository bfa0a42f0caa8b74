// Tag group lookups: handle, owner, subclasses, extended data, in-place edits.
#include <gtest/gtest.h>

#include "dxf/tag_group.h"

namespace dxf {
namespace {

// Builds a group from code and value pairs in the given order, with no parsing.
TagGroup Group(std::initializer_list<std::pair<int, const char*>> tags) {
    TagGroup group;
    for (const auto& [code, value] : tags) {
        group.tags.emplace_back(code, value);
    }
    return group;
}

// The reactor block holds a 330 of its own before the real owner, and the extended data has two
// applications, the second with a 1002 brace pair; counted from 0, QCAD's 1001 is tag 11.
const TagGroup kLine = Group({
    {0, "LINE"},
    {5, "2F"},
    {102, "{ACAD_REACTORS"},
    {330, "99"},
    {102, "}"},
    {330, "1F"},
    {100, "AcDbEntity"},
    {8, "0"},
    {100, "AcDbLine"},
    {10, "1.0"},
    {20, "2.0"},
    {1001, "QCAD"},
    {1000, "a"},
    {1001, "PE_URL"},
    {1000, "http://x"},
    {1002, "{"},
    {1071, "1"},
    {1002, "}"},
});

TEST(TagGroup, Lookups) {
    EXPECT_EQ(kLine.Type(), "LINE");
    EXPECT_EQ(kLine.Handle(), "2F");
    EXPECT_EQ(kLine.Owner(), "1F");  // not the reactor inside {ACAD_REACTORS
    EXPECT_EQ(kLine.Subclasses(), (std::vector<std::string_view>{"AcDbEntity", "AcDbLine"}));
    EXPECT_EQ(kLine.Get(8), "0");
    EXPECT_EQ(kLine.Get(62), std::nullopt);
    // XDataStart is the index of the first 1001 tag, 11 here, since tags 0 through 10 come before
    // it.
    EXPECT_EQ(kLine.XDataStart(), 11u);
    const auto blocks = kLine.XData();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].app, "QCAD");
    EXPECT_EQ(blocks[0].begin, 11u);
    // end is exclusive: QCAD's block covers tags 11 and 12 and stops where PE_URL's 1001 sits at
    // 13.
    EXPECT_EQ(blocks[0].end, 13u);
    EXPECT_EQ(blocks[1].app, "PE_URL");
    EXPECT_EQ(blocks[1].end, kLine.tags.size());
    // Application names match regardless of case.
    EXPECT_TRUE(kLine.FindXData("pe_url").has_value());
    EXPECT_FALSE(kLine.FindXData("ACAD").has_value());
}

TEST(TagGroup, DimStyleHandleIs105) {
    // For a DIMSTYLE entry the handle is read from 105 and the later 5 is ignored, while a TABLE
    // head named DIMSTYLE still uses 5.
    const TagGroup style = Group({{0, "DIMSTYLE"}, {105, "27"}, {2, "Standard"}, {5, "ARROW"}});
    EXPECT_EQ(style.Handle(), "27");
    const TagGroup table = Group({{0, "TABLE"}, {2, "DIMSTYLE"}, {5, "A"}});
    EXPECT_EQ(table.Handle(), "A");
}

std::vector<int> Codes(const TagGroup& group) {
    std::vector<int> codes;
    for (const Tag& tag : group.tags) {
        codes.push_back(tag.Code());
    }
    return codes;
}

TEST(TagGroup, EditsInPlace) {
    TagGroup line = kLine;
    // Setting an existing code replaces only its value, so the sequence of codes stays the same.
    line.Set(8, "WALLS");
    EXPECT_EQ(line.Get(8), "WALLS");
    EXPECT_EQ(Codes(line), Codes(kLine));

    // A code the group lacks is inserted at index 11, before the first 1001, which pushes QCAD's
    // block start from 11 to 12.
    line.Set(62, "1");  // new tags go before the extended data
    EXPECT_EQ(line.tags[11].Code(), 62);
    EXPECT_EQ(line.FindXData("QCAD")->begin, 12u);

    // SetOwner changes the 330 at index 5 and leaves the 99 inside the reactor block at index 3
    // alone.
    line.SetOwner("20");
    EXPECT_EQ(line.tags[5].Value(), "20");
    EXPECT_EQ(line.tags[3].Value(), "99");
}

TEST(TagGroup, AddsHandleAndOwnerWhereAutoCadPutsThem) {
    TagGroup entity = Group({{0, "LINE"}, {100, "AcDbEntity"}, {8, "0"}});
    // Handle and owner go straight after the type tag, before the AcDbEntity marker, whatever
    // order they are set in.
    entity.SetHandle("A0");
    entity.SetOwner("1F");
    EXPECT_EQ(Codes(entity), (std::vector<int>{0, 5, 330, 100, 8}));
    EXPECT_EQ(entity.Owner(), "1F");
}

}  // namespace
}  // namespace dxf
