// Whole commands as the batch program runs them (load, the command, save) on generated maps of
// 1,000 to 100,000 segments: 群選択 and 作成 beside a load and save of the same drawing unchanged,
// 自動 on one outline beside GEOS's constrained Delaunay triangulation of it; with each one's
// growth exponent from the size before.
#include <benchmark/benchmark.h>
#include <geos_c.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_run.h"

namespace {

namespace fs = std::filesystem;

constexpr double kEast = -35000.0;
constexpr double kNorth = 12000.0;

struct Point {
    double x, y;
};

// A folder for the generated drawings, removed at the end of the run.
class Scratch {
  public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "korvo-bench-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

Scratch& Folder() {
    static Scratch scratch;
    return scratch;
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// An R12 drawing of lines on layer 0, with `layers` more layers in its table.
std::string LinesDxf(const std::vector<std::pair<Point, Point>>& lines, int layers = 0) {
    std::ostringstream out;
    out.precision(17);
    out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n";
    if (layers > 0) {
        out << "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n" << layers + 1 << '\n';
        for (int i = 0; i <= layers; ++i) {
            out << "0\nLAYER\n2\n"
                << (i == 0 ? std::string("0") : "PLAN-" + std::to_string(i))
                << "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
        }
        out << "0\nENDTAB\n0\nENDSEC\n";
    }
    out << "0\nSECTION\n2\nENTITIES\n";
    for (const auto& [a, b] : lines) {
        out << "0\nLINE\n8\n0\n10\n"
            << a.x << "\n20\n"
            << a.y << "\n30\n0.0\n11\n"
            << b.x << "\n21\n"
            << b.y << "\n31\n0.0\n";
    }
    out << "0\nENDSEC\n0\nEOF\n";
    return out.str();
}

struct Map {
    fs::path drawing, script, unchanged;
    std::vector<Point> outline;  // 自動's only
};

// A divided area as 群選択 takes it: squares of 10 m, each cut by a diagonal, the lines
// shuffled and their ends off the grid by up to 0.4 mm; selected with one window. `layers` more
// layers stand in the table, as in a surveyor's drawing.
const Map& GridMap(int segments, int layers = 0) {
    static std::map<std::pair<int, int>, Map> maps;
    auto found = maps.find({segments, layers});
    if (found != maps.end()) {
        return found->second;
    }
    const int n = std::max(1, static_cast<int>(std::sqrt(segments / 3.0)));
    std::mt19937 rng(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> jitter(-0.0004, 0.0004);
    const auto at = [&](int i, int j) {
        return Point{kEast + i * 10.0 + jitter(rng), kNorth + j * 10.0 + jitter(rng)};
    };
    std::vector<std::pair<Point, Point>> lines;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            if (i < n) {
                lines.push_back({at(i, j), at(i + 1, j)});
            }
            if (j < n) {
                lines.push_back({at(i, j + 1), at(i, j)});
            }
            if (i < n && j < n) {
                lines.push_back({at(i, j), at(i + 1, j + 1)});
            }
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    const std::string name = "grid" + std::to_string(segments) + "-" + std::to_string(layers);
    Map map{Folder() / (name + ".dxf"), Folder() / (name + ".txt"), Folder() / "none.txt", {}};
    WriteText(map.drawing, LinesDxf(lines, layers));
    std::ostringstream script;
    script.precision(17);
    script << "press 群選択\nselect window " << kEast - 5 << ' ' << kNorth - 5 << ' '
           << kEast + n * 10.0 + 5 << ' ' << kNorth + n * 10.0 + 5 << '\n';
    WriteText(map.script, script.str());
    WriteText(map.unchanged, "# nothing: the drawing is loaded and saved\n");
    return maps.emplace(std::pair(segments, layers), map).first->second;
}

// One parcel outline of as many segments, vertices about 2 m apart, wobbling on several scales,
// rounded to the millimetre; 自動 picks its centre.
const Map& OutlineMap(int segments) {
    static std::map<int, Map> maps;
    auto found = maps.find(segments);
    if (found != maps.end()) {
        return found->second;
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double pi = std::numbers::pi;
    const double radius = std::max(20.0, segments * 2 / (2 * pi));
    double amplitude[7] = {}, phase[7] = {};
    for (int k = 2; k < 7; ++k) {
        amplitude[k] = 0.35 * unit(rng) / (k - 1);
        phase[k] = 2 * pi * unit(rng);
    }
    Map map;
    for (int i = 0; i < segments; ++i) {
        const double angle = 2 * pi / segments * (i + 0.4 * (unit(rng) - 0.5));
        double r = 1.0;
        for (int k = 2; k < 7; ++k) {
            r += amplitude[k] * std::sin(k * angle + phase[k]);
        }
        map.outline.push_back({std::round((kEast + radius * r * std::cos(angle)) * 1000) / 1000,
                               std::round((kNorth + radius * r * std::sin(angle)) * 1000) / 1000});
    }
    std::vector<std::pair<Point, Point>> lines;
    for (int i = 0; i < segments; ++i) {
        lines.push_back({map.outline[i], map.outline[(i + 1) % segments]});
    }
    const std::string name = "outline" + std::to_string(segments);
    map.drawing = Folder() / (name + ".dxf");
    map.script = Folder() / (name + ".txt");
    map.unchanged = Folder() / "none.txt";
    WriteText(map.drawing, LinesDxf(lines));
    std::ostringstream script;
    script.precision(17);
    script << "press 自動\npoint " << kEast << ' ' << kNorth << '\n';
    WriteText(map.script, script.str());
    WriteText(map.unchanged, "# nothing: the drawing is loaded and saved\n");
    return maps.emplace(segments, map).first->second;
}

bool Run(const fs::path& drawing, const fs::path& script,
         const fs::path& output = Folder() / "out.dxf") {
    batch::Options options;
    options.drawing = drawing;
    options.script = script;
    options.output = output;
    std::ostringstream out, err;
    return batch::RunBatch(options, out, err) == batch::kExitDone;
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// CPU seconds of a call, the least of three: on a shared machine the ratios of CPU times hold
// where those of wall times do not, and a single run of a short anchor varied by half.
double Seconds(const std::function<void()>& call) {
    double least = 0.0;
    for (int run = 0; run < 3; ++run) {
        const double start = CpuSeconds();
        call();
        const double seconds = CpuSeconds() - start;
        least = run == 0 ? seconds : std::min(least, seconds);
    }
    return least;
}

// Runs a command once in each of the bench's iterations; false, with the bench marked as
// failed, when it (or `before`, what it needs done first) did not run.
bool RunEachIteration(benchmark::State& state, const std::function<bool()>& run,
                      bool before = true) {
    bool ok = before;
    for (auto _ : state) {
        ok = ok && run();
    }
    if (!ok) {
        state.SkipWithError("the command did not run");
    }
    return ok;
}

// The exponent of the growth from the size measured before under the same name.
double Growth(const std::string& name, double size, double seconds) {
    static std::map<std::string, std::pair<double, double>> last;
    const auto found = last.find(name);
    const double exponent = found == last.end() ? 0
                                                : std::log(seconds / found->second.second) /
                                                      std::log(size / found->second.first);
    last[name] = {size, seconds};
    return exponent;
}

// 群選択 whole; x_load_save is its time over a load and save of the same drawing unchanged
// (at most 3 wanted), growth the exponent from the size before. x_result_load_save sets it
// beside a load and save of the drawing it wrote, unchanged: the command writes more than two new
// records for each segment read, so the first ratio is mostly the count of records it makes,
// the second what the search and annotation cost on top of reading and writing them.
void BM_GroupSelectionCommand(benchmark::State& state) {
    const int segments = static_cast<int>(state.range(0));
    const Map& map = GridMap(segments);
    const fs::path result = Folder() / ("group" + std::to_string(segments) + ".dxf");
    if (!RunEachIteration(state, [&] { return Run(map.drawing, map.script, result); })) {
        return;
    }
    const double command = Seconds([&] { Run(map.drawing, map.script); });
    const double anchor = Seconds([&] { Run(map.drawing, map.unchanged); });
    const double resultAnchor = Seconds([&] { Run(result, map.unchanged); });
    state.counters["x_load_save"] = command / anchor;
    state.counters["x_result_load_save"] = command / resultAnchor;
    state.counters["command_ms"] = 1000 * command;
    state.counters["anchor_ms"] = 1000 * anchor;
    state.counters["growth"] = Growth("group", segments, command);
}
BENCHMARK(BM_GroupSelectionCommand)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 群選択 on the 10k grid map with hundreds of layers beside the same map with layer 0 alone:
// x_few_layers stays near 1 while nothing per entity or triangle goes through the layer table.
void BM_GroupSelectionManyLayers(benchmark::State& state) {
    const Map& many = GridMap(10000, static_cast<int>(state.range(0)));
    const Map& few = GridMap(10000);
    if (!RunEachIteration(state, [&] { return Run(many.drawing, many.script); })) {
        return;
    }
    const double command = Seconds([&] { Run(many.drawing, many.script); });
    state.counters["x_few_layers"] = command / Seconds([&] { Run(few.drawing, few.script); });
    state.counters["command_ms"] = 1000 * command;
}
BENCHMARK(BM_GroupSelectionManyLayers)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

// 作成 whole on the grid map after 群選択 has numbered its triangles: the table of every one of
// them placed beside the map; x_load_save over a load and save of that drawing unchanged.
void BM_TableCommand(benchmark::State& state) {
    const int segments = static_cast<int>(state.range(0));
    const Map& map = GridMap(segments);
    const std::string name = "table" + std::to_string(segments);
    const fs::path numbered = Folder() / (name + ".dxf");
    const fs::path script = Folder() / (name + ".txt");
    const int n = std::max(1, static_cast<int>(std::sqrt(segments / 3.0)));
    std::ostringstream text;
    text.precision(17);
    text << "press 作成\npoint " << kEast + n * 10.0 + 50 << ' ' << kNorth + n * 10.0 << '\n';
    WriteText(script, text.str());
    const bool isNumbered = Run(map.drawing, map.script, numbered);
    if (!RunEachIteration(
            state, [&] { return Run(numbered, script); }, isNumbered)) {
        return;
    }
    const double command = Seconds([&] { Run(numbered, script); });
    const double anchor = Seconds([&] { Run(numbered, map.unchanged); });
    state.counters["x_load_save"] = command / anchor;
    state.counters["growth"] = Growth("table", static_cast<double>(segments), command);
}
BENCHMARK(BM_TableCommand)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

double GeosCdtSeconds(const std::vector<Point>& outline) {
    GEOSContextHandle_t geos = GEOS_init_r();
    const unsigned n = static_cast<unsigned>(outline.size());
    GEOSCoordSequence* ring = GEOSCoordSeq_create_r(geos, n + 1, 2);
    for (unsigned i = 0; i <= n; ++i) {
        GEOSCoordSeq_setXY_r(geos, ring, i, outline[i % n].x, outline[i % n].y);
    }
    GEOSGeometry* polygon =
        GEOSGeom_createPolygon_r(geos, GEOSGeom_createLinearRing_r(geos, ring), nullptr, 0);
    const double seconds = Seconds([&] {
        GEOSGeometry* triangles = GEOSConstrainedDelaunayTriangulation_r(geos, polygon);
        GEOSGeom_destroy_r(geos, triangles);
    });
    GEOSGeom_destroy_r(geos, polygon);
    GEOS_finish_r(geos);
    return seconds;
}

// 自動 whole on one outline; x_geos_cdt is its time over GEOS's CDT of the polygon (at most 2
// wanted), x_load_save over a load and save of the drawing unchanged.
void BM_AutoCommand(benchmark::State& state) {
    const Map& map = OutlineMap(static_cast<int>(state.range(0)));
    if (!RunEachIteration(state, [&] { return Run(map.drawing, map.script); })) {
        return;
    }
    const double command = Seconds([&] { Run(map.drawing, map.script); });
    const double anchor = Seconds([&] { Run(map.drawing, map.unchanged); });
    state.counters["x_geos_cdt"] = command / GeosCdtSeconds(map.outline);
    state.counters["x_load_save"] = command / anchor;
    state.counters["growth"] = Growth("auto", static_cast<double>(state.range(0)), command);
}
BENCHMARK(BM_AutoCommand)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
