// Kept entities are picked and selected where they are drawn: read from DXF records, and across
// the corpus against ezdxf's extents of the same entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "dxf_mapping_support.h"
#include "host/model/primitives.h"
#include "host/selection/selection.h"
#include "support/dxf_text.h"
#include "support/row_name.h"

namespace dxf_mapping {
namespace {

using korvo::testing::Dxf;

// Builds a minimal DXF text for one test: a BLOCKS section only when blocks is non-empty, then an
// ENTITIES section and EOF. No header or tables are written, so the parser must accept a drawing
// made of these sections alone.
std::string Drawing(const std::string& blocks, const std::string& entities) {
    std::string text;
    if (!blocks.empty()) {
        // Blocks go before the entities so that an INSERT or DIMENSION naming a block follows that
        // block's definition in the text.
        text += Dxf({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks + Dxf({{0, "ENDSEC"}});
    }
    return text + Dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + entities +
           Dxf({{0, "ENDSEC"}, {0, "EOF"}});
}

// A hatch of the square 100..200 whose header holds its elevation point (0, 0, 0).
const std::string kHatch = Dxf(
    {{0, "HATCH"}, {100, "AcDbEntity"}, {8, "0"},    {100, "AcDbHatch"}, {10, "0"},    {20, "0"},
     {30, "0"},    {210, "0"},          {220, "0"},  {230, "1"},         {2, "SOLID"}, {70, "1"},
     {71, "0"},    {91, "1"},           {92, "3"},   {72, "0"},          {73, "1"},    {93, "4"},
     {10, "100"},  {20, "100"},         {10, "200"}, {20, "100"},        {10, "200"},  {20, "200"},
     {10, "100"},  {20, "200"},         {97, "0"},   {75, "0"},          {76, "1"},    {98, "1"},
     {10, "150"},  {20, "150"}});

// The same square as four edges, the last an arc bulging out to the left.
const std::string kEdgeHatch = Dxf(
    {{0, "HATCH"}, {100, "AcDbEntity"}, {8, "0"},    {100, "AcDbHatch"}, {10, "0"},   {20, "0"},
     {30, "0"},    {2, "SOLID"},        {70, "1"},   {71, "0"},          {91, "1"},   {92, "1"},
     {93, "4"},    {72, "1"},           {10, "100"}, {20, "100"},        {11, "200"}, {21, "100"},
     {72, "1"},    {10, "200"},         {20, "100"}, {11, "200"},        {21, "200"}, {72, "1"},
     {10, "200"},  {20, "200"},         {11, "100"}, {21, "200"},        {72, "2"},   {10, "100"},
     {20, "150"},  {40, "50"},          {50, "90"},  {51, "270"},        {73, "1"},   {97, "0"},
     {75, "0"},    {76, "1"},           {98, "0"}});

// Ten half-width characters 10 high from the top left corner (100, 100): the box runs to x 160.
const std::string kMText = Dxf({{0, "MTEXT"},
                                {100, "AcDbEntity"},
                                {8, "0"},
                                {100, "AcDbMText"},
                                {10, "100"},
                                {20, "100"},
                                {30, "0"},
                                {40, "10"},
                                {41, "0"},
                                {71, "1"},
                                {1, "ABCDE\\PFGHIJKLMNO"},
                                {101, "Embedded Object"},
                                {10, "1"},
                                {20, "0"}});

// An old-style polyline from (100, 100) to (200, 100), a half circle down through (150, 50).
const std::string kPolyline = Dxf({{0, "POLYLINE"},
                                   {8, "0"},
                                   {66, "1"},
                                   {10, "0"},
                                   {20, "0"},
                                   {30, "0"},
                                   {70, "0"},
                                   {0, "VERTEX"},
                                   {8, "0"},
                                   {10, "100"},
                                   {20, "100"},
                                   {42, "1"},
                                   {0, "VERTEX"},
                                   {8, "0"},
                                   {10, "200"},
                                   {20, "100"},
                                   {0, "SEQEND"},
                                   {8, "0"}});

// A full ellipse centred at (100, 100) with major axis (50, 0) and ratio 0.5, so its minor radius
// is 25. Its parameters run from 0 to 2π, which gives a closed curve through (100, 75) that does
// not pass through its centre.
const std::string kEllipse = Dxf({{0, "ELLIPSE"},
                                  {100, "AcDbEntity"},
                                  {8, "0"},
                                  {100, "AcDbEllipse"},
                                  {10, "100"},
                                  {20, "100"},
                                  {30, "0"},
                                  {11, "50"},
                                  {21, "0"},
                                  {31, "0"},
                                  {40, "0.5"},
                                  {41, "0"},
                                  {42, "6.283185307179586"}});

// A reference to an empty block with one attribute "12345", 10 high, at (100, 100).
const std::string kEmptyBlock = Dxf(
    {{0, "BLOCK"}, {8, "0"}, {2, "TAG"}, {70, "2"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"}, {8, "0"}});
// The INSERT sits at the origin, but its ATTRIB is placed at (100, 100). A pick that reached the
// insert point instead of the attribute's text would go wrong, and the empty block gives the
// reference nothing else to draw.
const std::string kAttributed = Dxf({{0, "INSERT"},
                                     {8, "0"},
                                     {66, "1"},
                                     {2, "TAG"},
                                     {10, "0"},
                                     {20, "0"},
                                     {0, "ATTRIB"},
                                     {8, "0"},
                                     {10, "100"},
                                     {20, "100"},
                                     {40, "10"},
                                     {1, "12345"},
                                     {2, "NO"},
                                     {70, "0"},
                                     {0, "SEQEND"},
                                     {8, "0"}});

// A dimension drawn by its block: one line from (100, 300) to (200, 300).
const std::string kDimensionBlock = Dxf({{0, "BLOCK"},
                                         {8, "0"},
                                         {2, "*D1"},
                                         {70, "1"},
                                         {10, "0"},
                                         {20, "0"},
                                         {0, "LINE"},
                                         {8, "0"},
                                         {10, "100"},
                                         {20, "300"},
                                         {11, "200"},
                                         {21, "300"},
                                         {0, "ENDBLK"},
                                         {8, "0"}});
// The definition point is (0, 0) and the text point is (150, 305), while the lines drawn come only
// from block *D1. So a hit must come from the block's line at y 300, not from the dimension's own
// points.
const std::string kDimension = Dxf({{0, "DIMENSION"},
                                    {8, "0"},
                                    {2, "*D1"},
                                    {10, "0"},
                                    {20, "0"},
                                    {11, "150"},
                                    {21, "305"},
                                    {70, "0"},
                                    {13, "100"},
                                    {23, "280"},
                                    {14, "200"},
                                    {24, "280"}});

// One parametrised pick: the DXF sections to parse, the point to pick at, and whether some entity
// is expected there.
struct PickCase {
    const char* name;
    std::string blocks;
    std::string entities;
    cad::Point3 at;
    // True when PickAt should return a non-zero id at the point.
    bool picked;
};

// Each miss point is one a wrong mapping would reach. (50, 50) lies on the line from the elevation
// point (0, 0) to the corner (100, 100). (150, 150) is the hatch's seed point inside the solid
// fill. (100, 150) is both the arc's centre and the middle of its chord, for an arc of radius 50
// from 90° to 270°. (1, 0) is the MText's embedded direction value. (0, 0) is the dimension's
// definition point.
const PickCase kPicks[] = {
    {"HatchOnItsBoundary", "", kHatch, {150, 100, 0}, true},
    {"HatchNotOnALineFromItsElevationPoint", "", kHatch, {50, 50, 0}, false},
    {"HatchNotInside", "", kHatch, {150, 150, 0}, false},
    {"HatchOnItsArcEdge", "", kEdgeHatch, {50, 150, 0}, true},
    {"HatchNotOnTheArcsChord", "", kEdgeHatch, {100, 150, 0}, false},
    {"MTextOnItsCharacters", "", kMText, {150, 93, 0}, true},
    {"MTextOnItsSecondLine", "", kMText, {105, 80, 0}, true},
    {"MTextNotBesideIt", "", kMText, {175, 93, 0}, false},
    {"MTextNotAtItsEmbeddedDirection", "", kMText, {1, 0, 0}, false},
    {"OldPolylineOnItsArc", "", kPolyline, {150, 50, 0}, true},
    {"OldPolylineNotOnALineFromItsElevationPoint", "", kPolyline, {50, 50, 0}, false},
    {"EllipseOnItsCurve", "", kEllipse, {100, 75, 0}, true},
    {"EllipseNotAtItsCentre", "", kEllipse, {100, 100, 0}, false},
    {"AttributeOnItsText", kEmptyBlock, kAttributed, {120, 105, 0}, true},
    {"AttributeNotBesideIt", kEmptyBlock, kAttributed, {140, 105, 0}, false},
    {"DimensionOnItsBlocksLine", kDimensionBlock, kDimension, {170, 300, 0}, true},
    {"DimensionNotAtItsDefinitionPoint", kDimensionBlock, kDimension, {0, 0, 0}, false},
};

class KeptPick : public ::testing::TestWithParam<PickCase> {};

TEST_P(KeptPick, TakesTheEntityWhereItIsDrawn) {
    const PickCase& c = GetParam();
    const DrawingFile file = DrawingFile::Parse(Drawing(c.blocks, c.entities));
    const host::ObjectId picked = host::PickAt(file.drawing(), c.at, 1.0, host::EntityFilter());
    // Only whether some entity was taken is compared, and 0 stands for no pick.
    EXPECT_EQ(picked != 0, c.picked);
}

INSTANTIATE_TEST_SUITE_P(Kept, KeptPick, ::testing::ValuesIn(kPicks), korvo::testing::RowName());

// The hatch, read after the line, lies behind it as a CAD program draws it.
TEST(KeptPickOrder, LineOnAHatchsBoundaryIsTakenBeforeTheHatch) {
    // The line runs along the hatch's bottom edge, so (150, 100) lies on both entities and the
    // result shows which one picking prefers.
    const std::string line =
        Dxf({{0, "LINE"}, {8, "0"}, {10, "100"}, {20, "100"}, {11, "200"}, {21, "100"}});
    const DrawingFile file = DrawingFile::Parse(Drawing("", line + kHatch));
    const host::ObjectId picked =
        host::PickAt(file.drawing(), {150, 100, 0}, 1.0, host::EntityFilter());
    // Asserted first, so that Get is never called with the id 0.
    ASSERT_NE(picked, 0);
    EXPECT_EQ(host::TypeName(file.drawing().Get(picked)), "LINE");
}

TEST(KeptWindow, HatchSelectedByAWindowAroundItsBoundary) {
    const DrawingFile file = DrawingFile::Parse(Drawing("", kHatch + kMText));
    // The window 90..210 encloses the whole square. The MText box starts at y 100 and runs down
    // past y 90 over two lines, so it is not inside, and exactly one entity must be returned.
    const auto inside = host::SelectWindow(file.drawing(), {90, 90, 0}, {210, 210, 0}, {});
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(host::TypeName(file.drawing().Get(inside[0])), "HATCH");
    // The text box crosses a window over its characters.
    const auto crossing = host::SelectCrossing(file.drawing(), {140, 92, 0}, {145, 94, 0}, {});
    ASSERT_EQ(crossing.size(), 1u);
    EXPECT_EQ(host::TypeName(file.drawing().Get(crossing[0])), "MTEXT");
}

// Every kept entity of the corpus lies where ezdxf bounds it: no piece runs to a direction, an
// elevation, a scale or a seed point. Texts are left out (their boxes are a model of the font).
TEST(KeptCorpus, PiecesStayWithinTheEntitysExtents) {
    // Extents come from a Python check script, so without ezdxf the whole corpus comparison is
    // skipped instead of failing.
    if (!test::HaveEzdxf()) {
        GTEST_SKIP() << "python3-ezdxf is not installed under /usr/bin/python3";
    }
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KORVO_CORPUS_DIR)) {
        if (entry.path().extension() != ".dxf") {
            continue;
        }
        const DrawingFile file = DrawingFile::Load(entry.path());
        // The script is given "extents <path>". A non-zero status stops the test with its output,
        // because the lines parsed below would then be meaningless.
        const auto [status, out] = test::DxfCheck("extents " + entry.path().string());
        ASSERT_EQ(status, 0) << out;
        // Counts how many objects carry each handle, for ids 1 through MaxId. A handle shared by
        // more than one object cannot be matched to a single entity and is skipped below.
        std::map<std::string, int> handles;
        for (host::ObjectId id = 1; id <= file.drawing().MaxId(); ++id) {
            ++handles[file.drawing().Get(id).handle];
        }
        std::istringstream lines(out);
        std::string handle;
        std::string type;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Each output line is read as a handle, a type name and the box x0 y0 x1 y1. Reading stops
        // at the first line that does not parse into all six fields.
        while (lines >> handle >> type >> x0 >> y0 >> x1 >> y1) {
            const host::Entity* entity = test::ByHandle(file.drawing(), handle);
            // Only entities found by handle, unique, and held as OtherData are compared. MTEXT,
            // MULTILEADER and ATTDEF are left out, as the comment above the test explains. Note
            // that handles[handle] inserts a zero count for a handle the drawing lacks, which the
            // null check already excludes.
            if (entity == nullptr || handles[handle] != 1 ||
                !std::holds_alternative<host::OtherData>(entity->geometry) || type == "MTEXT" ||
                type == "MULTILEADER" || type == "ATTDEF") {
                continue;
            }
            const host::Box2 ours = host::EntityBounds(file.drawing(), *entity);
            // An entity for which no bounds were computed has nothing to compare.
            if (ours.IsEmpty()) {
                continue;
            }
            // The tolerance is 2% of the larger side of ezdxf's box (at least 1e-6), plus 1e-9 of
            // the largest coordinate magnitude (at least 1). For a box from (0, 0) to (100, 50),
            // that is 0.02·100 + 1e-9·1 ≈ 2.000000001 on each side.
            const double slack = 0.02 * std::max({x1 - x0, y1 - y0, 1e-6}) +
                                 1e-9 * std::max({std::fabs(x0), std::fabs(y0), 1.0});
            // Names the file, handle and type in every failure message, so a stray bound can be
            // found in the corpus.
            const std::string where = entry.path().filename().string() + " " + handle + " " + type;
            EXPECT_GE(ours.min.x, x0 - slack) << where;
            EXPECT_GE(ours.min.y, y0 - slack) << where;
            EXPECT_LE(ours.max.x, x1 + slack) << where;
            EXPECT_LE(ours.max.y, y1 + slack) << where;
            ++compared;
        }
    }
    // Requires more than 20 compared entities, so that filtering or a short script output cannot
    // let the test pass while checking almost nothing.
    EXPECT_GT(compared, 20);
}

}  // namespace
}  // namespace dxf_mapping
