// The area table of 10,000 numbered triangles on the embedded host: collection, sorting, drawing
// (build, insert, explode, delete) and the whole "作成" command, each timed on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "host/automation/embedded_platform.h"
#include "support/embedded_host.h"
#include "support/test_palette.h"
#include "table/area_lines.h"
#include "table/area_table.h"
#include "table/handlers.h"
#include "table/table_layout.h"

namespace {

constexpr int kTriangles = 10000;

enum Order { kShuffled = 0, kDescending = 1 };

// A drawing of numbered triangles as the region commands leave it: one number text per triangle,
// with its record, written in the given order of numbers; the user places the table at (0, 0).
struct Drawing : korvo::testing::EmbeddedHost {
    korvo::testing::TestPalette palette;

    explicit Drawing(Order order) {
        palette.fields["Edit8"] = "1000";
        std::vector<int> numbers(kTriangles);
        std::iota(numbers.begin(), numbers.end(), 1);
        if (order == kDescending) {
            std::reverse(numbers.begin(), numbers.end());
        } else {
            std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
        }
        const auto space = doc().ModelSpace();
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> side(8000.0, 30000.0);
        for (int i = 0; i < kTriangles; ++i) {
            const double a = side(rng), b = side(rng);
            const double c = std::clamp(side(rng), std::abs(a - b) + 1, a + b - 1);
            const cad::Point3 at{(i % 100) * 20000.0, (i / 100) * 20000.0, 0};
            const auto text = space->AddText(std::to_string(numbers[i]), at, 400);
            text->Alignment(cad::acAlignmentMiddleCenter);
            text->TextAlignmentPoint(at);
            text->SetXData({{1001, 1010}, {std::string("LT_KORVO"), cad::Point3{a, b, c}}});
        }
        input->Point(0, -1000);
    }
};

void BM_CollectAreaLines(benchmark::State& state) {
    Drawing drawing(kShuffled);
    for (auto _ : state) {
        const table::AreaCollection collected = table::CollectAreaLines(drawing.doc(), true);
        benchmark::DoNotOptimize(collected.lines.data());
    }
}
BENCHMARK(BM_CollectAreaLines)->Unit(benchmark::kMillisecond);

void BM_SortAreaLines(benchmark::State& state) {
    Drawing drawing(static_cast<Order>(state.range(0)));
    const std::vector<std::string> collected = table::CollectAreaLines(drawing.doc(), true).lines;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> lines = collected;
        state.ResumeTiming();
        table::SortAreaLines(lines);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_SortAreaLines)->Arg(kShuffled)->Arg(kDescending)->Unit(benchmark::kMillisecond);

// The layout alone (settings, rounding, areas, totals): the palette's share of the drawing.
void BM_LayOutAreaTable(benchmark::State& state) {
    Drawing drawing(kShuffled);
    std::vector<std::string> lines = table::CollectAreaLines(drawing.doc(), true).lines;
    table::SortAreaLines(lines);
    for (auto _ : state) {
        const table::TableLayout layout =
            table::LayOutAreaTable(lines, table::ReadTableSettings(drawing.palette));
        benchmark::DoNotOptimize(layout.texts.data());
    }
}
BENCHMARK(BM_LayOutAreaTable)->Unit(benchmark::kMillisecond);

void BM_DrawAreaTable(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<Drawing>(kShuffled);
        std::vector<std::string> lines = table::CollectAreaLines(drawing->doc(), true).lines;
        table::SortAreaLines(lines);
        state.ResumeTiming();
        table::DrawAreaTable(*drawing->hostApp, drawing->doc(), drawing->palette, lines);
        state.PauseTiming();
        drawing.reset();  // freeing 80,000 entities is not the table's time
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DrawAreaTable)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole command as the user runs it. The palette's 200 ms between the polls of the idle
// state is left out (the host is idle at the first poll): this is the palette's own time.
void BM_Button3Click(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto drawing = std::make_unique<Drawing>(static_cast<Order>(state.range(0)));
        host::EmbeddedPlatform platform(drawing->hostApp);
        cad::CadSession session(platform);
        state.ResumeTiming();
        table::Button3Click(session, drawing->palette);
        state.PauseTiming();
        if (drawing->input->Pending() != 0) {
            state.SkipWithError("the table was not placed");
        }
        drawing.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Button3Click)
    ->Arg(kShuffled)
    ->Arg(kDescending)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
BENCHMARK_MAIN();
