// korvo-batch end to end: the program run on small drawings, its exit status, its output lines,
// and the drawing it writes as ezdxf (python3-ezdxf under /usr/bin/python3) reads it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/dxf_mapping/drawing_file.h"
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

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

Result RunShell(const std::string& command, const fs::path& errFile) {
    Result result;
    const auto [status, out] = RunCommand(command + " 2>" + Quoted(errFile.string()));
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = out;
    result.err = ReadBytes(errFile);
    return result;
}

bool HaveEzdxf() {
    return RunShell("/usr/bin/python3 -c 'import ezdxf'", "/dev/null").status == 0;
}

// A five-sided parcel in millimetres, as one closed polyline.
void WriteParcel(const fs::path& path) {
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

enum class Input { Parcel, New, Missing, Malformed };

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

const RunCase kRuns[] = {
    {"DividesAndAnnotates",
     Input::Parcel,
     "press 自動\npoint 8000 8000\nprint Edit16\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: BOUNDARY created 1 polyline\nEdit16=4\n",
     "",
     true,
     {"type LWPOLYLINE 1", "type LINE 2", "type CIRCLE 3", "type TEXT 10", "text 20.00", "text 3",
      "xdata LT_KORVO 3", "layer H_HEN", "layer H_TEXT", "audit 0"}},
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
     "prompt: Valid hatch boundary not found.\nprompt: BOUNDARY created 0 polylines\n"
     "message Acad_Korvo: 境界を作成できません．\n",
     "",
     true,
     {"type LWPOLYLINE 1"}},
    {"ErrorBoxForABadSetting",
     Input::Parcel,
     "press 自動\npoint 8000 8000\nset Edit9 abc\npress 作成\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: BOUNDARY created 1 polyline\nerror Acad_Korvo 2023: 'abc' は数値ではありません.\n",
     "",
     true,
     {"type CIRCLE 3", "!text 合計"}},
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
    {"EnterRepeatsTheLastOperation",
     Input::Parcel,
     "press 自動\ncancel\nenter\npoint 8000 8000\nprint Edit16\n",
     0,
     "prompt: 領域内の１点を指示 : \nprompt: 領域内の１点を指示 : \nprompt: 点が指示されました.\n"
     "prompt: BOUNDARY created 1 polyline\nEdit16=4\n",
     "",
     true,
     {"type LINE 2", "type CIRCLE 3"}},
    {"CommandsAndTheirTypedAnswers",
     Input::Parcel,
     "command FROB\ncommand ZOOM\ncommand W\ncommand 0,0\ncommand 100,100\ncommand ERASE\n"
     "select crossing -1000 -1000 30000 30000\nenter\ncommand U\nenter\ncommand REDO\n"
     "command U\n",
     0,
     "prompt: コマンド FROB は不明です。\n"
     "prompt: 窓の左下コーナーを指定 または [オブジェクト範囲(E)/窓(W)] <オブジェクト範囲>: \n"
     "prompt: 一方のコーナーを指定: \nprompt: もう一方のコーナーを指定: \n"
     "prompt: オブジェクトを選択: \nprompt: 1 個を検出\nprompt: オブジェクトを選択: \n"
     "prompt: 元に戻す: ERASE\nprompt: 元に戻す操作はありません。\n"
     "prompt: やり直し: ERASE\nprompt: 元に戻す: ERASE\n",
     "",
     true,
     {"type LWPOLYLINE 1"}},
    {"AnAnswerTheCommandLeftIsAScriptError",
     Input::Parcel,
     "command ZOOM\npoint 1 2\npoint 3 4\npoint 5 6\n",
     2,
     nullptr,
     "s.korvo:4: the command of line 1 ended without using this answer",
     false,
     {}},
    {"MissingDrawing", Input::Missing, "print Keta1\n", 3, "", "cannot read", false, {}},
    {"MalformedDrawing", Input::Malformed, "print Keta1\n", 3, "", "line 8: ", false, {}},
};

class BatchRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(BatchRun, StatusOutputAndDrawing) {
    const RunCase& c = GetParam();
    ScratchFolder dir;
    const fs::path drawing = dir / "parcel.dxf";
    const fs::path output = dir / "out.dxf";
    switch (c.input) {
        case Input::Parcel:
            WriteParcel(drawing);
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
    const std::string source = c.input == Input::New ? "--new" : Quoted(drawing.string());
    const Result result = RunShell(std::string(KORVO_BATCH) + " -o " + Quoted(output.string()) +
                                       " " + source + " " + Quoted((dir / "s.korvo").string()),
                                   dir / "err.txt");
    EXPECT_EQ(result.status, c.status) << result.err;
    if (c.out != nullptr) {
        EXPECT_EQ(result.out, c.out);
    }
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    ASSERT_EQ(fs::exists(output), c.written);
    if (!c.written || c.summary.empty()) {
        return;
    }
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
    if (c.input == Input::Parcel) {
        const Result compare =
            RunShell("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + Quoted(KORVO_DXF_CHECK) +
                         " compare " + Quoted(drawing.string()) + " " + Quoted(output.string()),
                     dir / "check.txt");
        EXPECT_EQ(compare.status, 0) << compare.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, BatchRun, ::testing::ValuesIn(kRuns), korvo::testing::RowName());

// Undoing the palette's operations leaves the drawing a run of nothing writes, byte for byte.
TEST(BatchUndo, UndoneOperationsSaveAsNothingDone) {
    ScratchFolder dir;
    const std::string parcel = KORVO_SOURCE_DIR "/examples/parcel.dxf";
    const auto run = [&](const std::string& name, const std::string& script) {
        WriteBytes(dir / (name + ".korvo"), script);
        const Result result =
            RunShell(std::string(KORVO_BATCH) + " -o " + Quoted((dir / (name + ".dxf")).string()) +
                         " " + Quoted(parcel) + " " + Quoted((dir / (name + ".korvo")).string()),
                     dir / "err.txt");
        EXPECT_EQ(result.status, 0) << result.err;
        return std::pair{result.out, ReadBytes(dir / (name + ".dxf"))};
    };
    const auto nothing = run("nothing", "print Edit16\n");
    EXPECT_TRUE(nothing.second == ReadBytes(parcel));
    const auto undone =
        run("undone", "press 自動\npoint 23471789 -12337678\ncommand U\nprint Edit16\n");
    EXPECT_NE(undone.first.find("prompt: 元に戻す: 自動\nEdit16=1\n"), std::string::npos)
        << undone.first;
    EXPECT_TRUE(undone.second == nothing.second);
    const auto both = run("both",
                          "press 自動\npoint 23471789 -12337678\npress 作成\n"
                          "point 23501789 -12317678\ncommand UNDO 2\n");
    EXPECT_TRUE(both.second == nothing.second);
    const auto redone =
        run("redone", "press 自動\npoint 23471789 -12337678\ncommand U\ncommand REDO\n");
    const auto done = run("done", "press 自動\npoint 23471789 -12337678\n");
    EXPECT_TRUE(redone.second == done.second);
}

TEST(BatchSettings, ReadFromTheIniAndSavedBackAtTheEnd) {
    ScratchFolder dir;
    const fs::path ini = dir / "korvo.ini";
    WriteBytes(ini, "[LT_Korvo]\nKeta1=3\nM_Layer=SURVEY_TEXT\n");
    WriteBytes(dir / "s.korvo", "print Keta1\nprint Edit12\nset UpDown2 5\n");
    const Result result = RunShell(std::string(KORVO_BATCH) + " --ini " + Quoted(ini.string()) +
                                       " --new " + Quoted((dir / "s.korvo").string()),
                                   dir / "err.txt");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Keta1=3\nEdit12=SURVEY_TEXT\n");
    const std::string saved = ReadBytes(ini);
    EXPECT_NE(saved.find("Keta1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("5"), std::string::npos) << saved;
    EXPECT_NE(saved.find("SURVEY_TEXT"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Haba1"), std::string::npos) << saved;  // every key written
}

TEST(BatchSettings, DefaultsWithoutAnIniAndNothingSaved) {
    ScratchFolder dir;
    WriteBytes(dir / "s.korvo", "print Keta1\nprint Edit8\nset UpDown3 1\nprint Edit8\n");
    const Result result = RunShell(
        std::string(KORVO_BATCH) + " --new " + Quoted((dir / "s.korvo").string()), dir / "err.txt");
    EXPECT_EQ(result.status, 0) << result.err;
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
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // IHDR: the longer side is the picture's long side, the shape the drawing's (28000 x 22000).
    const auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 1600u);
    EXPECT_NEAR(be32(20), 1600.0 * 22000 / 28000, 2.0);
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
    EXPECT_FALSE(fs::exists(dir / "no"));
}

}  // namespace
}  // namespace batch
