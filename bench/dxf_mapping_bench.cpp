// Loading a DXF file into the host model and saving it back: the largest corpus drawing and a
// generated survey of 100,000 entities (lines, numbered texts with their record, circles,
// polylines), unchanged, with a tenth of it changed, and written new from the model.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/files.h"
#include "host/dxf_mapping/drawing_file.h"
#include "host/model/transform.h"

namespace {

constexpr char kLargest[] = KORVO_CORPUS_DIR "/r2018_netdxf_sample_all_entities.dxf";
constexpr int kSide = 158;  // 158 × 158 cells of four entities: ~100,000 entities

// A survey's worth of the entities the palette writes, all new in the model.
dxf_mapping::DrawingFile Survey() {
    dxf_mapping::DrawingFile file = dxf_mapping::DrawingFile::New();
    host::Drawing& drawing = file.drawing();
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            const double x = i * 1000.0;
            const double y = j * 1000.0;
            host::Entity line;
            line.layer = "H_HEN";
            line.geometry = host::LineData{{x, y, 0}, {x + 900, y + 300, 0}};
            drawing.AddEntity(drawing.ModelSpace(), line);
            host::TextData number;
            number.text = std::to_string(i * kSide + j + 1);
            number.height = 400;
            number.halign = 4;
            number.alignment = {x + 500, y + 500, 0};
            host::Entity text;
            text.layer = "H_TEXT";
            text.geometry = number;
            text.xdata = {{"LT_KORVO",
                           {{1000, 1000, 1000},
                            {std::string("9.49"), std::string("3.16"), std::string("9.00")}}}};
            drawing.AddEntity(drawing.ModelSpace(), text);
            host::Entity circle;
            circle.layer = "H_TEXT";
            circle.geometry = host::CircleData{{x + 500, y + 500, 0}, 500};
            drawing.AddEntity(drawing.ModelSpace(), circle);
            host::LwPolylineData outline;
            outline.vertices = {{x, y}, {x + 900, y}, {x + 900, y + 900}, {x, y + 900}};
            outline.closed = true;
            host::Entity polyline;
            polyline.geometry = outline;
            drawing.AddEntity(drawing.ModelSpace(), polyline);
        }
    }
    return file;
}

const std::string& SurveyBytes() {
    static const std::string bytes = Survey().Serialize();
    return bytes;
}

void Report(benchmark::State& state, std::int64_t entities, std::size_t bytes) {
    state.counters["entities/s"] = benchmark::Counter(
        static_cast<double>(entities), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// Loads `bytes` once per iteration.
void LoadLoop(benchmark::State& state, const std::string& bytes) {
    std::int64_t entities = 0;
    for (auto _ : state) {
        const dxf_mapping::DrawingFile file = dxf_mapping::DrawingFile::Parse(bytes);
        entities = file.drawing().MaxId();
        benchmark::DoNotOptimize(entities);
    }
    Report(state, entities, bytes.size());
}

// Writes the file as a save streams it, the bytes counted and dropped.
std::size_t Write(const dxf_mapping::DrawingFile& file) {
    std::size_t written = 0;
    file.Write([&written](std::string_view piece) { written += piece.size(); });
    return written;
}

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// CPU seconds a call takes, from as many calls as fit in about half a second.
template <class Call>
double SecondsPerCall(Call&& call) {
    const double start = ThreadSeconds();
    int calls = 0;
    double elapsed = 0;
    do {
        call();
        ++calls;
        elapsed = ThreadSeconds() - start;
    } while (elapsed < 0.5);
    return elapsed / calls;
}

// Saves `file` once per iteration; `bytes` is the size of the file it stands for. x_load: the
// save's CPU time over a load of those bytes, timed side by side.
void SaveLoop(benchmark::State& state, const dxf_mapping::DrawingFile& file,
              const std::string& bytes) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Write(file));
    }
    Report(state, file.drawing().MaxId(), bytes.size());
    const double save = SecondsPerCall([&] { benchmark::DoNotOptimize(Write(file)); });
    const double load = SecondsPerCall([&] {
        benchmark::DoNotOptimize(dxf_mapping::DrawingFile::Parse(bytes).drawing().MaxId());
    });
    state.counters["x_load"] = save / load;
}

void BM_LoadLargestCorpusFile(benchmark::State& state) {
    LoadLoop(state, files::ReadWholeFile(kLargest));
}
BENCHMARK(BM_LoadLargestCorpusFile)->Unit(benchmark::kMillisecond);

void BM_SaveLargestCorpusFile(benchmark::State& state) {
    const std::string bytes = files::ReadWholeFile(kLargest);
    SaveLoop(state, dxf_mapping::DrawingFile::Parse(bytes), bytes);
}
BENCHMARK(BM_SaveLargestCorpusFile)->Unit(benchmark::kMillisecond);

void BM_Load100k(benchmark::State& state) {
    LoadLoop(state, SurveyBytes());
}
BENCHMARK(BM_Load100k)->Unit(benchmark::kMillisecond);

void BM_Save100kUnchanged(benchmark::State& state) {
    SaveLoop(state, dxf_mapping::DrawingFile::Parse(SurveyBytes()), SurveyBytes());
}
BENCHMARK(BM_Save100kUnchanged)->Unit(benchmark::kMillisecond);

// Every tenth entity moved: their records patched in place, the rest written as read.
void BM_Save100kTenthMoved(benchmark::State& state) {
    dxf_mapping::DrawingFile file = dxf_mapping::DrawingFile::Parse(SurveyBytes());
    std::vector<host::ObjectId> moved;
    for (host::ObjectId id = 1; id <= file.drawing().MaxId(); id += 10) {
        moved.push_back(id);
    }
    host::MoveEntities(file.drawing(), moved, {250, -250, 0});
    SaveLoop(state, file, SurveyBytes());
}
BENCHMARK(BM_Save100kTenthMoved)->Unit(benchmark::kMillisecond);

// Every entity new in the model: each record written from its values.
void BM_Save100kNew(benchmark::State& state) {
    SaveLoop(state, Survey(), SurveyBytes());
}
BENCHMARK(BM_Save100kNew)->Unit(benchmark::kMillisecond);

// The process's peak resident size in KiB (VmHWM), after setting it back to the present size.
long PeakKiB(bool reset) {
    if (reset) {
        std::ofstream("/proc/self/clear_refs") << "5";
    }
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// Peak memory of a load and of the unchanged save after it, measured in a child process so that
// what earlier benchmarks freed does not hide it: x_file is the load's growth over the file's
// size (at most 5 wanted), save_pct what the save adds to it in percent (at most 10).
void BM_PeakMemory(benchmark::State& state) {
    const std::string& bytes = SurveyBytes();
    long sample[3] = {-1, -1, -1};
    for (auto _ : state) {
        int channel[2];
        if (::pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            long measured[3];
            // Memory freed before stays resident in the allocator's pools unless given back.
            ::malloc_trim(0);
            measured[0] = PeakKiB(true);
            {
                const dxf_mapping::DrawingFile file = dxf_mapping::DrawingFile::Parse(bytes);
                measured[1] = PeakKiB(false);
                benchmark::DoNotOptimize(Write(file));
                measured[2] = PeakKiB(false);
            }
            [[maybe_unused]] const ssize_t sent = ::write(channel[1], measured, sizeof measured);
            ::_exit(0);
        }
        ::close(channel[1]);
        [[maybe_unused]] const ssize_t got = ::read(channel[0], sample, sizeof sample);
        ::close(channel[0]);
        ::waitpid(child, nullptr, 0);
    }
    if (sample[0] < 0 || sample[1] < 0 || sample[2] < 0) {
        state.SkipWithError("no peak memory reading");
        return;
    }
    const double load = static_cast<double>(sample[1] - sample[0]) * 1024;
    state.counters["file_MiB"] = static_cast<double>(bytes.size()) / (1 << 20);
    state.counters["x_file"] = load / static_cast<double>(bytes.size());
    state.counters["save_pct"] = 100.0 * static_cast<double>(sample[2] - sample[1]) * 1024 / load;
}
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same drawing loaded and saved by ezdxf (bench/ezdxf_anchor.py under the system's python3,
// the text on its stdin), beside this program's load and save timed in the same run: x_load and
// x_save are this program's CPU time over ezdxf's, ezdxf_x_file ezdxf's load peak over the file's
// size (BM_PeakMemory gives this program's).
void BM_EzdxfAnchor100k(benchmark::State& state) {
    const std::string& bytes = SurveyBytes();
    double anchor[4] = {-1, -1, -1, -1};
    for (auto _ : state) {
        int input[2], output[2];
        if (::pipe(input) != 0 || ::pipe(output) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            ::close(input[1]);
            ::close(output[0]);
            ::execl("/usr/bin/python3", "python3", KORVO_SOURCE_DIR "/bench/ezdxf_anchor.py",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::write(input[1], bytes.data() + sent, bytes.size() - sent);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        ::close(input[1]);
        std::string reply;
        char chunk[256];
        for (ssize_t n; (n = ::read(output[0], chunk, sizeof chunk)) > 0;) {
            reply.append(chunk, static_cast<std::size_t>(n));
        }
        ::close(output[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(reply.c_str(), "%lf %lf %lf %lf", &anchor[0], &anchor[1], &anchor[2],
                        &anchor[3]) != 4) {
            state.SkipWithError("ezdxf did not run (python3-ezdxf missing?)");
            return;
        }
    }
    const dxf_mapping::DrawingFile file = dxf_mapping::DrawingFile::Parse(bytes);
    const double save = SecondsPerCall([&] { benchmark::DoNotOptimize(Write(file)); });
    const double load = SecondsPerCall([&] {
        benchmark::DoNotOptimize(dxf_mapping::DrawingFile::Parse(bytes).drawing().MaxId());
    });
    state.counters["ezdxf_load_s"] = anchor[0];
    state.counters["ezdxf_save_s"] = anchor[1];
    state.counters["x_load"] = load / anchor[0];
    state.counters["x_save"] = save / anchor[1];
    state.counters["ezdxf_x_file"] = anchor[2] / static_cast<double>(bytes.size());
}
BENCHMARK(BM_EzdxfAnchor100k)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
