// The boundary finder on generated parcel maps beside GEOS (noding, polygonizing and finding the
// polygon that holds the pick), the group selection's search for triangles, and the division of
// a 10,000-vertex parcel outline, in one run.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "division/segment_triangles.h"
#include "division/triangulate.h"
#include "host/boundary/plan_segments.h"
#include "host/boundary/region_finder.h"
#include "host/model/drawing.h"

namespace {

using host::Vec2;

// Surveyed plane coordinates: a few tens of kilometres from the origin.
constexpr double kEast = -35000.0;
constexpr double kNorth = 12000.0;
constexpr double kLotWidth = 12.5;
constexpr double kLotDepth = 20.0;
constexpr double kStreet = 6.0;
constexpr int kLotsPerRow = 8;

struct ParcelMap {
    std::shared_ptr<host::Drawing> drawing = std::make_shared<host::Drawing>();
    Vec2 pick;
    std::size_t segments = 0;
};

// Blocks of two rows of lots back to back, streets between them. Each lot is its own closed
// polyline, so neighbours overlap along shared sides; street edges are long lines running over
// the lots' outer sides and crossing each other at the junctions; a frame closes the streets.
// About 64 segments a block.
ParcelMap MakeParcelMap(int targetSegments) {
    ParcelMap map;
    const int blocks = std::max(1, static_cast<int>(std::lround(std::sqrt(targetSegments / 64.0))));
    const double blockWidth = kLotsPerRow * kLotWidth;
    const double blockDepth = 2 * kLotDepth;
    const double pitchX = blockWidth + kStreet;
    const double pitchY = blockDepth + kStreet;
    const auto add = [&](host::Geometry geometry) {
        host::Entity entity;
        entity.geometry = std::move(geometry);
        map.drawing->AddEntity(map.drawing->ModelSpace(), std::move(entity));
    };
    for (int by = 0; by < blocks; ++by) {
        for (int bx = 0; bx < blocks; ++bx) {
            for (int row = 0; row < 2; ++row) {
                for (int lot = 0; lot < kLotsPerRow; ++lot) {
                    const double x = kEast + bx * pitchX + lot * kLotWidth;
                    const double y = kNorth + by * pitchY + row * kLotDepth;
                    host::LwPolylineData outline;
                    outline.vertices = {{x, y},
                                        {x + kLotWidth, y},
                                        {x + kLotWidth, y + kLotDepth},
                                        {x, y + kLotDepth}};
                    outline.closed = true;
                    add(outline);
                    map.segments += 4;
                }
            }
        }
    }
    const double x0 = kEast - kStreet;
    const double y0 = kNorth - kStreet;
    const double x1 = kEast + blocks * pitchX;
    const double y1 = kNorth + blocks * pitchY;
    for (int b = 0; b < blocks; ++b) {
        for (const double y : {kNorth + b * pitchY, kNorth + b * pitchY + blockDepth}) {
            add(host::LineData{{x0, y, 0}, {x1, y, 0}});
        }
        for (const double x : {kEast + b * pitchX, kEast + b * pitchX + blockWidth}) {
            add(host::LineData{{x, y0, 0}, {x, y1, 0}});
        }
        map.segments += 4;
    }
    add(host::LineData{{x0, y0, 0}, {x1, y0, 0}});
    add(host::LineData{{x1, y0, 0}, {x1, y1, 0}});
    add(host::LineData{{x1, y1, 0}, {x0, y1, 0}});
    add(host::LineData{{x0, y1, 0}, {x0, y0, 0}});
    map.segments += 4;
    const int middle = blocks / 2;
    map.pick = {kEast + middle * pitchX + 3 * kLotWidth + 4.0, kNorth + middle * pitchY + 7.0};
    return map;
}

const ParcelMap& Map(int segments) {
    static std::map<int, ParcelMap> maps;
    auto found = maps.find(segments);
    if (found == maps.end()) {
        found = maps.emplace(segments, MakeParcelMap(segments)).first;
    }
    return found->second;
}

void BM_BoundaryFirstPick(benchmark::State& state) {
    const ParcelMap& map = Map(static_cast<int>(state.range(0)));
    std::size_t vertices = 0;
    for (auto _ : state) {
        host::boundary::RegionBoundaryFinder finder;  // nothing cached
        const auto found = finder.FindBoundaries(*map.drawing, {map.pick.x, map.pick.y, 0}, {});
        vertices = found.empty() ? 0 : found.front().vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    if (vertices != 4) {
        state.SkipWithError("the pick's lot was not found");
    }
    state.counters["segments"] = static_cast<double>(map.segments);
}

void BM_BoundaryRepeatedPick(benchmark::State& state) {
    const ParcelMap& map = Map(static_cast<int>(state.range(0)));
    host::boundary::RegionBoundaryFinder finder;
    finder.FindBoundaries(*map.drawing, {map.pick.x, map.pick.y, 0}, {});
    for (auto _ : state) {
        const auto found = finder.FindBoundaries(*map.drawing, {map.pick.x, map.pick.y, 0}, {});
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["segments"] = static_cast<double>(map.segments);
}

// GEOS on the same segments: line strings, unary union (noding and dissolving overlaps),
// polygonize, then the polygon holding the pick.
void BM_GeosPick(benchmark::State& state) {
    const ParcelMap& map = Map(static_cast<int>(state.range(0)));
    const std::vector<host::Segment> segments = host::boundary::PlanSegments(*map.drawing);
    GEOSContextHandle_t geos = GEOS_init_r();
    double area = 0.0;
    for (auto _ : state) {
        std::vector<GEOSGeometry*> lines;
        lines.reserve(segments.size());
        for (const host::Segment& s : segments) {
            GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(geos, 2, 2);
            GEOSCoordSeq_setXY_r(geos, sequence, 0, s.a.x, s.a.y);
            GEOSCoordSeq_setXY_r(geos, sequence, 1, s.b.x, s.b.y);
            lines.push_back(GEOSGeom_createLineString_r(geos, sequence));
        }
        GEOSGeometry* all = GEOSGeom_createCollection_r(geos, GEOS_MULTILINESTRING, lines.data(),
                                                        static_cast<unsigned>(lines.size()));
        GEOSGeometry* noded = GEOSUnaryUnion_r(geos, all);
        const GEOSGeometry* input[] = {noded};
        GEOSGeometry* polygons = GEOSPolygonize_r(geos, input, 1);
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(geos, map.pick.x, map.pick.y);
        area = 0.0;
        for (int i = 0; i < GEOSGetNumGeometries_r(geos, polygons); ++i) {
            const GEOSGeometry* polygon = GEOSGetGeometryN_r(geos, polygons, i);
            if (GEOSContains_r(geos, polygon, point) == 1) {
                GEOSArea_r(geos, polygon, &area);
                break;
            }
        }
        GEOSGeom_destroy_r(geos, point);
        GEOSGeom_destroy_r(geos, polygons);
        GEOSGeom_destroy_r(geos, noded);
        GEOSGeom_destroy_r(geos, all);
        benchmark::DoNotOptimize(area);
    }
    GEOS_finish_r(geos);
    if (std::fabs(area - kLotWidth * kLotDepth) > 1e-6) {
        state.SkipWithError("GEOS found no lot around the pick");
    }
    state.counters["segments"] = static_cast<double>(map.segments);
}

// A divided area's segments in selection order: a grid of squares, each cut by a diagonal, its
// lines shuffled; every square gives two triangles. With jitter, every end is moved by up to
// that on x and y, as ends drawn by hand are, so that ends of one corner do not coincide.
std::vector<geom::TAcadLine> DividedGrid(int targetSegments, double jitter = 0) {
    const int side = std::max(1, static_cast<int>(std::sqrt(targetSegments / 3.0)));
    std::vector<geom::TAcadLine> segments;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> offset(-jitter, jitter);
    const auto at = [&](int i, int j) {
        return geom::TAcadPoint{kEast + i * 10.0 + offset(rng), kNorth + j * 10.0 + offset(rng), 0};
    };
    for (int i = 0; i <= side; ++i) {
        for (int j = 0; j <= side; ++j) {
            if (i < side) {
                segments.push_back({at(i, j), at(i + 1, j)});
            }
            if (j < side) {
                segments.push_back({at(i, j), at(i, j + 1)});
            }
            if (i < side && j < side) {
                segments.push_back({at(i, j), at(i + 1, j + 1)});
            }
        }
    }
    std::shuffle(segments.begin(), segments.end(), std::mt19937(7));
    return segments;
}

// The second argument is the ends' jitter in tenths of a millimetre.
void BM_GroupSelectionSearch(benchmark::State& state) {
    const std::vector<geom::TAcadLine> segments =
        DividedGrid(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)) * 1e-4);
    std::size_t triangles = 0;
    for (auto _ : state) {
        triangles = division::FindSegmentTriangles(segments).size();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["segments"] = static_cast<double>(segments.size());
    state.counters["triangles"] = static_cast<double>(triangles);
}

// A parcel outline that wobbles on several scales, vertices about 2 m apart, star-shaped around
// its centre and so simple.
std::vector<geom::TAcadPoint> ParcelOutline(int n) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double radius = n * 2 / (2 * std::numbers::pi);
    double amplitude[6] = {};
    double phase[6] = {};
    for (int k = 2; k < 6; ++k) {
        amplitude[k] = 0.3 * unit(rng) / (k - 1);
        phase[k] = 2 * std::numbers::pi * unit(rng);
    }
    std::vector<geom::TAcadPoint> outline;
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * std::numbers::pi * (i + 0.4 * (unit(rng) - 0.5)) / n;
        double r = radius;
        for (int k = 2; k < 6; ++k) {
            r += radius * amplitude[k] * std::sin(k * angle + phase[k]);
        }
        outline.push_back({std::round((kEast + r * std::cos(angle)) * 1000) / 1000,
                           std::round((kNorth + r * std::sin(angle)) * 1000) / 1000, 0});
    }
    return outline;
}

void BM_TriangulateParcelOutline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<geom::TAcadPoint> outline = ParcelOutline(n);
    bool ok = false;
    for (auto _ : state) {
        const division::Triangulation result =
            division::TriangulatePolygon(outline, n, 1.0e5, [](const auto&, const auto&) {});
        ok = result.ok;
        benchmark::DoNotOptimize(result.triangles.data());
    }
    if (!ok) {
        state.SkipWithError("the outline was not divided");
    }
}

// The same outline drawn as one closed polyline: the boundary the region command would read.
void BM_BoundaryOfParcelOutline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    host::Drawing drawing;
    host::LwPolylineData polyline;
    for (const geom::TAcadPoint& p : ParcelOutline(n)) {
        polyline.vertices.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    }
    polyline.closed = true;
    host::Entity entity;
    entity.geometry = polyline;
    drawing.AddEntity(drawing.ModelSpace(), std::move(entity));
    std::size_t vertices = 0;
    for (auto _ : state) {
        host::boundary::RegionBoundaryFinder finder;
        const auto found = finder.FindBoundaries(drawing, {kEast, kNorth, 0}, {});
        vertices = found.empty() ? 0 : found.front().vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    // Vertices within the snapping distance of a straight run are dropped, a few of 10,000.
    if (vertices < static_cast<std::size_t>(n) * 95 / 100) {
        state.SkipWithError("the outline's boundary lost vertices");
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}

}  // namespace

BENCHMARK(BM_BoundaryFirstPick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundaryRepeatedPick)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeosPick)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundaryOfParcelOutline)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangulateParcelOutline)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupSelectionSearch)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 4})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
