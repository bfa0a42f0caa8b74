// Time per call of TriangulatePolygon on generated parcel outlines of 100 to 10,000 vertices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "division/triangulate.h"
#include "division/triangulate_detail.h"

namespace {

using geom::TAcadPoint;

// A point east and north of an origin far from the plane's, rounded to the millimetre.
TAcadPoint Surveyed(double east, double north) {
    return {std::round((-35000.0 + east) * 1000) / 1000,
            std::round((12000.0 + north) * 1000) / 1000, 0};
}

// An irregular parcel: a closed outline that wobbles on several scales, so that long stretches
// of it are concave, with vertices about 2 m apart whatever their count, at plane-rectangular
// coordinates of a realistic size rounded to the millimetre as surveyed points are. It stays
// star-shaped around its centre, hence simple.
std::vector<TAcadPoint> Parcel(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double radius = std::max(20.0, n * 2 / (2 * std::numbers::pi));
    double amplitude[7] = {}, phase[7] = {};
    for (int k = 2; k < 7; ++k) {
        amplitude[k] = 0.35 * unit(rng) / (k - 1);  // all together below 0.8
        phase[k] = 2 * std::numbers::pi * unit(rng);
    }
    std::vector<TAcadPoint> outline;
    outline.reserve(n);
    const double step = 2 * std::numbers::pi / n;
    for (int i = 0; i < n; ++i) {
        const double angle = step * (i + 0.4 * (unit(rng) - 0.5));
        double r = 1.0;
        for (int k = 2; k < 7; ++k) {
            r += amplitude[k] * std::sin(k * angle + phase[k]);
        }
        outline.push_back(Surveyed(radius * r * std::cos(angle), radius * r * std::sin(angle)));
    }
    return outline;
}

// A convex outline with the same spacing, for comparison.
std::vector<TAcadPoint> Convex(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double radius = std::max(20.0, n * 2 / (2 * std::numbers::pi));
    std::vector<TAcadPoint> outline;
    const double step = 2 * std::numbers::pi / n;
    for (int i = 0; i < n; ++i) {
        const double angle = step * (i + 0.4 * (unit(rng) - 0.5));
        outline.push_back(Surveyed(radius * std::cos(angle), 0.6 * radius * std::sin(angle)));
    }
    return outline;
}

double ViewSize(const std::vector<TAcadPoint>& outline) {
    const auto [minY, maxY] = std::minmax_element(outline.begin(), outline.end(),
                                                  [](auto& a, auto& b) { return a.y < b.y; });
    return static_cast<double>(1.2L * (maxY->y - minY->y));
}

template <class Triangulate>
void Run(benchmark::State& state, const std::vector<TAcadPoint>& outline, Triangulate triangulate) {
    const double viewSize = ViewSize(outline);
    const division::Triangulation check = triangulate(outline, viewSize);
    if (!check.ok) {
        state.SkipWithError("the outline was not divided");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(triangulate(outline, viewSize));
    }
    state.counters["vertices"] = static_cast<double>(outline.size());
    state.counters["passes"] = static_cast<double>(check.passes);
}

division::Triangulation Public(const std::vector<TAcadPoint>& outline, double viewSize) {
    return division::TriangulatePolygon(outline, static_cast<int>(outline.size()), viewSize);
}

division::Triangulation Plain(const std::vector<TAcadPoint>& outline, double viewSize) {
    return division::detail::TriangulatePlain(outline, viewSize, {});
}

void BM_TriangulateParcel(benchmark::State& state) {
    Run(state, Parcel(static_cast<int>(state.range(0)), 1), Public);
}
BENCHMARK(BM_TriangulateParcel)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TriangulateConvex(benchmark::State& state) {
    Run(state, Convex(static_cast<int>(state.range(0)), 1), Public);
}
BENCHMARK(BM_TriangulateConvex)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The step-by-step procedure the fast engine reproduces, to show what the indexes save.
void BM_TriangulateParcelPlain(benchmark::State& state) {
    Run(state, Parcel(static_cast<int>(state.range(0)), 1), Plain);
}
BENCHMARK(BM_TriangulateParcelPlain)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
