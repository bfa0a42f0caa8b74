// Ear division on outlines of many kinds beside GEOS's constrained Delaunay triangulation of the
// same polygon, and beside its own time on a convex outline of as many vertices.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>
#include <random>
#include <vector>

#include "division/triangulate.h"
#include "division/triangulate_detail.h"

namespace {

using geom::TAcadPoint;
constexpr double kPi = std::numbers::pi;

// A point east and north of an origin far from the plane's, rounded to the millimetre.
TAcadPoint Surveyed(double east, double north) {
    return {std::round((-35000.0 + east) * 1000) / 1000,
            std::round((12000.0 + north) * 1000) / 1000, 0};
}

enum Shape { kConvex, kParcel, kComb, kTiltedComb, kSpiral, kStar, kCollinear, kShapes };
const char* const kShapeNames[] = {"convex", "parcel", "comb",     "tilted comb",
                                   "spiral", "star",   "collinear"};

// Every outline has vertices about 2 m apart (the star's spikes aside) and is simple.
std::vector<TAcadPoint> Outline(Shape shape, int n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double radius = std::max(20.0, n * 2 / (2 * kPi));
    const double step = 2 * kPi / n;
    std::vector<TAcadPoint> outline;
    const auto polar = [&](double r, double angle) {
        outline.push_back(Surveyed(r * std::cos(angle), r * std::sin(angle)));
    };
    switch (shape) {
        case kConvex:
            for (int i = 0; i < n; ++i) {
                const double angle = step * (i + 0.4 * (unit(rng) - 0.5));
                outline.push_back(
                    Surveyed(radius * std::cos(angle), 0.6 * radius * std::sin(angle)));
            }
            break;
        case kParcel: {
            // Wobbling on several scales, so that long stretches are concave.
            double amplitude[7] = {}, phase[7] = {};
            for (int k = 2; k < 7; ++k) {
                amplitude[k] = 0.35 * unit(rng) / (k - 1);
                phase[k] = 2 * kPi * unit(rng);
            }
            for (int i = 0; i < n; ++i) {
                const double angle = step * (i + 0.4 * (unit(rng) - 0.5));
                double r = 1.0;
                for (int k = 2; k < 7; ++k) {
                    r += amplitude[k] * std::sin(k * angle + phase[k]);
                }
                polar(radius * r, angle);
            }
            break;
        }
        case kComb:
        case kTiltedComb: {
            // Teeth 4 m wide and 10 m long, 2 m apart, on a 5 m back; tilted by 0.3 rad.
            const double tilt = shape == kTiltedComb ? 0.3 : 0.0;
            const auto at = [&](double x, double y) {
                outline.push_back(Surveyed(x * std::cos(tilt) - y * std::sin(tilt),
                                           x * std::sin(tilt) + y * std::cos(tilt)));
            };
            const int teeth = std::max(1, (n - 2) / 4);
            for (int i = 0; i < teeth; ++i) {
                at(6.0 * i, 0);
                at(6.0 * i, 10);
                at(6.0 * i + 4, 10);
                at(6.0 * i + 4, 0);
            }
            at(6.0 * teeth - 2, -5);
            at(0, -5);
            break;
        }
        case kSpiral: {
            // A band 4 m wide winding five times, out along one side and back along the other.
            const double turns = 5, gap = 10;
            const int half = n / 2;
            const double length = turns * 2 * kPi;
            for (int side = 0; side < 2; ++side) {
                for (int i = 0; i < half; ++i) {
                    const double t = length * (side == 0 ? i : half - 1 - i) / (half - 1);
                    const double r = 10 + gap * t / (2 * kPi) + (side == 0 ? 0 : 4);
                    polar(r, t);
                }
            }
            break;
        }
        case kStar:
            for (int i = 0; i < n; ++i) {
                polar(radius * (0.35 + 0.65 * unit(rng)), step * i);
            }
            break;
        case kCollinear: {
            // A rectangle with its vertices along the sides, 2 m apart, and a notch.
            const int perSide = n / 4;
            const double side = 2.0 * perSide;
            for (int i = 0; i < perSide; ++i) {
                outline.push_back(Surveyed(2.0 * i, 0));
            }
            for (int i = 0; i < perSide; ++i) {
                outline.push_back(Surveyed(side, 2.0 * i));
            }
            for (int i = 0; i < perSide; ++i) {
                outline.push_back(Surveyed(side - 2.0 * i, side));
            }
            for (int i = 0; i < perSide - 1; ++i) {
                outline.push_back(Surveyed(0, side - 2.0 * i));
            }
            outline.push_back(Surveyed(side / 2, side / 2));
            break;
        }
        case kShapes:
            break;
    }
    return outline;
}

double ViewSize(const std::vector<TAcadPoint>& outline) {
    const auto [minY, maxY] = std::minmax_element(outline.begin(), outline.end(),
                                                  [](auto& a, auto& b) { return a.y < b.y; });
    return static_cast<double>(1.2L * (maxY->y - minY->y));
}

division::Triangulation Divide(const std::vector<TAcadPoint>& outline) {
    return division::TriangulatePolygon(outline, static_cast<int>(outline.size()),
                                        ViewSize(outline));
}

// GEOS's constrained Delaunay triangulation of the outline as a polygon; the count of triangles.
int GeosTriangles(GEOSContextHandle_t geos, const std::vector<TAcadPoint>& outline) {
    const unsigned n = static_cast<unsigned>(outline.size());
    GEOSCoordSequence* ring = GEOSCoordSeq_create_r(geos, n + 1, 2);
    for (unsigned i = 0; i <= n; ++i) {
        const TAcadPoint& p = outline[i % n];
        GEOSCoordSeq_setXY_r(geos, ring, i, static_cast<double>(p.x), static_cast<double>(p.y));
    }
    GEOSGeometry* polygon =
        GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, ring), nullptr, 0);
    GEOSGeometry* triangles = GEOSConstrainedDelaunayTriangulation_r(geos, polygon);
    const int count = triangles ? GEOSGetNumGeometries_r(geos, triangles) : -1;
    GEOSGeom_destroy_r(geos, triangles);
    GEOSGeom_destroy_r(geos, polygon);
    return count;
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// CPU seconds a call takes, from as many calls as fit in about a fifth of a second: on a shared
// machine the ratios of CPU times hold where those of wall times do not.
template <class Call>
double SecondsPerCall(Call&& call) {
    const double start = ThreadSeconds();
    int calls = 0;
    double elapsed = 0;
    do {
        call();
        ++calls;
        elapsed = ThreadSeconds() - start;
    } while (elapsed < 0.2);
    return elapsed / calls;
}

// The ear division timed by the library; its ratios to GEOS's CDT of the same polygon (at most
// 1 wanted) and to its own time on the convex outline of as many vertices (at most 3), timed
// side by side within the run. The procedure gives up on some outlines (divided=0): the time
// to give up counts as well.
void BM_EarDivision(benchmark::State& state) {
    const Shape shape = static_cast<Shape>(state.range(0));
    const std::vector<TAcadPoint> outline = Outline(shape, static_cast<int>(state.range(1)));
    const std::vector<TAcadPoint> convex = Outline(kConvex, static_cast<int>(outline.size()));
    state.SetLabel(kShapeNames[shape]);
    const division::Triangulation check = Divide(outline);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Divide(outline));
    }
    GEOSContextHandle_t geos = GEOS_init_r();
    if (GeosTriangles(geos, outline) != static_cast<int>(outline.size()) - 2) {
        state.SkipWithError("GEOS did not divide the outline");
    }
    const double ear = SecondsPerCall([&] { benchmark::DoNotOptimize(Divide(outline)); });
    const double cdt =
        SecondsPerCall([&] { benchmark::DoNotOptimize(GeosTriangles(geos, outline)); });
    const double own = SecondsPerCall([&] { benchmark::DoNotOptimize(Divide(convex)); });
    GEOS_finish_r(geos);
    state.counters["vertices"] = static_cast<double>(outline.size());
    state.counters["passes"] = static_cast<double>(check.passes);
    state.counters["divided"] = check.ok;
    state.counters["x_geos_cdt"] = ear / cdt;
    state.counters["x_convex"] = ear / own;
}

void Shapes(benchmark::internal::Benchmark* b) {
    for (int shape = 0; shape < kShapes; ++shape) {
        for (const int n : {1000, 10000}) {
            b->Args({shape, n});
        }
    }
}
BENCHMARK(BM_EarDivision)->Apply(Shapes)->Unit(benchmark::kMillisecond);

// The step-by-step procedure the fast engine reproduces, to show what the indexes save.
void BM_ParcelStepByStep(benchmark::State& state) {
    const std::vector<TAcadPoint> outline = Outline(kParcel, static_cast<int>(state.range(0)));
    const double viewSize = ViewSize(outline);
    for (auto _ : state) {
        benchmark::DoNotOptimize(division::detail::TriangulatePlain(outline, viewSize, {}));
    }
}
BENCHMARK(BM_ParcelStepByStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
