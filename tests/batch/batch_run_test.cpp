// korvo-batch end to end: the program run on small drawings, its exit status, its output lines,
// and the drawing it writes as ezdxf (python3-ezdxf under /usr/bin/python3) reads it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "host/dxf_mapping/drawing_file.h"
#include "host/model/geometry.h"
#include "support/bytes.h"
#include "support/row_name.h"
#include "support/run_command.h"
#include "support/scratch_folder.h"

namespace batch {
namespace {

using korvo::testing::Quoted;
using korvo::testing::ReadBytes;
using korvo::testing::RunCommand;
using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

namespace fs = std::filesystem;

// status stays -1 unless the program exited normally.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// The shell sends standard error into errFile, which is read back once the command has finished,
// while RunCommand returns standard output; a run ended by a signal gives status -1.
Result RunShell(const std::string& command, const fs::path& errFile) {
    Result result;
    const auto [status, out] = RunCommand(command + " 2>" + Quoted(errFile.string()));
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = out;
    result.err = ReadBytes(errFile);
    return result;
}

bool HaveEzdxf() {
    // Standard error goes to /dev/null, so err reads back empty; only the exit status of the
    // import matters.
    return RunShell("/usr/bin/python3 -c 'import ezdxf'", "/dev/null").status == 0;
}

// A five-sided parcel in millimetres, as one closed polyline.
void WriteParcel(const fs::path& path) {
    // The vertices span x −3000 to 25000 and y 0 to 22000 (28000 × 22000); the shoelace sum is
    // 886,000,000, half of which is 443,000,000 mm², the 443.0000 m² in the check lines.
    const dxf_mapping::DrawingFile file = dxf_mapping::DrawingFile::New();
    host::LwPolylineData parcel;
    for (const auto& [x, y] : {std::pair{0.0, 0.0},
                               {20000.0, 0.0},
                               {25000.0, 15000.0},
                               {10000.0, 22000.0},
                               {-3000.0, 12000.0}}) {
        parcel.vertices.push_back({x, y});
    }
    parcel.closed = true;
    host::Entity entity;
    entity.geometry = parcel;
    file.drawing().AddEntity(file.drawing().ModelSpace(), std::move(entity));
    file.Save(path);
}

// A rectangle of three lines closed on its left by a half circle bulging outwards.
void WriteRoundedEnd(const fs::path& path) {
    const dxf_mapping::DrawingFile file = dxf_mapping::DrawingFile::New();
    const auto add = [&](host::Geometry geometry) {
        host::Entity entity;
        entity.geometry = std::move(geometry);
        file.drawing().AddEntity(file.drawing().ModelSpace(), std::move(entity));
    };
    // Three lines form the top, right and bottom of a 100 × 50 rectangle; the left side is left
    // open.
    add(host::LineData{{0, 0, 0}, {100, 0, 0}});
    add(host::LineData{{100, 0, 0}, {100, 50, 0}});
    add(host::LineData{{100, 50, 0}, {0, 50, 0}});
    // Centre (0, 25) and radius 25, from π/2 to 3π/2: the arc runs from (0, 50) through (−25, 25)
    // to (0, 0) and closes the open left side.
    add(host::ArcData{{0, 25, 0}, 25, host::kPi / 2, 3 * host::kPi / 2});
    file.Save(path);
}

// An R12 drawing of one closed old-style polyline, 100 × 50.
constexpr const char* kOldPolyline =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n70\n1\n"
    "0\nVERTEX\n8\n0\n10\n0\n20\n0\n0\nVERTEX\n8\n0\n10\n100\n20\n0\n"
    "0\nVERTEX\n8\n0\n10\n100\n20\n50\n0\nVERTEX\n8\n0\n10\n0\n20\n50\n"
    "0\nSEQEND\n8\n0\n0\nENDSEC\n0\nEOF\n";

// New passes --new instead of a drawing, Missing names parcel.dxf without writing it, and
// Malformed writes a LINE whose X is "abc".
enum class Input { Parcel, RoundedEnd, OldPolyline, New, Missing, Malformed };

struct RunCase {
    const char* name;
    Input input;
    const char* script;
    int status;
    const char* out;  // the whole standard output, or nullptr
    const char* err;  // part of the standard error, or ""
    bool written;     // the -o drawing exists afterwards
    // Lines `dxf_check.py summary` prints for the written drawing; "!" before one: it does not.
    std::vector<std::string> summary;
};

// Exit status 0 is a completed run, 2 a script error and 3 a drawing that cannot be read; no row
// with status 2 or 3 leaves the -o drawing behind.
const RunCase kRuns[] = {
    {"DividesAndAnnotates",
     Input::Parcel,
     "press 自動\npoint 8000 8000\nprint Edit16\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: 境界 1 個を作成しました。\n"
     "prompt: 検算: 座標面積 443.0000 / 三角形計 442.9731 / 差 -0.0269\nEdit16=4\n",
     "",
     true,
     {"type LWPOLYLINE 1", "type LINE 2", "type CIRCLE 3", "type TEXT 10", "text 20.00", "text 3",
      "xdata LT_KORVO 3", "layer H_HEN", "layer H_TEXT", "audit 0"}},
    {"SplitWritesNoCheckLine",
     Input::Parcel,
     "press 分割\npoint 8000 8000\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: 境界 1 個を作成しました。\n",
     "",
     true,
     {"type LINE 2", "!type CIRCLE 3", "!xdata LT_KORVO 3"}},
    {"OnePointCommandChecksToo",
     Input::Parcel,
     "press １点指示\npoint 8000 8000\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: 境界 1 個を作成しました。\n"
     "prompt: 検算: 座標面積 443.0000 / 三角形計 442.9731 / 差 -0.0269\n",
     "",
     true,
     {"type CIRCLE 3"}},
    {"DrawsTheAreaTable",
     Input::Parcel,
     "press 自動\npoint 8000 8000\npress 作成\npoint 30000 20000\n",
     0,
     nullptr,
     "",
     true,
     {"text 合計", "text 442.9731", "text 面積", "type LINE 15", "audit 0"}},
    {"CancelledPickChangesNothing",
     Input::Parcel,
     "press 自動\ncancel\n",
     0,
     "prompt: 領域内の１点を指示 : \n",
     "",
     true,
     {"type LWPOLYLINE 1", "!type LINE 2", "!type TEXT 10"}},
    {"NoBoundaryShowsItsMessage",
     Input::Parcel,
     "press 自動\npoint 90000 90000\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: 閉じた境界が見つかりません。\nprompt: 境界 0 個を作成しました。\n"
     "message Acad_Korvo: 境界を作成できません．\n",
     "",
     true,
     {"type LWPOLYLINE 1"}},
    {"ErrorBoxForABadSetting",
     Input::Parcel,
     "press 自動\npoint 8000 8000\nset Edit9 abc\npress 作成\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: 境界 1 個を作成しました。\n"
     "prompt: 検算: 座標面積 443.0000 / 三角形計 442.9731 / 差 -0.0269\nerror Acad_Korvo 2023: "
     "'abc' は数値ではありません.\n",
     "",
     true,
     {"type CIRCLE 3", "!text 合計"}},
    // The half circle is one side of the region: two triangles, not one per chord.
    {"ArcOnTheEdgeIsOneSide",
     Input::RoundedEnd,
     "press 自動\npoint 50 25\nprint Edit16\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: 境界 1 個を作成しました。\n"
     "prompt: 検算: 座標面積 0.0050 / 三角形計 0.0050 / 差 0.0000\nEdit16=3\n",
     "",
     true,
     {"type LINE 4", "type ARC 1", "type CIRCLE 2", "!type LWPOLYLINE 1", "audit 0"}},
    {"OldStylePolylineBoundsTheRegion",
     Input::OldPolyline,
     "press 自動\npoint 50 25\nprint Edit16\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: 境界 1 個を作成しました。\n"
     "prompt: 検算: 座標面積 0.0050 / 三角形計 0.0050 / 差 0.0000\nEdit16=3\n",
     "",
     true,
     {"version AC1009", "type POLYLINE 1", "type LINE 1", "type CIRCLE 2"}},
    {"NewDrawingIsComplete",
     Input::New,
     "press 最大\nprint Edit16\nprint Keta1\n",
     0,
     "Edit16=1\nKeta1=2\n",
     "",
     true,
     {"version AC1015", "layer 0", "audit 0"}},
    {"LeftoverAnswerIsAScriptError",
     Input::Parcel,
     "press 最大\npoint 1 2\n",
     2,
     "",
     "s.korvo:2: the operation of line 1 ended without using this answer",
     false,
     {}},
    {"UnknownControl",
     Input::Parcel,
     "print Keta1\nset Edit99 1\n",
     2,
     "Keta1=2\n",
     "s.korvo:2: ",
     false,
     {}},
    {"DisabledButton", Input::Parcel, "press a-b反転\n", 2, "", "s.korvo:1: ", false, {}},
    {"SyntaxErrorRunsNothing",
     Input::Parcel,
     "print Keta1\nfly away\n",
     2,
     "",
     "s.korvo:2: unknown step \"fly\"",
     false,
     {}},
    {"MissingDrawing", Input::Missing, "print Keta1\n", 3, "", "cannot read", false, {}},
    {"MalformedDrawing", Input::Malformed, "print Keta1\n", 3, "", "line 8: ", false, {}},
};

class BatchRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(BatchRun, StatusOutputAndDrawing) {
    const RunCase& c = GetParam();
    // Not const, unlike in the tests above.
    ScratchFolder dir;
    const fs::path drawing = dir / "parcel.dxf";
    const fs::path output = dir / "out.dxf";
    // The input drawing is always written as parcel.dxf, whatever its kind.
    switch (c.input) {
        case Input::Parcel:
            WriteParcel(drawing);
            break;
        case Input::RoundedEnd:
            WriteRoundedEnd(drawing);
            break;
        case Input::OldPolyline:
            WriteBytes(drawing, kOldPolyline);
            break;
        case Input::Malformed:
            WriteBytes(drawing,
                       "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n20\n0\n0\nENDSEC\n0\nEOF\n");
            break;
        case Input::New:
        case Input::Missing:
            break;
    }
    WriteBytes(dir / "s.korvo", c.script);
    // --new takes the place of the drawing argument.
    const std::string source = c.input == Input::New ? "--new" : Quoted(drawing.string());
    // -o is always given, so the rows that expect no written drawing check that a failed run
    // leaves no file.
    const Result result = RunShell(std::string(KORVO_BATCH) + " -o " + Quoted(output.string()) +
                                       " " + source + " " + Quoted((dir / "s.korvo").string()),
                                   dir / "err.txt");
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.out != nullptr) {
        EXPECT_EQ(result.out, c.out);
    }
    // Finding "" always succeeds, so rows with an empty err accept any standard error.
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    // ASSERT stops here when the file's presence is wrong, so the checker never runs on a missing
    // drawing.
    ASSERT_EQ(fs::exists(output), c.written);
    if (!c.written || c.summary.empty()) {
        return;
    }
    // The skip comes only after status, output and file presence have been checked, so those
    // checks still run without ezdxf.
    if (!HaveEzdxf()) {
        GTEST_SKIP() << "python3-ezdxf is not installed under /usr/bin/python3";
    }
    const Result summary =
        RunShell("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + Quoted(KORVO_DXF_CHECK) +
                     " summary " + Quoted(output.string()),
                 dir / "check.txt");
    ASSERT_EQ(summary.status, 0) << summary.err;
    for (const std::string& line : c.summary) {
        const bool absent = line.starts_with('!');
        const std::string wanted = (absent ? line.substr(1) : line) + "\n";
        const bool found = ("\n" + summary.out).find("\n" + wanted) != std::string::npos;
        EXPECT_EQ(found, !absent) << line << "\n" << summary.out;
    }
    // Only the parcel has an input that is a drawing this test built, and compare must end with
    // status 0, its output shown on failure.
    if (c.input == Input::Parcel) {
        const Result compare =
            RunShell("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + Quoted(KORVO_DXF_CHECK) +
                         " compare " + Quoted(drawing.string()) + " " + Quoted(output.string()),
                     dir / "check.txt");
        EXPECT_EQ(compare.status, 0) << compare.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, BatchRun, ::testing::ValuesIn(kRuns), korvo::testing::RowName());

TEST(BatchSettings, ReadFromTheIniAndSavedBackAtTheEnd) {
    ScratchFolder dir;
    const fs::path ini = dir / "korvo.ini";
    // Keta1 and M_Layer come from the ini, and Haba1 is not in it.
    WriteBytes(ini, "[LT_Korvo]\nKeta1=3\nM_Layer=SURVEY_TEXT\n");
    WriteBytes(dir / "s.korvo", "print Keta1\nprint Edit12\nset UpDown2 5\n");
    const Result result = RunShell(std::string(KORVO_BATCH) + " --ini " + Quoted(ini.string()) +
                                       " --new " + Quoted((dir / "s.korvo").string()),
                                   dir / "err.txt");
    EXPECT_EQ(result.status, 0) << result.err;
    // Edit12 shows the M_Layer value read from the ini.
    EXPECT_EQ(result.out, "Keta1=3\nEdit12=SURVEY_TEXT\n");
    const std::string saved = ReadBytes(ini);
    EXPECT_NE(saved.find("Keta1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("5"), std::string::npos) << saved;
    EXPECT_NE(saved.find("SURVEY_TEXT"), std::string::npos) << saved;
    // Haba1 was never in the file, so finding it shows the saved file holds more than the keys
    // that were read.
    EXPECT_NE(saved.find("Haba1"), std::string::npos) << saved;  // every key written
}

TEST(BatchSettings, DefaultsWithoutAnIniAndNothingSaved) {
    ScratchFolder dir;
    WriteBytes(dir / "s.korvo", "print Keta1\nprint Edit8\nset UpDown3 1\nprint Edit8\n");
    const Result result = RunShell(
        std::string(KORVO_BATCH) + " --new " + Quoted((dir / "s.korvo").string()), dir / "err.txt");
    EXPECT_EQ(result.status, 0) << result.err;
    // Without an ini Keta1 is 2 and Edit8 1000, and setting UpDown3 to 1 changes Edit8 to 10.
    EXPECT_EQ(result.out, "Keta1=2\nEdit8=1000\nEdit8=10\n");
}

TEST(BatchPicture, PngOfTheDrawing) {
    ScratchFolder dir;
    WriteParcel(dir / "parcel.dxf");
    WriteBytes(dir / "s.korvo", "press 自動\npoint 8000 8000\n");
    const fs::path png = dir / "parcel.png";
    const Result result = RunShell(std::string(KORVO_BATCH) + " --png " + Quoted(png.string()) +
                                       " " + Quoted((dir / "parcel.dxf").string()) + " " +
                                       Quoted((dir / "s.korvo").string()),
                                   dir / "err.txt");
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string bytes = ReadBytes(png);
    // The header needs 24 bytes: the 8-byte signature, the IHDR chunk's length and type, then
    // width at offset 16 and height at offset 20.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // IHDR: the longer side is the picture's long side, the shape the drawing's (28000 x 22000).
    const auto be32 = [&](std::size_t at) {
        // Reads four bytes big-endian; the cast to unsigned char stops bytes of 0x80 and above
        // from being sign-extended.
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 1600u);
    // The long side is 1600, so the short side is 1600 × 22000 / 28000 ≈ 1257.1, allowed 2 for
    // rounding.
    EXPECT_NEAR(be32(20), 1600.0 * 22000 / 28000, 2.0);
}

// The README shows what the sample run prints, line for line.
TEST(BatchReadme, ShowsWhatTheSampleRunPrints) {
    ScratchFolder dir;
    const fs::path source = KORVO_SOURCE_DIR;
    const Result result =
        RunShell(std::string(KORVO_BATCH) + " -o " + Quoted((dir / "parcel.dxf").string()) + " " +
                     Quoted((source / "examples/parcel.dxf").string()) + " " +
                     Quoted((source / "examples/parcel.korvo").string()),
                 dir / "err.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    // Indents each output line by four spaces, the form of a Markdown code block.
    std::string shown;
    std::size_t begin = 0;
    while (begin < result.out.size()) {
        const std::size_t end = result.out.find('\n', begin);
        shown += "    " + result.out.substr(begin, end - begin) + "\n";
        // When no '\n' follows, end is npos: substr takes the rest and begin jumps to the end, so
        // a last line without a newline still gets one.
        begin = end == std::string::npos ? result.out.size() : end + 1;
    }
    const std::string readme = ReadBytes(source / "README.md");
    // The block must stand alone in the README, with a blank line before it and a blank line after
    // it.
    EXPECT_NE(readme.find("\n\n" + shown + "\n"), std::string::npos) << shown;
}

TEST(BatchFiles, UnwritableOutputIsAFileError) {
    ScratchFolder dir;
    WriteParcel(dir / "parcel.dxf");
    WriteBytes(dir / "s.korvo", "print Keta1\n");
    const Result result = RunShell(
        std::string(KORVO_BATCH) + " -o " + Quoted((dir / "no/such/folder/out.dxf").string()) +
            " " + Quoted((dir / "parcel.dxf").string()) + " " + Quoted((dir / "s.korvo").string()),
        dir / "err.txt");
    EXPECT_EQ(result.status, 3) << result.err;
    // The failed write must not create any part of the missing folders.
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// The texts of the table placed with its upper-left corner at (left, top), as the written drawing
// holds them: rows from the top, each left to right, blanks taken off their ends.
std::vector<std::vector<std::string>> DrawnTable(const fs::path& file, double left, double top) {
    const dxf_mapping::DrawingFile drawing = dxf_mapping::DrawingFile::Load(file);
    const host::Drawing& model = drawing.drawing();
    // Rows are keyed by y in descending order, so the top row comes first, and cells within a row
    // by x ascending.
    std::map<double, std::map<double, std::string>, std::greater<>> rows;
    for (const host::ObjectId id : model.Block(model.ModelSpace()).entities) {
        const auto* text = std::get_if<host::TextData>(&model.Get(id).geometry);
        // Strict comparisons keep only texts to the right of left and below top.
        if (text != nullptr && text->alignment.x > left && text->alignment.y < top) {
            const std::size_t first = text->text.find_first_not_of(' ');
            // Rounding y makes texts whose y differ only in the fractional part share one row.
            rows[std::round(text->alignment.y)][text->alignment.x] =
                text->text.substr(first, text->text.find_last_not_of(' ') - first + 1);
        }
    }
    std::vector<std::vector<std::string>> table;
    for (const auto& [y, row] : rows) {
        auto& cells = table.emplace_back();
        for (const auto& [x, cell] : row) {
            cells.push_back(cell);
        }
    }
    return table;
}

// The rows of a CSV file that quotes nothing: after the byte order mark, CRLF lines of cells.
std::vector<std::vector<std::string>> CsvRows(std::string csv) {
    std::vector<std::vector<std::string>> rows;
    // A file without the UTF-8 mark or a final CRLF is a test failure and gives no rows.
    if (!csv.starts_with("\xEF\xBB\xBF") || !csv.ends_with("\r\n")) {
        ADD_FAILURE() << "no byte order mark or no CRLF at the end: " << csv;
        return rows;
    }
    csv.erase(0, 3);
    // Lines are split on CRLF and cells on every comma, so "a,,b" gives three cells with an empty
    // middle one, and a line without a comma gives one cell.
    for (std::size_t start = 0; start < csv.size();) {
        const std::size_t end = csv.find("\r\n", start);
        const std::string line = csv.substr(start, end - start);
        // A bare line feed inside a row is a test failure.
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        auto& cells = rows.emplace_back();
        for (std::size_t from = 0;;) {
            const std::size_t comma = line.find(',', from);
            cells.push_back(line.substr(from, comma - from));
            if (comma == std::string::npos) {
                break;
            }
            from = comma + 1;
        }
        start = end + 2;
    }
    return rows;
}

// One table case: which drawing, the RadioGroup1 value, the expected check line, the CSV header,
// and the labels of the closing summary rows.
struct TableRun {
    std::string name;
    bool sample;         // examples/parcel.sim and its script, else the small parcel
    std::string method;  // set RadioGroup1 before the division
    std::string check;   // the check line
    std::vector<std::string> header;
    std::vector<std::string> lastLabels;  // the summary rows' labels
};

class BatchTable : public ::testing::TestWithParam<TableRun> {};

TEST_P(BatchTable, CheckLineAndCsvOfTheDrawnTable) {
    const TableRun& c = GetParam();
    ScratchFolder dir;
    fs::path drawing = dir / "parcel.dxf";
    // For the small parcel the table's corner is the point the script picks after 作成.
    double left = 30000;
    double top = 20000;
    std::string script = "set RadioGroup1 " + c.method + "\npress 自動\npoint 8000 8000\n" +
                         "press 作成\npoint 30000 20000\n";
    // The sample survey runs its own script after the RadioGroup1 line, with its own table corner.
    if (c.sample) {
        drawing = fs::path(KORVO_SOURCE_DIR) / "examples/parcel.sim";
        left = 23501789;
        top = -12317678;
        script = "set RadioGroup1 " + c.method + "\n" +
                 ReadBytes(fs::path(KORVO_SOURCE_DIR) / "examples/parcel.korvo");
    } else {
        WriteParcel(drawing);
    }
    WriteBytes(dir / "s.korvo", script);
    const fs::path output = dir / "out.dxf";
    const fs::path csv = dir / "table.csv";
    const Result result =
        RunShell(std::string(KORVO_BATCH) + " -o " + Quoted(output.string()) + " --csv " +
                     Quoted(csv.string()) + " " + Quoted(drawing.string()) + " " +
                     Quoted((dir / "s.korvo").string()),
                 dir / "err.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    // The check line must be a whole prompt line of the output.
    EXPECT_NE(result.out.find("\nprompt: " + c.check + "\n"), std::string::npos) << result.out;

    const auto rows = CsvRows(ReadBytes(csv));
    // The expected count is the header, 9 data rows for the sample or 3 for the small parcel, and
    // one row per summary label.
    ASSERT_EQ(rows.size(), (c.sample ? 9u : 3u) + 1 + c.lastLabels.size());
    EXPECT_EQ(rows.front(), c.header);
    for (std::size_t i = 0; i < c.lastLabels.size(); ++i) {
        const auto& row = rows[rows.size() - c.lastLabels.size() + i];
        ASSERT_EQ(row.size(), c.header.size());
        // Each summary row is as wide as the header, with its label in the second-to-last column.
        EXPECT_EQ(row[row.size() - 2], c.lastLabels[i]);  // in the column that holds the label
    }
    // Empty cells are dropped because the drawing has no text for them; what remains must equal
    // the drawn texts row by row.
    std::vector<std::vector<std::string>> filled;
    for (const auto& row : rows) {
        EXPECT_EQ(row.size(), c.header.size());
        auto& cells = filled.emplace_back();
        std::copy_if(row.begin(), row.end(), std::back_inserter(cells),
                     [](const std::string& cell) { return !cell.empty(); });
    }
    EXPECT_EQ(filled, DrawnTable(output, left, top));
    // The check's sum is the table's: the row above the final area (合計, or 1/2 for 三斜).
    EXPECT_NE(c.check.find(" 三角形計 " + rows[rows.size() - 2].back() + " "), std::string::npos);
}

// The sample and the parcel are checked with method 0, and the parcel also with method 1, which
// changes the header and adds a 1/2 row.
INSTANTIATE_TEST_SUITE_P(
    Methods, BatchTable,
    ::testing::Values(TableRun{"SampleSurveyHeron",
                               true,
                               "0",
                               "検算: 座標面積 841.0059 / 三角形計 841.4072 / 差 +0.4013",
                               {"No.", "a", "b", "c", "面積"},
                               {"合計", "面積"}},
                      TableRun{"ParcelHeron",
                               false,
                               "0",
                               "検算: 座標面積 443.0000 / 三角形計 442.9731 / 差 -0.0269",
                               {"No.", "a", "b", "c", "面積"},
                               {"合計", "面積"}},
                      TableRun{"ParcelBaseHeight",
                               false,
                               "1",
                               "検算: 座標面積 443.0000 / 三角形計 443.1570 / 差 +0.1570",
                               {"No.", "底辺", "高さ", "面積"},
                               {"合計", "1/2", "面積"}}),
    korvo::testing::RowName());

TEST(BatchSurvey, SampleSurveySavesAsADrawingEzdxfReads) {
    ScratchFolder dir;
    WriteBytes(dir / "s.korvo", "print Keta1\n");
    const fs::path output = dir / "parcel.dxf";
    const Result result =
        RunShell(std::string(KORVO_BATCH) + " -o " + Quoted(output.string()) + " " +
                     Quoted((fs::path(KORVO_SOURCE_DIR) / "examples/parcel.sim").string()) + " " +
                     Quoted((dir / "s.korvo").string()),
                 dir / "err.txt");
    ASSERT_EQ(result.status, 0) << result.err;
    if (!HaveEzdxf()) {
        GTEST_SKIP() << "python3-ezdxf is not installed under /usr/bin/python3";
    }
    const Result summary =
        RunShell("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + Quoted(KORVO_DXF_CHECK) +
                     " summary " + Quoted(output.string()),
                 dir / "check.txt");
    ASSERT_EQ(summary.status, 0) << summary.err;
    // The survey points, the one parcel and their texts must come out on their own layers, and the
    // audit must find nothing.
    for (const char* line : {"version AC1015", "type POINT 11", "type LWPOLYLINE 1", "type TEXT 12",
                             "layer 境界点", "layer 点名", "layer 筆界", "layer 地番", "text K1",
                             "text K11", "text 123-4", "audit 0"}) {
        // As in StatusOutputAndDrawing, each line must match a whole line of the summary.
        EXPECT_NE(("\n" + summary.out).find("\n" + std::string(line) + "\n"), std::string::npos)
            << line << "\n"
            << summary.out;
    }
}

// A survey file the run must refuse, whether --csv is asked for, and the expected status and part
// of the error.
struct SurveyFault {
    std::string name;
    std::string sima;  // the drawing, as parcel.sim
    bool csv;          // --csv asked for
    int status;
    std::string err;
};

class BatchSurveyFault : public ::testing::TestWithParam<SurveyFault> {};

TEST_P(BatchSurveyFault, RefusedAndNothingWritten) {
    const SurveyFault& c = GetParam();
    ScratchFolder dir;
    WriteBytes(dir / "parcel.sim", c.sima);
    WriteBytes(dir / "s.korvo", "press 自動\npoint 500 500\n");
    const Result result = RunShell(
        std::string(KORVO_BATCH) + " -o " + Quoted((dir / "out.dxf").string()) +
            (c.csv ? " --csv " + Quoted((dir / "t.csv").string()) : std::string()) + " " +
            Quoted((dir / "parcel.sim").string()) + " " + Quoted((dir / "s.korvo").string()),
        dir / "err.txt");
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    // The refusal is a single line on standard error.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fs::exists(dir / "out.dxf"));
    // Neither the drawing nor the CSV file is left behind.
    EXPECT_FALSE(fs::exists(dir / "t.csv"));
}

// Four points of a unit square and one parcel over them closed by D99, so the division succeeds;
// the script never presses 作成.
constexpr char kSquare[] =
    "A01,1,S1,0,0\nA01,2,S2,0,1\nA01,3,S3,1,1\nA01,4,S4,1,0\n"
    "D00,1,1-1,\nB01,1,S1,\nB01,2,S2,\nB01,3,S3,\nB01,4,S4,\nD99,\n";

// A survey file that cannot be read gives status 3 with the file name and line in the message,
// while --csv without a drawn table gives status 2.
INSTANTIATE_TEST_SUITE_P(
    Files, BatchSurveyFault,
    ::testing::Values(SurveyFault{"BadSurvey", "A01,1,K1,0,0\r\nA01,2,K2,x,0\r\n", false, 3,
                                  "parcel.sim: line 2: A01: X 'x' is not a finite number"},
                      SurveyFault{"UnclosedParcel", "A01,1,K1,0,0\nD00,1,p,\nB01,1,K1,\n", false, 3,
                                  "parcel.sim: line 2: D00: parcel 1 is not closed by D99"},
                      // The division ran, but no table was drawn to write.
                      SurveyFault{"CsvWithoutTable", kSquare, true, 2,
                                  "korvo-batch: --csv: the script drew no area table (作成)"}),
    korvo::testing::RowName());

}  // namespace
}  // namespace batch
