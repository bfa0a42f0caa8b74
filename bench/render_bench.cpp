// The drawing renderer on 100,000 segments, a surveyed area's worth of triangle sides, drawn onto
// a 1920 x 1080 QImage: the full view (every segment drawn), the same smoothed as pictures are,
// and a view of a hundredth of the area, where the spatial index leaves most segments unread;
// then 100,000 mixed entities (lines, numbered texts, circles, arcs, polylines, block references)
// at three zoom levels and panned frame by frame, each beside the lines-only full view timed in
// the same run.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <ctime>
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

void RenderView(benchmark::State& state, const host::Drawing& drawing,
                const qt::ViewTransform& view, bool smooth) {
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
    RenderView(state, Segments(),
               qt::ViewTransform::Fit(Segments().ModelExtents(), QSizeF(kScreen)), false);
}
BENCHMARK(BM_FullView)->Unit(benchmark::kMillisecond);

void BM_FullViewSmoothed(benchmark::State& state) {
    RenderView(state, Segments(),
               qt::ViewTransform::Fit(Segments().ModelExtents(), QSizeF(kScreen)), true);
}
BENCHMARK(BM_FullViewSmoothed)->Unit(benchmark::kMillisecond);

void BM_HundredthOfTheArea(benchmark::State& state) {
    const qt::ViewTransform full =
        qt::ViewTransform::Fit(Segments().ModelExtents(), QSizeF(kScreen));
    RenderView(state, Segments(), full.ZoomedAt({960.0, 540.0}, 10.0), false);
}
BENCHMARK(BM_HundredthOfTheArea)->Unit(benchmark::kMillisecond);

// A survey's mix spread over a 10 km square: a fifth each lines, texts, circles with arcs,
// polylines of four sides and references of a block of a cross and a number.
const host::Drawing& Mixed() {
    static const host::Drawing* drawing = [] {
        auto* made = new host::Drawing;
        std::mt19937 random(29);
        std::uniform_real_distribution<double> place(0.0, 10000.0);
        std::uniform_real_distribution<double> offset(-40.0, 40.0);
        const host::BlockKey mark = made->AddBlock("MARK", {0, 0, 0});
        for (const auto& [a, b] : {std::pair{-1.0, 1.0}, std::pair{1.0, -1.0}}) {
            host::Entity stroke;
            stroke.geometry = host::LineData{{a, a, 0}, {b, -b, 0}};
            made->AddEntity(mark, std::move(stroke));
        }
        host::TextData label;
        label.text = "P";
        label.height = 1.0;
        label.insertion = {1.2, 1.2, 0};
        host::Entity labelEntity;
        labelEntity.geometry = label;
        made->AddEntity(mark, std::move(labelEntity));
        for (int i = 0; i < kSegments; ++i) {
            const double x = place(random);
            const double y = place(random);
            host::Entity entity;
            switch (i % 5) {
                case 0:
                    entity.geometry =
                        host::LineData{{x, y, 0.0}, {x + offset(random), y + offset(random), 0.0}};
                    break;
                case 1: {
                    host::TextData text;
                    text.text = std::to_string(i / 5 % 2000 + 1) + ".25";
                    text.height = 2.5;
                    text.insertion = {x, y, 0};
                    text.rotation = i % 7 * 0.3;
                    entity.geometry = text;
                    break;
                }
                case 2:
                    if (i % 2 == 0) {
                        entity.geometry = host::CircleData{{x, y, 0}, 2.0 + i % 9};
                    } else {
                        entity.geometry = host::ArcData{{x, y, 0}, 5.0 + i % 11, 0.3, 2.8};
                    }
                    break;
                case 3: {
                    host::LwPolylineData outline;
                    outline.vertices = {{x, y}, {x + 30, y}, {x + 30, y + 20}, {x, y + 20}};
                    outline.closed = true;
                    entity.geometry = outline;
                    break;
                }
                default: {
                    host::InsertData insert;
                    insert.block = "MARK";
                    insert.insertion = {x, y, 0};
                    insert.xScale = insert.yScale = 3.0;
                    entity.geometry = insert;
                    break;
                }
            }
            made->AddEntity(made->ModelSpace(), std::move(entity));
        }
        made->Index();
        return made;
    }();
    return *drawing;
}

// CPU seconds a frame takes, from as many frames as fit in about half a second.
double SecondsPerFrame(const host::Drawing& drawing, const qt::ViewTransform& view) {
    QImage image(kScreen, QImage::Format_ARGB32_Premultiplied);
    const auto seconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
    };
    const double start = seconds();
    int frames = 0;
    double elapsed = 0;
    do {
        QPainter painter(&image);
        qt::RenderDrawing(painter, drawing, view);
        painter.end();
        ++frames;
        elapsed = seconds() - start;
    } while (elapsed < 0.5);
    return elapsed / frames;
}

// The mixed drawing zoomed by range(0) about the view's centre (1: the full view); ms_cpu is the
// CPU time a frame takes (at most 30 wanted), x_lines its ratio to the lines-only full view.
void BM_Mixed(benchmark::State& state) {
    const qt::ViewTransform full = qt::ViewTransform::Fit(Mixed().ModelExtents(), QSizeF(kScreen));
    const qt::ViewTransform view =
        full.ZoomedAt({960.0, 540.0}, static_cast<double>(state.range(0)));
    RenderView(state, Mixed(), view, false);
    const double frame = SecondsPerFrame(Mixed(), view);
    const double lines = SecondsPerFrame(
        Segments(), qt::ViewTransform::Fit(Segments().ModelExtents(), QSizeF(kScreen)));
    state.counters["ms_cpu"] = 1000 * frame;
    state.counters["x_lines"] = frame / lines;
}
BENCHMARK(BM_Mixed)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

// Panning at twice the full view's scale: each frame moved 40 pixels from the last, as a drag
// does; frames_per_s from the CPU time of 50 frames.
void BM_MixedPanning(benchmark::State& state) {
    const qt::ViewTransform start = qt::ViewTransform::Fit(Mixed().ModelExtents(), QSizeF(kScreen))
                                        .ZoomedAt({960.0, 540.0}, 2.0);
    QImage image(kScreen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int frame = 0; frame < 50; ++frame) {
            QPainter painter(&image);
            qt::RenderDrawing(painter, Mixed(), start.PannedBy({40.0 * frame, 0.0}));
            painter.end();
        }
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(50.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixedPanning)->Unit(benchmark::kMillisecond);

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
