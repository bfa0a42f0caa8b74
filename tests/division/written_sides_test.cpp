// The look-up of written sides against geom::HasSegment's scan: tricky cases, then random sides
// whose ends sit on the cell boundaries and miss each other by about the tolerance.
#include "division/written_sides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "geom/geometry.h"

namespace division {
namespace {

using geom::TAcadLine;
using geom::TAcadPoint;

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

TAcadPoint P(long double x, long double y) {
    return {x, y, 0};
}

struct Row {
    const char* name;
    std::vector<TAcadLine> written;
    TAcadLine query;
    bool found;
};

const Row kRows[] = {
    {"Same", {{P(0, 0), P(10, 0)}}, {P(0, 0), P(10, 0)}, true},
    {"Reversed", {{P(0, 0), P(10, 0)}}, {P(10, 0), P(0, 0)}, true},
    {"ReversedWithinTolerance",
     {{P(0, 0), P(10, 0)}},
     {P(10.0009L, -0.0009L), P(0.0009L, 0)},
     true},
    // These ends lie on either side of 0, of 0.002 and of 0.064 (cells are 64 tolerances wide).
    {"AcrossZero", {{P(-0.0004L, -0.0004L), P(5, 5)}}, {P(0.0005L, 0.0005L), P(5, 5)}, true},
    {"AcrossACellBoundary", {{P(0.0019L, 3), P(7, 0.0021L)}}, {P(0.0021L, 3), P(7, 0.0019L)}, true},
    {"AcrossACellBoundaryReversed",
     {{P(0.0011L, 0.0011L), P(-1, -1)}},
     {P(-1, -1), P(0.00201L, 0.00201L)},
     true},
    {"AcrossTheCellWidth", {{P(0.0639L, 1), P(2, 0.0641L)}}, {P(0.0645L, 1), P(2, 0.0635L)}, true},
    {"AcrossTheCellWidthReversed",
     {{P(0.1285L, -0.0637L), P(-1, -1)}},
     {P(-1, -1), P(0.1277L, -0.0643L)},
     true},
    // Ends just short of the tolerance apart across a cell edge, the far one as far into its
    // cell as it can be: a neighbour must be looked in from either side.
    {"AcrossTheCellWidthByNearlyTheTolerance",
     {{P(0.0639996L, -0.0640004L), P(3, 3)}},
     {P(0.0649991L, -0.0630009L), P(3, 3)},
     true},
    {"AcrossTheCellWidthByNearlyTheToleranceReversed",
     {{P(3, 3), P(-0.0649991L, 0.1289991L)}},
     {P(-0.0639996L, 0.1279996L), P(3, 3)},
     true},
    {"JustOutsideAcrossTheCellWidth", {{P(0.0634L, 1), P(2, 2)}}, {P(0.0645L, 1), P(2, 2)}, false},
    {"TwoCellsAway", {{P(0.0019L, 0), P(1, 1)}}, {P(0.0041L, 0), P(1, 1)}, false},
    {"ToleranceIsStrict", {{P(0, 0), P(10, 0)}}, {P(0, 0), P(10.001L, 0)}, false},
    // Closer to the tolerance than the double-precision comparison can tell, on either side.
    {"JustWithinTheTolerance", {{P(0, 0), P(10, 0)}}, {P(0.0009999L, 0), P(10, 0)}, true},
    {"JustOutsideTheTolerance", {{P(0, 0), P(10, 0)}}, {P(0, -0.0010001L), P(10, 0)}, false},
    // Beyond what double precision compares closely enough, though cells still reach.
    {"FarBeyondDoublePrecision",
     {{P(3e9L, 1), P(3e9L + 5, 1)}},
     {P(3e9L + 5.0009L, 1), P(3e9L - 0.0009L, 1.0009L)},
     true},
    {"FarBeyondDoublePrecisionJustOutside",
     {{P(3e9L, 1), P(3e9L + 5, 1)}},
     {P(3e9L + 0.0010001L, 1), P(3e9L + 5, 1)},
     false},
    {"EndsOfDifferentSides",
     {{P(0, 0), P(10, 0)}, {P(10, 0), P(10, 10)}},
     {P(0, 0), P(10, 10)},
     false},
    {"ZeroLength", {{P(3, 3), P(3, 3)}}, {P(3.0005L, 2.9995L), P(2.9995L, 3)}, true},
    {"ZeroLengthOnlyMatchesZeroLength", {{P(3, 3), P(3, 3)}}, {P(3, 3), P(3, 4)}, false},
    {"FarFromTheOrigin",
     {{P(-35000.0011L, 12000), P(-34990, 12000.0019L)}},
     {P(-34990, 12000.0021L), P(-35000.0002L, 12000)},
     true},
    // Coordinates with no cell are tried on every look-up.
    {"Huge", {{P(1e17L, 0), P(1, 1)}}, {P(1e17L + 1e-4L, 0), P(1, 1)}, true},
    {"HugeReversed", {{P(1, 1), P(0, -1e30L)}}, {P(0, -1e30L), P(1, 1)}, true},
    // x / 0.064 is just below 1e15 for the first end and just above it for the second, where
    // cells end; they are 0.0008 apart.
    {"OnTheCellsLimit",
     {{P(64000000000000.0009L, 0), P(1, 1)}},
     {P(64000000000000.0017L, 0), P(1, 1)},
     true},
    {"OnTheCellsLimitReversed",
     {{P(64000000000000.0009L, 0), P(1, 1)}},
     {P(1, 1), P(64000000000000.0017L, 0)},
     true},
    {"PastTheCellsLimit",
     {{P(1, 1), P(0, -64000000000000.0017L)}},
     {P(0, -64000000000000.0009L), P(1, 1)},
     true},
    {"Infinite", {{P(kInf, 0), P(1, 1)}}, {P(kInf, 0), P(1, 1)}, false},
    {"NaN", {{P(kNaN, 0), P(1, 1)}}, {P(kNaN, 0), P(1, 1)}, false},
    {"Empty", {}, {P(0, 0), P(1, 1)}, false},
};

class WrittenSidesRows : public ::testing::TestWithParam<Row> {};

TEST_P(WrittenSidesRows, FindsWhatTheScanFinds) {
    const Row& row = GetParam();
    WrittenSides sides;
    for (const TAcadLine& line : row.written) {
        sides.Add(line.st, line.ed);
    }
    const bool scanned = geom::HasSegment(row.query.st, row.query.ed, row.written,
                                          static_cast<int>(row.written.size()), kSideTolerance);
    EXPECT_EQ(scanned, row.found);
    EXPECT_EQ(sides.Has(row.query.st, row.query.ed), row.found);
}

std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(WrittenSides, WrittenSidesRows, ::testing::ValuesIn(kRows), RowName);

// Ends on lattices (the tolerance's and the cells' width), jittered by up to about the tolerance,
// so that matches straddle cells in every direction; the sides are looked up as they are written.
TEST(WrittenSides, MatchesTheScanOnJitteredLattices) {
    for (const long double spacing : {0.002L, 0.064L}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            std::mt19937 rng(seed);
            std::uniform_int_distribution<int> node(-3, 3);
            std::uniform_real_distribution<double> jitter(-0.0012, 0.0012);
            const auto point = [&] {
                return P(node(rng) * spacing + jitter(rng), node(rng) * spacing + jitter(rng));
            };
            WrittenSides sides;
            std::vector<TAcadLine> written;
            int hits = 0;
            for (int i = 0; i < 3000; ++i) {
                const TAcadPoint a = point(), b = point();
                const bool scanned = geom::HasSegment(
                    a, b, written, static_cast<int>(written.size()), kSideTolerance);
                ASSERT_EQ(sides.Has(a, b), scanned) << "spacing " << static_cast<double>(spacing)
                                                    << " seed " << seed << " side " << i;
                hits += scanned;
                if (!scanned) {
                    sides.Add(a, b);
                    written.push_back({a, b});
                }
            }
            EXPECT_GT(hits, 100);
            EXPECT_EQ(sides.Sides().size(), written.size());
        }
    }
}

// Sides added other than the one just looked up (reversed, or another pair), into a table
// reserved too small, so that it grows while chains are long.
TEST(WrittenSides, MatchesTheScanWhenOtherSidesAreAdded) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> node(-2, 2);
    std::uniform_real_distribution<double> jitter(-0.0012, 0.0012);
    const auto point = [&] {
        return P(node(rng) * 0.064L + jitter(rng), node(rng) * 0.002L + jitter(rng));
    };
    WrittenSides sides;
    sides.Reserve(20);
    std::vector<TAcadLine> written;
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const TAcadPoint a = point(), b = point();
        const bool scanned =
            geom::HasSegment(a, b, written, static_cast<int>(written.size()), kSideTolerance);
        ASSERT_EQ(sides.Has(a, b), scanned) << "side " << i;
        hits += scanned;
        const TAcadLine added = i % 2 == 0 ? TAcadLine{b, a} : TAcadLine{point(), point()};
        sides.Add(added.st, added.ed);
        written.push_back(added);
    }
    EXPECT_GT(hits, 100);
    EXPECT_EQ(sides.Sides().size(), written.size());
}

// Look-ups readied ahead as a division readies a triangle's sides, some in another order, some
// never made, some made without being readied, with the table growing meanwhile: the answers are
// the scan's.
TEST(WrittenSides, MatchesTheScanWithLookUpsReadied) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> node(-3, 3);
    std::uniform_real_distribution<double> jitter(-0.0012, 0.0012);
    std::uniform_int_distribution<int> choice(0, 9);
    const auto point = [&] {
        return P(node(rng) * 0.064L + jitter(rng), node(rng) * 0.002L + jitter(rng));
    };
    std::vector<TAcadLine> queries;
    for (int t = 0; t < 1000; ++t) {
        const TAcadPoint a = point(), b = point(), c = point();
        queries.insert(queries.end(), {{a, b}, {b, c}, {c, a}});
    }
    WrittenSides sides;
    std::vector<TAcadLine> written;
    const auto expect = [&](std::size_t q) {
        if (q < queries.size()) {
            const int how = choice(rng);
            if (how == 0) {
                sides.Expect(queries[q].ed, queries[q].st);
            } else if (how == 1) {
                sides.Expect(point(), point());
            } else if (how != 2) {
                sides.Expect(queries[q].st, queries[q].ed);
            }
        }
    };
    for (std::size_t q = 0; q < 6; ++q) {
        expect(q);
    }
    int hits = 0;
    for (std::size_t q = 0; q < queries.size(); ++q) {
        expect(q + 6);
        const TAcadLine& query = queries[q];
        const bool scanned = geom::HasSegment(query.st, query.ed, written,
                                              static_cast<int>(written.size()), kSideTolerance);
        ASSERT_EQ(sides.Has(query.st, query.ed), scanned) << "look-up " << q;
        hits += scanned;
        if (!scanned) {
            sides.Add(query.st, query.ed);
            written.push_back(query);
        }
    }
    EXPECT_GT(hits, 100);
}

// A coordinate's cell spans, as std::floor of the quotient gives them, where integers, halves
// (which round to even), signs and the limit of 1e15 cells meet.
TEST(CellSpans, MatchTheFloorOfTheQuotient) {
    const auto reference = [](long double q, long double reach) -> std::optional<CellSpan> {
        const long double floor = std::floor(q);
        if (!(std::fabs(floor) < 1.0e15L)) {
            return std::nullopt;
        }
        const long double fraction = q - floor;
        return CellSpan{static_cast<std::int64_t>(floor), fraction < reach ? -1 : 0,
                        fraction > 1 - reach ? 1 : 0};
    };
    const long double quotients[] = {0.0L,
                                     -0.0L,
                                     0.5L,
                                     1.5L,
                                     2.5L,
                                     -0.5L,
                                     -1.5L,
                                     -2.5L,
                                     -3.0L,
                                     7.0L,
                                     std::nextafter(7.0L, 0.0L),
                                     std::nextafter(-7.0L, 0.0L),
                                     std::nextafter(-7.0L, -8.0L),
                                     0.01L,
                                     0.99L,
                                     -0.01L,
                                     -0.99L,
                                     -1e-30L,
                                     1e-4000L,
                                     -35000.0L / 0.064L,
                                     999'999'999'999'999.5L,
                                     999'999'999'999'999.0L,
                                     1.0e15L,
                                     -999'999'999'999'999.0L,
                                     -999'999'999'999'999.5L,
                                     -1.0e15L,
                                     123'456'789'012.75L,
                                     -123'456'789'012.25L,
                                     1e300L,
                                     -1e4000L,
                                     kInf,
                                     -kInf,
                                     kNaN};
    for (const long double q : quotients) {
        for (const long double reach : {0.0656L, 0.5L}) {
            const std::optional<CellSpan> expected = reference(q, reach);
            const std::optional<CellSpan> got = CellSpanOf(q, 1.0L, reach);
            ASSERT_EQ(got.has_value(), expected.has_value()) << static_cast<double>(q);
            if (expected) {
                EXPECT_EQ(got->cell, expected->cell) << static_cast<double>(q);
                EXPECT_EQ(got->first, expected->first) << static_cast<double>(q);
                EXPECT_EQ(got->last, expected->last) << static_cast<double>(q);
            }
        }
    }
}

}  // namespace
}  // namespace division
