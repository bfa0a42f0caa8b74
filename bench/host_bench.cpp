// Selection at a point and by small crossing windows on 100,000 entities, the index build, and
// the label loop of adding a text between two selections.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "host/model/drawing.h"
#include "host/selection/selection.h"

namespace {

// 50,176 cells, each with one line and one text, make 100,352 entities.
constexpr int kSide = 224;  // 224 × 224 cells, a line and a text in each: ~100,000 entities
constexpr double kCell = 1000.0;

// Survey never calls Index, so each caller that selects indexes the result itself, and
// BM_IndexBuild can time that step alone.
std::unique_ptr<host::Drawing> Survey() {
    auto drawing = std::make_unique<host::Drawing>();
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            const double x = i * kCell;
            const double y = j * kCell;
            host::Entity line;
            line.geometry = host::LineData{{x, y, 0}, {x + 900, y + 300, 0}};
            drawing->AddEntity(drawing->ModelSpace(), line);
            host::TextData label;
            label.text = "948.68";
            label.height = 300;
            label.halign = 1;
            label.valign = 1;
            // The label sits at (x + 450, y + 150), the midpoint of its cell's line from (x, y) to
            // (x + 900, y + 300).
            label.alignment = {x + 450, y + 150, 0};
            label.rotation = 0.3217505544;
            host::Entity text;
            text.geometry = label;
            drawing->AddEntity(drawing->ModelSpace(), text);
        }
    }
    return drawing;
}

// Built and indexed on the first call and shared by the read-only benchmarks. Because it is const,
// BM_LabelLoop builds its own drawing to add to.
const host::Drawing& Shared() {
    static const std::unique_ptr<host::Drawing> drawing = [] {
        auto d = Survey();
        d->Index();
        return d;
    }();
    return *drawing;
}

host::Point3 RandomPoint(std::mt19937& random) {
    // Each coordinate spans the whole grid, 0 to 224,000, so queries land in any cell.
    std::uniform_real_distribution<double> coordinate(0.0, kSide * kCell);
    return {coordinate(random), coordinate(random), 0.0};
}

void BM_PickAt(benchmark::State& state) {
    const host::Drawing& drawing = Shared();
    // A fixed seed gives every run the same sequence of points.
    std::mt19937 random(1);
    const host::EntityFilter lines(cad::GroupData{{0}, {std::string("*LINE")}});
    for (auto _ : state) {
        benchmark::DoNotOptimize(host::PickAt(drawing, RandomPoint(random), 50.0, lines));
    }
}
BENCHMARK(BM_PickAt);

void BM_CrossingLabelWindow(benchmark::State& state) {
    const host::Drawing& drawing = Shared();
    std::mt19937 random(2);
    const host::EntityFilter texts(cad::GroupData{{0}, {std::string("TEXT")}});
    for (auto _ : state) {
        const host::Point3 p = RandomPoint(random);
        benchmark::DoNotOptimize(
            host::SelectCrossing(drawing, p, {p.x + 600, p.y + 150, 0}, texts));
    }
}
BENCHMARK(BM_CrossingLabelWindow);

void BM_IndexBuild(benchmark::State& state) {
    for (auto _ : state) {
        // Building the 100,352 entities is kept out of the timing, so only Index is measured.
        state.PauseTiming();
        auto drawing = Survey();
        state.ResumeTiming();
        benchmark::DoNotOptimize(&drawing->Index());
    }
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// A length label's check and write: two crossing windows, then a new text.
void BM_LabelLoop(benchmark::State& state) {
    // The drawing gains one text per iteration, so later iterations select in a slightly larger
    // drawing.
    auto drawing = Survey();
    drawing->Index();
    std::mt19937 random(3);
    const host::EntityFilter texts(cad::GroupData{{0}, {std::string("TEXT")}});
    for (auto _ : state) {
        const host::Point3 p = RandomPoint(random);
        benchmark::DoNotOptimize(
            host::SelectCrossing(*drawing, p, {p.x + 600, p.y + 150, 0}, texts));
        benchmark::DoNotOptimize(
            host::SelectCrossing(*drawing, p, {p.x + 600, p.y - 150, 0}, texts));
        host::TextData label;
        label.text = "12.34";
        label.height = 300;
        label.insertion = p;
        host::Entity text;
        text.geometry = label;
        drawing->AddEntity(drawing->ModelSpace(), text);
    }
}
BENCHMARK(BM_LabelLoop);

}  // namespace

BENCHMARK_MAIN();
