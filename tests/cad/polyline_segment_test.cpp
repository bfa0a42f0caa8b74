// The picked polyline segment: nearest foot, closing segment direction, extents bound.
#include "cad/polyline_segment.h"

#include <gtest/gtest.h>

#include "support/recording_host.h"

namespace cad {
namespace {

using geom::TAcadPoint;
using korvo::testing::HostFixture;

// The polyline handed to the search: only its coordinates and closure are read. Any flat array,
// also one no CAD program hands out (an odd trailing value).
class PolylineValue : public LWPolyline {
  public:
    PolylineValue(std::vector<double> coords, bool closed)
        : coords_(std::move(coords)), closed_(closed) {}
    // Returns the array exactly as given, so an odd length reaches the search untouched; vertex i
    // is the pair at indices 2i and 2i+1.
    std::vector<double> Coordinates() const override { return coords_; }
    bool Closed() const override { return closed_; }
    ObjectId ObjectID() const override { return 1; }
    // The remaining overrides return empty or fixed values and change nothing, so the search can
    // neither see nor alter anything beyond coordinates and closure.
    GroupData GetXData(const std::string&) const override { return {}; }
    void SetXData(const GroupData&) override {}
    void Delete() override {}
    std::string EntityName() const override { return "AcDbPolyline"; }
    std::string Layer() const override { return "0"; }
    void Layer(const std::string&) override {}
    void Update() override {}
    void Rotate(const Point3&, double) override {}
    void Erase() override {}

  private:
    std::vector<double> coords_;
    bool closed_;
};

// A drawing whose extents run from min to max: one line across them.
void WithExtents(HostFixture& host, Point3 min, Point3 max) {
    // The drawing's extents become the bounding box of this single line, so the two corners fix
    // the diagonal that limits how far a foot may lie from the pick.
    host.AddLine(min.x, min.y, max.x, max.y);
}

// x and y are compared within 1e-9 because the foot is a computed projection; z is compared
// exactly because it is expected to be the pick's z unchanged.
void ExpectNear(const TAcadPoint& actual, const TAcadPoint& expected) {
    EXPECT_NEAR(static_cast<double>(actual.x), static_cast<double>(expected.x), 1e-9);
    EXPECT_NEAR(static_cast<double>(actual.y), static_cast<double>(expected.y), 1e-9);
    EXPECT_EQ(actual.z, expected.z);
}

TEST(PickedPolylineSegment, FindsTheSegmentWhoseFootIsNearest) {
    struct Case {
        const char* name;
        std::vector<double> coords;
        bool closed;
        Point3 pick;
        std::optional<PolylineSegment> expected;
    };
    // Vertices (0,0), (10,0), (10,10), (0,10) as flat x,y pairs; whether the square is closed is
    // set per case.
    const std::vector<double> square = {0, 0, 10, 0, 10, 10, 0, 10};
    // A pick at (9,1) is 1 from the foot (9,0) on the first side and also 1 from (10,1) on the
    // second, and the tie goes to the first. A pick at (20,-5) projects past the end of
    // (0,0)-(10,0) and before the start of (10,0)-(10,10), so no foot lies on any segment. A pick
    // at (-1,5) on the open square only reaches (10,5) at distance 11, while closing the square
    // adds (0,0)-(0,10) with its foot (0,5) at distance 1.
    const Case cases[] = {
        {"two vertices are not enough", {0, 0, 10, 0}, false, {5, 1, 0}, std::nullopt},
        {"nearest segment",
         square,
         false,
         {5, 1, 0},
         PolylineSegment{{5, 0, 0}, {0, 0, 0}, {10, 0, 0}}},
        {"second segment",
         square,
         false,
         {9, 6, 0},
         PolylineSegment{{10, 6, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"a tie keeps the earlier segment",
         square,
         false,
         {9, 1, 0},
         PolylineSegment{{9, 0, 0}, {0, 0, 0}, {10, 0, 0}}},
        {"beyond the end of every segment",
         {0, 0, 10, 0, 10, 10},
         false,
         {20, -5, 0},
         std::nullopt},
        {"open polyline has no closing segment",
         square,
         false,
         {-1, 5, 0},
         PolylineSegment{{10, 5, 0}, {10, 0, 0}, {10, 10, 0}}},
        {"closing segment runs from the first vertex to the last",
         square,
         true,
         {-1, 5, 0},
         PolylineSegment{{0, 5, 0}, {0, 0, 0}, {0, 10, 0}}},
        {"foot carries the pick's z, vertices z 0",
         square,
         false,
         {5, 1, 7},
         PolylineSegment{{5, 0, 7}, {0, 0, 0}, {10, 0, 0}}},
        {"an odd trailing coordinate is no vertex",
         {0, 0, 10, 0, 10, 10, 99},
         false,
         {5, 1, 0},
         PolylineSegment{{5, 0, 0}, {0, 0, 0}, {10, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostFixture host;
        // Extents from (-100,-100) to (100,100) give a diagonal near 283, far beyond any distance
        // in these cases, so the bound rejects none of them.
        WithExtents(host, {-100, -100, 0}, {100, 100, 0});
        const PolylineValue polyline(c.coords, c.closed);
        const auto found = PickedPolylineSegment(host.doc(), polyline, c.pick);
        // Checking presence first with ASSERT stops the case before a missing optional could be
        // dereferenced.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            ExpectNear(found->foot, c.expected->foot);
            EXPECT_EQ(found->segSt, c.expected->segSt);  // vertices are copied, not computed
            EXPECT_EQ(found->segEd, c.expected->segEd);
        }
    }
}

// Extents (0,0)-(3,4) give a diagonal of 5. The pick (5,5) has its nearest feet (5,0) and (10,5)
// both exactly 5 away and gets nothing. The pick (5,4.9) has (5,0) at 4.9 and is found. So a foot
// at exactly the diagonal's length is rejected.
TEST(PickedPolylineSegment, IgnoresFeetFartherThanTheExtentsDiagonal) {
    HostFixture host;
    WithExtents(host, {0, 0, 0}, {3, 4, 0});  // 5 across
    const PolylineValue polyline({0, 0, 10, 0, 10, 10}, false);
    EXPECT_FALSE(PickedPolylineSegment(host.doc(), polyline, {5, 5, 0}).has_value());
    EXPECT_TRUE(PickedPolylineSegment(host.doc(), polyline, {5, 4.9, 0}).has_value());
}

// A failing read of either extents variable must raise AutomationError out of the search, rather
// than the search returning an empty result.
TEST(PickedPolylineSegment, AFailingReadReachesTheCaller) {
    for (const char* failing : {"EXTMIN", "EXTMAX"}) {
        SCOPED_TRACE(failing);
        HostFixture host;
        WithExtents(host, {-100, -100, 0}, {100, 100, 0});
        host.document->failingReads = {failing};
        const PolylineValue polyline({0, 0, 10, 0, 10, 10}, false);
        EXPECT_THROW(PickedPolylineSegment(host.doc(), polyline, {5, 1, 0}), AutomationError);
    }
}

}  // namespace
}  // namespace cad
