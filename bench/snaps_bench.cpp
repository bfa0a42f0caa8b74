// A clicked point's object snap with every running mode on 100,000 lines and circles, as the
// cursor moves over a surveyed map.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "host/input/snaps.h"
#include "host/model/drawing.h"

namespace {

constexpr int kSide = 224;  // 224 × 224 cells, two crossing lines and a circle: ~150,000 entities
constexpr double kCell = 1000.0;

const host::Drawing& Map() {
    static const std::unique_ptr<host::Drawing> drawing = [] {
        auto d = std::make_unique<host::Drawing>();
        const auto add = [&](host::Geometry geometry) {
            host::Entity entity;
            entity.geometry = std::move(geometry);
            d->AddEntity(d->ModelSpace(), std::move(entity));
        };
        for (int i = 0; i < kSide; ++i) {
            for (int j = 0; j < kSide; ++j) {
                const double x = i * kCell;
                const double y = j * kCell;
                add(host::LineData{{x, y, 0}, {x + 900, y + 300, 0}});
                add(host::LineData{{x + 450, y - 200, 0}, {x + 450, y + 700, 0}});
                add(host::CircleData{{x + 200, y + 600, 0}, 150});
            }
        }
        d->Index();
        return d;
    }();
    return *drawing;
}

void BM_FindSnap(benchmark::State& state) {
    const host::Drawing& drawing = Map();
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(0.0, kSide * kCell);
    const int modes = host::kSnapEndpoint | host::kSnapMidpoint | host::kSnapCenter |
                      host::kSnapQuadrant | host::kSnapIntersection | host::kSnapPerpendicular |
                      host::kSnapNearest;
    for (auto _ : state) {
        const host::Point3 cursor{coordinate(random), coordinate(random), 0.0};
        // A pixel of 10 units: the aperture reaches 100 units about the cursor.
        benchmark::DoNotOptimize(host::FindSnap(drawing, cursor, 10.0, modes,
                                                host::Point3{cursor.x - 500, cursor.y, 0}));
    }
}
BENCHMARK(BM_FindSnap);

}  // namespace

BENCHMARK_MAIN();
