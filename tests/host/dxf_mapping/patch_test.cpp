// Changed records keep the tags the model does not interpret, in place and in order; only the
// values that changed are written.
#include <gtest/gtest.h>

#include "dxf/group_code.h"
#include "dxf/new_drawing.h"
#include "dxf_mapping_support.h"

namespace dxf_mapping {
namespace {

// Builds an entity whose tag group holds the pairs in the order given, with the values exactly as
// spelled.
dxf::Entity Record(std::initializer_list<std::pair<int, const char*>> tags) {
    dxf::Entity record;
    for (const auto& [code, value] : tags) {
        record.group.tags.emplace_back(code, value);
    }
    return record;
}

// (code, value) of every tag, trimmed.
std::vector<std::pair<int, std::string>> Tags(const dxf::TagGroup& group) {
    std::vector<std::pair<int, std::string>> tags;
    for (const dxf::Tag& tag : group.tags) {
        // Values are trimmed, so a comparison ignores padding. The one test that depends on
        // padding reads the raw Value() directly.
        tags.emplace_back(tag.Code(), std::string(dxf::Trim(tag.Value())));
    }
    return tags;
}

// Places the record in a fresh NewDrawing document, serialises the document and parses that text.
// The record is therefore read the same way a file would be. The tests below address it as entity
// 1.
DrawingFile Loaded(const dxf::Entity& record) {
    dxf::Document document = dxf::NewDrawing();
    document.Entities().push_back(record);
    return DrawingFile::Parse(document.Serialize());
}

// Returns the first entity's tags as the drawing would save them. at() throws if the saved
// document has no entities.
dxf::TagGroup Saved(const DrawingFile& file) {
    return file.ToDocument().Entities().at(0).group;
}

// Index 7 of the record is {8, "0"}. The expected result is the input with only that value
// replaced. The reactor group, the two 330 owners, 60, 420 and the QCAD extended data all stay in
// place.
TEST(Patch, LayerChangeTouchesOnlyGroup8) {
    const dxf::Entity line = Record({{0, "LINE"},
                                     {5, "40"},
                                     {102, "{ACAD_REACTORS"},
                                     {330, "1F"},
                                     {102, "}"},
                                     {330, "1F"},
                                     {100, "AcDbEntity"},
                                     {8, "0"},
                                     {60, "1"},
                                     {420, "255"},
                                     {100, "AcDbLine"},
                                     {10, "0.0"},
                                     {20, "0.0"},
                                     {30, "0.0"},
                                     {11, "5.0"},
                                     {21, "5.0"},
                                     {31, "0.0"},
                                     {1001, "QCAD"},
                                     {1000, "kept"}});
    const DrawingFile file = Loaded(line);
    // H_HEN is added as a layer before the entity is moved onto it.
    file.drawing().AddLayer("H_HEN");
    file.drawing().Modify(1, [](host::Entity& entity) { entity.layer = "H_HEN"; });
    auto expected = Tags(line.group);
    expected[7].second = "H_HEN";
    EXPECT_EQ(Tags(Saved(file)), expected);
}

// The circle has no 62 tag. Setting colour 1 must insert {62, "1"} at index 5, directly after the
// layer tag at index 4 and before {100, "AcDbCircle"}. No other tag moves.
TEST(Patch, NewColourGoesAfterTheLayer) {
    const dxf::Entity circle = Record({{0, "CIRCLE"},
                                       {5, "41"},
                                       {330, "1F"},
                                       {100, "AcDbEntity"},
                                       {8, "0"},
                                       {100, "AcDbCircle"},
                                       {10, "1.0"},
                                       {20, "2.0"},
                                       {30, "0.0"},
                                       {40, "3.0"}});
    const DrawingFile file = Loaded(circle);
    file.drawing().Modify(1, [](host::Entity& entity) { entity.color = 1; });
    auto expected = Tags(circle.group);
    expected.insert(expected.begin() + 5, {62, "1"});
    EXPECT_EQ(Tags(Saved(file)), expected);
}

// After a third vertex with bulge 0.5 is appended and the polyline is closed, several things are
// expected. 90 becomes 3. 70 becomes 129, which is the kept 128 plus the closed bit 1. The vertex
// run is rewritten as 10/20 pairs, with a 42 only after the vertex that has a bulge, and the
// input's 91 tags are absent from it. 43, 210/220/230 and the ACAD extended data keep their
// places.
TEST(Patch, PolylineVerticesReplacedInTheirPlace) {
    const dxf::Entity polyline = Record(
        {{0, "LWPOLYLINE"},     {5, "42"},    {330, "1F"},  {100, "AcDbEntity"}, {8, "0"},
         {100, "AcDbPolyline"}, {90, "2"},    {70, "128"},  {43, "0.0"},         {10, "0.0"},
         {20, "0.0"},           {91, "7"},    {10, "10.0"}, {20, "0.0"},         {91, "8"},
         {210, "0.0"},          {220, "0.0"}, {230, "1.0"}, {1001, "ACAD"},      {1000, "x"}});
    const DrawingFile file = Loaded(polyline);
    file.drawing().Modify(1, [](host::Entity& entity) {
        auto& data = std::get<host::LwPolylineData>(entity.geometry);
        data.vertices.push_back({10.0, 5.0, 0.5});
        data.closed = true;
    });
    EXPECT_EQ(Tags(Saved(file)), (std::vector<std::pair<int, std::string>>{
                                     {0, "LWPOLYLINE"},   {5, "42"},      {330, "1F"},
                                     {100, "AcDbEntity"}, {8, "0"},       {100, "AcDbPolyline"},
                                     {90, "3"},           {70, "129"},    {43, "0.0"},
                                     {10, "0.0"},         {20, "0.0"},    {10, "10.0"},
                                     {20, "0.0"},         {10, "10.0"},   {20, "5.0"},
                                     {42, "0.5"},         {210, "0.0"},   {220, "0.0"},
                                     {230, "1.0"},        {1001, "ACAD"}, {1000, "x"}}));
}

// SetXData for LT_KORVO replaces only that application's group, which is the last two tags. Its
// 1000 becomes "new" and {1040, "2.0"} is appended. The QCAD group before it is untouched.
TEST(Patch, ExtendedDataOfOneApplicationRewrittenTheOthersKept) {
    const dxf::Entity text = Record({{0, "TEXT"},
                                     {5, "43"},
                                     {330, "1F"},
                                     {100, "AcDbEntity"},
                                     {8, "0"},
                                     {100, "AcDbText"},
                                     {10, "0.0"},
                                     {20, "0.0"},
                                     {30, "0.0"},
                                     {40, "2.5"},
                                     {1, "1"},
                                     {100, "AcDbText"},
                                     {1001, "QCAD"},
                                     {1000, " padded "},
                                     {1001, "LT_KORVO"},
                                     {1000, "old"}});
    const DrawingFile file = Loaded(text);
    file.drawing().SetXData(
        1, {{1001, 1000, 1040}, {std::string("LT_KORVO"), std::string("new"), 2.0}});
    auto expected = Tags(text.group);
    expected.back().second = "new";
    expected.emplace_back(1040, "2.0");
    EXPECT_EQ(Tags(Saved(file)), expected);
    // Tags() trims, so the raw value at index 13 (the QCAD 1000 tag) checks that its surrounding
    // spaces survive.
    EXPECT_EQ(Saved(file).tags[13].Value(), " padded ");
}

TEST(Patch, UnchangedValuesKeepTheirSpelling) {
    // A modified record whose values are as they were is written byte for byte.
    const dxf::Entity line = Record({{0, "LINE"},
                                     {5, "44"},
                                     {330, "1F"},
                                     {100, "AcDbEntity"},
                                     {8, "0"},
                                     {100, "AcDbLine"},
                                     {10, "1"},
                                     {20, "+2.50"},
                                     {30, "0"},
                                     {11, "1e1"},
                                     {21, "0"},
                                     {31, "0"}});
    const DrawingFile file = Loaded(line);
    // Modify is called with a lambda that changes nothing. Spellings such as "+2.50" and "1e1"
    // would not come back from formatting the numbers anew. Equal tags therefore show that no
    // value was rewritten.
    file.drawing().Modify(1, [](host::Entity&) {});
    EXPECT_EQ(Tags(Saved(file)), Tags(line.group));
}

}  // namespace
}  // namespace dxf_mapping
