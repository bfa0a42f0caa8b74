// DXF load and save speed on the largest corpus file and a generated 100,000-entity drawing,
// with libdxflib parsing the same bytes as the yardstick.
#include <benchmark/benchmark.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "dxf/group_code.h"
#include "dxf/new_drawing.h"
#include "files/files.h"

namespace {

// Resolved against KORVO_CORPUS_DIR, which the build has to define or this file does not compile.
constexpr const char* kLargestCorpusFile = "r2018_netdxf_sample_all_entities.dxf";
// Split evenly by i % 4 below, so the drawing holds 25,000 each of lines, texts, closed polylines
// and circles.
constexpr int kGeneratedEntities = 100'000;

// The function-local static reads the file on the first call only, so the disk read stays outside
// every timed loop and each corpus benchmark works on the same bytes.
const std::string& CorpusBytes() {
    static const std::string bytes =
        files::ReadWholeFile(std::filesystem::path(KORVO_CORPUS_DIR) / kLargestCorpusFile);
    return bytes;
}

// Lines, texts, closed polylines and circles in turn, as a surveyed plan might hold.
const std::string& GeneratedBytes() {
    // The lambda runs once, on the first call, and builds the drawing. The result is this
    // program's own serialized text, so the load and the libdxflib benchmarks both parse output of
    // the same writer.
    static const std::string bytes = [] {
        dxf::Document document = dxf::NewDrawing("ANSI_932");
        // LINE and TEXT go on this added layer; LWPOLYLINE and CIRCLE go on layer "0".
        dxf::AddLayer(document, "測量");
        for (int i = 0; i < kGeneratedEntities; ++i) {
            // x grows by 0.25 per entity and y cycles through 100 values from 0 to 148.5. For i =
            // 5 that gives x = 1.25 and y = 7.5.
            const std::string x = dxf::FormatDouble(i * 0.25);
            const std::string y = dxf::FormatDouble((i % 100) * 1.5);
            dxf::Entity entity;
            switch (i % 4) {
                case 0:
                    entity = dxf::NewEntity(document, "LINE", "測量");
                    // The end point swaps the coordinates, 11 taking y and 21 taking x. For i = 5
                    // the line runs from (1.25, 7.5) to (7.5, 1.25).
                    entity.group.tags.insert(entity.group.tags.end(), {{100, "AcDbLine"},
                                                                       {10, x},
                                                                       {20, y},
                                                                       {30, "0.0"},
                                                                       {11, y},
                                                                       {21, x},
                                                                       {31, "0.0"}});
                    break;
                case 1:
                    entity = dxf::NewEntity(document, "TEXT", "測量");
                    entity.group.tags.insert(entity.group.tags.end(),
                                             {{100, "AcDbText"},
                                              {10, x},
                                              {20, y},
                                              {30, "0.0"},
                                              {40, "2.5"},
                                              {1, document.Encode("三角形" + std::to_string(i))},
                                              {100, "AcDbText"}});
                    break;
                case 2:
                    entity = dxf::NewEntity(document, "LWPOLYLINE", "0");
                    // Group 90 gives the vertex count, and it matches the three 10/20 pairs that
                    // follow. Group 70 set to 1 marks the polyline closed.
                    entity.group.tags.insert(entity.group.tags.end(), {{100, "AcDbPolyline"},
                                                                       {90, "3"},
                                                                       {70, "1"},
                                                                       {10, x},
                                                                       {20, y},
                                                                       {10, y},
                                                                       {20, x},
                                                                       {10, x},
                                                                       {20, x}});
                    break;
                default:
                    entity = dxf::NewEntity(document, "CIRCLE", "0");
                    entity.group.tags.insert(
                        entity.group.tags.end(),
                        {{100, "AcDbCircle"}, {10, x}, {20, y}, {30, "0.0"}, {40, "1.25"}});
                    break;
            }
            document.Entities().push_back(std::move(entity));
        }
        return document.Serialize();
    }();
    return bytes;
}

// Counts each entity plus the records attached to it. It walks the entities of every section and
// of every block in it, so entities inside block definitions are counted as well.
std::int64_t CountEntities(const dxf::Document& document) {
    std::int64_t count = 0;
    const auto add = [&count](const std::vector<dxf::Entity>& entities) {
        for (const dxf::Entity& entity : entities) {
            count += 1 + static_cast<std::int64_t>(entity.attached.size());
        }
    };
    for (const dxf::Section& section : document.sections) {
        add(section.entities);
        for (const dxf::Block& block : section.blocks) {
            add(block.entities);
        }
    }
    return count;
}

// kIsIterationInvariantRate multiplies the per-iteration count by the number of iterations and
// divides by elapsed time, giving entities per second. The byte rate uses the input's size for
// load and save alike.
void Report(benchmark::State& state, std::int64_t entities, std::size_t bytes) {
    state.counters["entities/s"] = benchmark::Counter(
        static_cast<double>(entities), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["entities"] = static_cast<double>(entities);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// Each iteration parses from scratch. The count from the last iteration is the one reported, and
// counting runs inside the timed loop, so its cost is included.
void Load(benchmark::State& state, const std::string& bytes) {
    std::int64_t entities = 0;
    for (auto _ : state) {
        dxf::Document document = dxf::Document::Parse(bytes);
        entities = CountEntities(document);
        benchmark::DoNotOptimize(document);
    }
    Report(state, entities, bytes.size());
}

// The parse is done once, before the loop, so only Serialize is timed.
void Save(benchmark::State& state, const std::string& bytes) {
    const dxf::Document document = dxf::Document::Parse(bytes);
    for (auto _ : state) {
        std::string out = document.Serialize();
        benchmark::DoNotOptimize(out);
    }
    Report(state, CountEntities(document), bytes.size());
}

// Atomic save to disk, fsync included.
void SaveFile(benchmark::State& state, const std::string& bytes) {
    // The document is parsed outside the loop. Every iteration overwrites the same temporary path,
    // and the file is removed once the loop ends.
    const dxf::Document document = dxf::Document::Parse(bytes);
    const auto path = std::filesystem::temp_directory_path() / "korvo-dxf-bench.dxf";
    for (auto _ : state) {
        document.Save(path);
    }
    std::filesystem::remove(path);
    Report(state, CountEntities(document), bytes.size());
}

// libdxflib's entity callbacks, counted.
class EntityCounter : public DL_CreationAdapter {
  public:
    // Each override below adds one per callback. Entity kinds without an override here are not
    // counted, so this total need not equal CountEntities on the same bytes.
    std::int64_t count = 0;
    void addPoint(const DL_PointData&) override { ++count; }
    void addLine(const DL_LineData&) override { ++count; }
    void addXLine(const DL_XLineData&) override { ++count; }
    void addRay(const DL_RayData&) override { ++count; }
    void addArc(const DL_ArcData&) override { ++count; }
    void addCircle(const DL_CircleData&) override { ++count; }
    void addEllipse(const DL_EllipseData&) override { ++count; }
    void addPolyline(const DL_PolylineData&) override { ++count; }
    // Vertex callbacks are counted one by one, so each vertex adds to the total on its own.
    void addVertex(const DL_VertexData&) override { ++count; }
    void addSpline(const DL_SplineData&) override { ++count; }
    void addInsert(const DL_InsertData&) override { ++count; }
    void addTrace(const DL_TraceData&) override { ++count; }
    void add3dFace(const DL_3dFaceData&) override { ++count; }
    void addSolid(const DL_SolidData&) override { ++count; }
    void addMText(const DL_MTextData&) override { ++count; }
    void addText(const DL_TextData&) override { ++count; }
    void addAttribute(const DL_AttributeData&) override { ++count; }
    void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { ++count; }
    void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { ++count; }
    void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { ++count; }
    void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override { ++count; }
    void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override { ++count; }
    void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override { ++count; }
    void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override { ++count; }
    void addLeader(const DL_LeaderData&) override { ++count; }
    void addHatch(const DL_HatchData&) override { ++count; }
    void addImage(const DL_ImageData&) override { ++count; }
};

// A fresh stream, reader and counter are made each iteration, so no parser state carries over
// between runs. Copying the bytes into the stream is part of the timed work.
void Dxflib(benchmark::State& state, const std::string& bytes) {
    std::int64_t entities = 0;
    for (auto _ : state) {
        std::istringstream stream(bytes);
        EntityCounter counter;
        DL_Dxf reader;
        reader.in(stream, &counter);
        entities = counter.count;
    }
    Report(state, entities, bytes.size());
}

void BM_LoadLargestCorpusFile(benchmark::State& state) {
    Load(state, CorpusBytes());
}
void BM_SaveLargestCorpusFile(benchmark::State& state) {
    Save(state, CorpusBytes());
}
void BM_SaveFileLargestCorpusFile(benchmark::State& state) {
    SaveFile(state, CorpusBytes());
}
void BM_DxflibLargestCorpusFile(benchmark::State& state) {
    Dxflib(state, CorpusBytes());
}
void BM_LoadGenerated100k(benchmark::State& state) {
    Load(state, GeneratedBytes());
}
void BM_SaveGenerated100k(benchmark::State& state) {
    Save(state, GeneratedBytes());
}
void BM_SaveFileGenerated100k(benchmark::State& state) {
    SaveFile(state, GeneratedBytes());
}
void BM_DxflibGenerated100k(benchmark::State& state) {
    Dxflib(state, GeneratedBytes());
}

BENCHMARK(BM_LoadLargestCorpusFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLargestCorpusFile)->Unit(benchmark::kMillisecond);
// Real time is used because the save waits on the disk, and that wait shows in elapsed time, not
// in CPU time.
BENCHMARK(BM_SaveFileLargestCorpusFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxflibLargestCorpusFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGenerated100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGenerated100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFileGenerated100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DxflibGenerated100k)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
