// The drawing renderer on 100,000 segments, a surveyed area's worth of triangle sides, drawn onto
// a 1920 x 1080 QImage: the full view (every segment drawn), the same smoothed as pictures are,
// and a view of a hundredth of the area, where the spatial index leaves most segments unread.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <random>

#include "host/model/drawing.h"
#include "ui/qt/render/drawing_renderer.h"
#include "ui/qt/render/view_transform.h"

namespace {

constexpr int kSegments = 100000;
const QSize kScreen(1920, 1080);

// Short segments of random direction spread over a 10 km square, as many as kSegments.
const host::Drawing& Segments() {
    static const host::Drawing* drawing = [] {
        auto* made = new host::Drawing;
        std::mt19937 random(23);
        std::uniform_real_distribution<double> place(0.0, 10000.0);
        std::uniform_real_distribution<double> offset(-40.0, 40.0);
        for (int i = 0; i < kSegments; ++i) {
            const double x = place(random);
            const double y = place(random);
            host::Entity entity;
            entity.geometry =
                host::LineData{{x, y, 0.0}, {x + offset(random), y + offset(random), 0.0}};
            made->AddEntity(made->ModelSpace(), std::move(entity));
        }
        made->Index();  // built once per drawing; the views below only query it
        return made;
    }();
    return *drawing;
}

void RenderView(benchmark::State& state, const qt::ViewTransform& view, bool smooth) {
    const host::Drawing& drawing = Segments();
    QImage image(kScreen, QImage::Format_ARGB32_Premultiplied);
    qt::RenderOptions options;
    options.antialiasing = smooth;
    std::size_t segments = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        segments = qt::RenderDrawing(painter, drawing, view, options).segments;
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["segments"] = static_cast<double>(segments);
}

void BM_FullView(benchmark::State& state) {
    RenderView(state, qt::ViewTransform::Fit(Segments().ModelExtents(), QSizeF(kScreen)), false);
}
BENCHMARK(BM_FullView)->Unit(benchmark::kMillisecond);

void BM_FullViewSmoothed(benchmark::State& state) {
    RenderView(state, qt::ViewTransform::Fit(Segments().ModelExtents(), QSizeF(kScreen)), true);
}
BENCHMARK(BM_FullViewSmoothed)->Unit(benchmark::kMillisecond);

void BM_HundredthOfTheArea(benchmark::State& state) {
    const qt::ViewTransform full =
        qt::ViewTransform::Fit(Segments().ModelExtents(), QSizeF(kScreen));
    RenderView(state, full.ZoomedAt({960.0, 540.0}, 10.0), false);
}
BENCHMARK(BM_HundredthOfTheArea)->Unit(benchmark::kMillisecond);

}  // namespace

// Fonts and painting need a QGuiApplication; the offscreen platform needs no display.
int main(int argc, char** argv) {
    int qtArgc = 3;
    char program[] = "render_bench";
    char option[] = "-platform";
    char platform[] = "offscreen";
    char* qtArgv[] = {program, option, platform, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
