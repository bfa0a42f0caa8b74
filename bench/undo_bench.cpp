// 100 undo steps on a drawing of 100,000 entities (each step modifying, adding and erasing a few
// of them), undone and redone; the counters give the bytes the history holds beside the drawing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "host/model/drawing.h"

namespace {

constexpr int kEntities = 100000;
constexpr int kSteps = 100;

std::unique_ptr<host::Drawing> Survey() {
    auto drawing = std::make_unique<host::Drawing>();
    drawing->SetHistoryOn(false);  // as a file is read
    for (int i = 0; i < kEntities; ++i) {
        const double x = (i % 316) * 1000.0;
        const double y = (i / 316) * 1000.0;
        host::Entity line;
        line.geometry = host::LineData{{x, y, 0}, {x + 900, y + 300, 0}};
        drawing->AddEntity(drawing->ModelSpace(), std::move(line));
    }
    drawing->SetHistoryOn(true);
    drawing->ClearHistory();
    return drawing;
}

// One palette operation's worth: ten texts added, five entities moved, two erased.
void Step(host::Drawing& drawing, int step) {
    drawing.BeginStep("自動");
    for (int k = 0; k < 10; ++k) {
        host::TextData label;
        label.text = "948.68";
        label.insertion = {step * 10.0 + k, 0, 0};
        host::Entity text;
        text.geometry = label;
        drawing.AddEntity(drawing.ModelSpace(), std::move(text));
    }
    for (int k = 0; k < 5; ++k) {
        drawing.Modify(static_cast<host::ObjectId>(1 + step * 500 + k * 7),
                       [](host::Entity& e) { e.color = 1; });
    }
    for (int k = 0; k < 2; ++k) {
        drawing.Erase(static_cast<host::ObjectId>(2 + step * 500 + k * 11));
    }
    drawing.EndStep();
}

void BM_HundredStepsUndoneAndRedone(benchmark::State& state) {
    const std::unique_ptr<host::Drawing> drawing = Survey();
    std::size_t held = 0;
    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) {
            Step(*drawing, step);
        }
        held = drawing->HistoryBytes();
        while (drawing->Undo()) {
        }
        while (drawing->Redo()) {
        }
        while (drawing->Undo()) {
        }
        drawing->ClearHistory();
    }
    // The drawing's entities alone, without their strings and index: a floor of its size.
    const double drawingBytes = static_cast<double>(kEntities) * sizeof(host::Entity);
    state.counters["history_bytes"] = static_cast<double>(held);
    state.counters["drawing_bytes_floor"] = drawingBytes;
    state.counters["history_per_drawing"] = static_cast<double>(held) / drawingBytes;
    std::printf("history after %d steps: %zu bytes; drawing of %d entities: at least %.0f bytes\n",
                kSteps, held, kEntities, drawingBytes);
}
BENCHMARK(BM_HundredStepsUndoneAndRedone)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
