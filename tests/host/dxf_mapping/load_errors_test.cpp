// Malformed drawings: one error naming the line at fault, and no drawing at all; records the
// model keeps as they came are never refused for their values.
#include <gtest/gtest.h>

#include "dxf/error.h"
#include "dxf_mapping_support.h"
#include "support/dxf_text.h"
#include "support/row_name.h"

namespace dxf_mapping {
namespace {

using korvo::testing::Dxf;

struct BadCase {
    const char* name;
    std::string dxf;
    std::size_t line;
    const char* message;  // part of the message
};

std::string InEntities(std::initializer_list<std::pair<int, std::string_view>> record) {
    std::string text = Dxf({{0, "SECTION"}, {2, "ENTITIES"}});
    text += Dxf(record);
    return text + Dxf({{0, "ENDSEC"}, {0, "EOF"}});
}

// Lines: "0" 1, SECTION 2, "2" 3, ENTITIES 4, then the record's code 5, its type 6, ...
const BadCase kBad[] = {
    {"LineCoordinateNotANumber",
     InEntities({{0, "LINE"}, {8, "0"}, {10, "1.0"}, {20, "abc"}, {11, "2"}, {21, "2"}}), 12,
     "number expected for group code 20"},
    {"LineCoordinateNotFinite",
     InEntities({{0, "LINE"}, {8, "0"}, {10, "1.0"}, {20, "nan"}, {11, "2"}, {21, "2"}}), 12,
     "group code 20: 'nan' is not a finite number"},
    {"TextHeightOutOfRange",
     InEntities({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1e999"}, {1, "x"}}), 14,
     "group code 40: '1e999' is not a finite number"},
    {"PolylineBulgeNotFinite",
     InEntities(
         {{0, "LWPOLYLINE"}, {90, "2"}, {10, "0"}, {20, "0"}, {42, "-inf"}, {10, "1"}, {20, "0"}}),
     14, "group code 42"},
    {"PolylineFlagsNotAnInteger",
     InEntities({{0, "LWPOLYLINE"}, {90, "1"}, {70, "one"}, {10, "0"}, {20, "0"}}), 10,
     "group code 70"},
    {"ExtendedDataRealNotFinite",
     InEntities(
         {{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"}, {1001, "LT_KORVO"}, {1040, "inf"}}),
     16, "group code 1040"},
    {"TruncatedFile", Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "0"}}), 8,
     "unexpected end of file"},
    {"MissingEndsec", Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "SECTION"}}), 5, "ENDSEC expected"},
    // Only the first of each is read, so saving would drop the second one's records.
    {"SecondEntitiesSection",
     Dxf({{0, "SECTION"},
          {2, "ENTITIES"},
          {0, "ENDSEC"},
          {0, "SECTION"},
          {2, "ENTITIES"},
          {0, "LINE"},
          {8, "0"},
          {0, "ENDSEC"},
          {0, "EOF"}}),
     10, "a second ENTITIES section"},
    {"SecondBlocksSection",
     Dxf({{0, "SECTION"},
          {2, "BLOCKS"},
          {0, "ENDSEC"},
          {0, "SECTION"},
          {2, "BLOCKS"},
          {0, "ENDSEC"},
          {0, "EOF"}}),
     10, "a second BLOCKS section"},
};

// Runs OneErrorNamingTheLine once for each row of kBad.
class BadDrawing : public ::testing::TestWithParam<BadCase> {};

// Parse must throw dxf::Error. Reaching FAIL means the malformed text produced a drawing.
TEST_P(BadDrawing, OneErrorNamingTheLine) {
    const BadCase& c = GetParam();
    try {
        DrawingFile::Parse(c.dxf);
        FAIL() << "loaded";
    } catch (const dxf::Error& e) {
        // Three checks: Line() equals the row's line, what() begins with "line N: " for that same
        // N, and what() contains the row's message fragment anywhere.
        EXPECT_EQ(e.Line(), c.line) << e.what();
        const std::string message = e.what();
        EXPECT_TRUE(message.starts_with("line " + std::to_string(c.line) + ": ")) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// The fourth argument generates each instantiated row's test name.
INSTANTIATE_TEST_SUITE_P(Drawings, BadDrawing, ::testing::ValuesIn(kBad),
                         korvo::testing::RowName());

// The throw happens inside Parse, before the assignment runs. So the object already in use keeps
// its drawing: the same shared pointer, still holding its one LINE.
TEST(BadDrawing, TheDrawingInUseStaysWhenAnotherFailsToLoad) {
    DrawingFile current = DrawingFile::Parse(
        InEntities({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}));
    const std::shared_ptr<host::Drawing> drawing = current.SharedDrawing();
    // kBad[0] is the row whose LINE coordinate is not a number.
    EXPECT_THROW(current = DrawingFile::Parse(kBad[0].dxf), dxf::Error);
    EXPECT_EQ(current.SharedDrawing(), drawing);
    // The only entity read from the first text took id 1.
    EXPECT_EQ(current.drawing().MaxId(), 1);
}

// The same kinds of value refused for LINE and TEXT (nan, 1e999, inf) are read here without error.
// The MTEXT is kept as other data, takes no points from them, and writes back exactly the text it
// came from.
TEST(BadDrawing, KeptRecordsAreNotRefusedForTheirValues) {
    const std::string text =
        InEntities({{0, "MTEXT"}, {8, "0"}, {10, "nan"}, {20, "1e999"}, {48, "inf"}, {1, "note"}});
    const DrawingFile file = DrawingFile::Parse(text);
    const host::Entity& mtext = file.drawing().Get(1);
    EXPECT_EQ(host::TypeName(mtext), "MTEXT");
    // The non-finite 10/20 pair yields no point.
    EXPECT_TRUE(std::get<host::OtherData>(mtext.geometry).points.empty());
    EXPECT_EQ(file.Serialize(), text);
}

// The embedded object's 10 is a direction (1,0,0): taken for a place it drew a line to the origin.
TEST(BadDrawing, KeptRecordsTakeNoPointsFromAnEmbeddedObject) {
    // The record's first 10/20/30 triple (500,600,0) comes before the 101 "Embedded Object" tag. A
    // second 10/20/30 triple (1,0,0) comes after it. Only the first one is expected among the
    // points.
    const DrawingFile file = DrawingFile::Parse(InEntities({{0, "MTEXT"},
                                                            {8, "0"},
                                                            {100, "AcDbEntity"},
                                                            {100, "AcDbMText"},
                                                            {10, "500"},
                                                            {20, "600"},
                                                            {30, "0"},
                                                            {1, "X"},
                                                            {101, "Embedded Object"},
                                                            {70, "1"},
                                                            {10, "1"},
                                                            {20, "0"},
                                                            {30, "0"},
                                                            {11, "500"},
                                                            {21, "600"},
                                                            {31, "0"}}));
    const auto& points = std::get<host::OtherData>(file.drawing().Get(1).geometry).points;
    // ASSERT rather than EXPECT, so points[0] is never read from an empty vector.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], (cad::Point3{500.0, 600.0, 0.0}));
}

// Load on a path that does not exist must throw dxf::Error, and its message must contain the path
// as given.
TEST(BadDrawing, MissingFileNamesIt) {
    try {
        DrawingFile::Load("/nonexistent/parcel.dxf");
        FAIL() << "loaded";
    } catch (const dxf::Error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/parcel.dxf"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace dxf_mapping
