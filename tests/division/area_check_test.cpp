// The check line of a division on triangles of known areas, by both methods of the table.
#include "division/area_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "geom/rounding.h"
#include "support/row_name.h"

namespace division {
namespace {

using geom::TAcadPoint;
using geom::TAcadTriangle;

struct CheckRow {
    std::string name;
    std::vector<TAcadPoint> boundary;
    std::vector<TAcadTriangle> triangles;
    table::AreaMethod method;
    table::Digits area;
    std::string line;
};

// A thin triangle of 6.17 m² and one of 4.5 m², in millimetres: the sides rounded to
// centimetres move the half-perimeter areas to 6.1521 and 4.4954; base × height gives
// 10.00 × 1.23 and 3.48 × 2.59.
const std::vector<TAcadPoint> kBent{{0, 0, 0}, {10000, 0, 0}, {3000, 1234, 0}, {0, 3000, 0}};
const std::vector<TAcadTriangle> kBentTriangles{
    {{0, 0, 0}, {10000, 0, 0}, {3000, 1234, 0}},
    {{0, 0, 0}, {3000, 1234, 0}, {0, 3000, 0}},
};
// A 4 m × 3 m rectangle, clockwise, as two 3-4-5 triangles: nothing to round.
const std::vector<TAcadPoint> kRectangle{{0, 0, 0}, {0, 3000, 0}, {4000, 3000, 0}, {4000, 0, 0}};
const std::vector<TAcadTriangle> kRectangleTriangles{
    {{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}},
    {{0, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}},
};

class AreaCheck : public ::testing::TestWithParam<CheckRow> {};

TEST_P(AreaCheck, ComparesTheCoordinateAreaWithTheTablesTotal) {
    const CheckRow& row = GetParam();
    table::TableSettings settings;
    settings.method = row.method;
    settings.scale = 1000;
    settings.length = {2, geom::kRoundHalfUp};
    settings.area = row.area;
    settings.final = {2, geom::kRoundHalfUp};
    EXPECT_EQ(AreaCheckLine(row.boundary, row.triangles, settings), row.line);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AreaCheck,
    ::testing::Values(
        CheckRow{"HeronRoundedSides",
                 kBent,
                 kBentTriangles,
                 table::AreaMethod::Heron,
                 {4, geom::kRoundHalfUp},
                 "検算: 座標面積 10.6700 / 三角形計 10.6475 / 差 -0.0225"},
        CheckRow{"BaseHeightHalfOfTheSum",
                 kBent,
                 kBentTriangles,
                 table::AreaMethod::BaseHeight,
                 {4, geom::kRoundHalfUp},
                 "検算: 座標面積 10.6700 / 三角形計 10.6566 / 差 -0.0134"},
        CheckRow{"AreaDigitsTruncated",
                 kBent,
                 kBentTriangles,
                 table::AreaMethod::Heron,
                 {2, geom::kTruncate},
                 "検算: 座標面積 10.67 / 三角形計 10.64 / 差 -0.03"},
        CheckRow{"AreaDigitsRoundedUp",
                 kBent,
                 kBentTriangles,
                 table::AreaMethod::BaseHeight,
                 {1, geom::kRoundUp},
                 "検算: 座標面積 10.7 / 三角形計 10.7 / 差 0.0"},
        CheckRow{"ClockwiseAndExact",
                 kRectangle,
                 kRectangleTriangles,
                 table::AreaMethod::Heron,
                 {4, geom::kRoundHalfUp},
                 "検算: 座標面積 12.0000 / 三角形計 12.0000 / 差 0.0000"},
        // Only one of the rectangle's triangles: the sum falls short, the sign shows it.
        CheckRow{"TrianglesShortOfTheBoundary",
                 kRectangle,
                 {kRectangleTriangles[0]},
                 table::AreaMethod::Heron,
                 {4, geom::kRoundHalfUp},
                 "検算: 座標面積 12.0000 / 三角形計 6.0000 / 差 -6.0000"},
        CheckRow{"TrianglesBeyondTheBoundary",
                 {kBent.begin(), kBent.begin() + 3},
                 kBentTriangles,
                 table::AreaMethod::BaseHeight,
                 {3, geom::kRoundHalfUp},
                 "検算: 座標面積 6.170 / 三角形計 10.657 / 差 +4.487"}),
    korvo::testing::RowName());

}  // namespace
}  // namespace division
