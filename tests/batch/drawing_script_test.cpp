// korvo-batch drawing with the host's commands end to end: LINE and PLINE typed as `command`
// steps, U inside and after them, ERASE taken back, and script points that never snap.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dxf_mapping/drawing_file.h"
#include "host/input/snaps.h"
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

// Runs korvo-batch; its exit status, with standard error appended to the output on failure.
int RunBatch(const fs::path& input, const fs::path& output, const std::string& script,
             const fs::path& dir, std::string& out) {
    WriteBytes(dir / "s.korvo", script);
    const auto [status, text] =
        RunCommand(std::string(KORVO_BATCH) + " -o " + Quoted(output.string()) + " " +
                   Quoted(input.string()) + " " + Quoted((dir / "s.korvo").string()) + " 2>&1");
    out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Coordinates(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, " %.6g,%.6g", x, y);
    return text;
}

// The model space's live entities as the written file holds them, one line each.
std::vector<std::string> Entities(const fs::path& file) {
    const auto read = dxf_mapping::DrawingFile::Load(file);
    const host::Drawing& drawing = read.drawing();
    std::vector<std::string> lines;
    for (host::ObjectId id : drawing.Block(drawing.ModelSpace()).entities) {
        const host::Entity* entity = drawing.Find(id);
        if (entity == nullptr || entity->erased) {
            continue;
        }
        if (const auto* line = std::get_if<host::LineData>(&entity->geometry)) {
            lines.push_back("LINE" + Coordinates(line->start.x, line->start.y) +
                            Coordinates(line->end.x, line->end.y));
        } else if (const auto* pline = std::get_if<host::LwPolylineData>(&entity->geometry)) {
            std::string text = pline->closed ? "LWPOLYLINE closed" : "LWPOLYLINE";
            for (const host::LwVertex& vertex : pline->vertices) {
                text += Coordinates(vertex.x, vertex.y);
            }
            lines.push_back(text);
        } else {
            lines.push_back("other");
        }
    }
    return lines;
}

// An empty drawing whose running snaps would take any click near its one line (end, middle,
// nearest), on a view where the aperture spans a good part of the line.
void WriteSnappingDrawing(const fs::path& path) {
    const auto file = dxf_mapping::DrawingFile::New();
    host::Drawing& drawing = file.drawing();
    host::Entity entity;
    entity.geometry = host::LineData{{0, 0, 0}, {100, 0, 0}};
    drawing.AddEntity(drawing.ModelSpace(), std::move(entity));
    drawing.SetVariable("OSMODE", host::kSnapEndpoint | host::kSnapMidpoint | host::kSnapNearest);
    drawing.SetScreenSize(400, 300);
    drawing.SetView({50, 0, 0}, 300);
    file.Save(path);
}

struct DrawCase {
    const char* name;
    bool snapping;  // on the snapping drawing, else on an empty one
    const char* script;
    std::vector<std::string> entities;  // added to the input's
};

const DrawCase kDraws[] = {
    {"LineOfTwoSegments",
     false,
     "command LINE\ncommand 0,0\ncommand @100,0\ncommand @100<90\nenter\n",
     {"LINE 0,0 100,0", "LINE 100,0 100,100"}},
    {"LineClosed",
     false,
     "command LINE\ncommand 0,0\ncommand @100,0\ncommand @100<90\ncommand C\n",
     {"LINE 0,0 100,0", "LINE 100,0 100,100", "LINE 100,100 0,0"}},
    {"LineUndoTakesBackTheLastSegment",
     false,
     "command LINE\ncommand 0,0\ncommand @100,0\ncommand @100<90\ncommand U\ncommand @0,50\n"
     "enter\n",
     {"LINE 0,0 100,0", "LINE 100,0 100,50"}},
    {"UAfterTheCommandTakesTheWholeLine",
     false,
     "command LINE\ncommand 0,0\ncommand @100,0\ncommand @100<90\nenter\ncommand U\n",
     {}},
    {"PlineOpen",
     false,
     "command PLINE\ncommand 0,0\ncommand @100,0\ncommand @100<90\nenter\n",
     {"LWPOLYLINE 0,0 100,0 100,100"}},
    {"PlineClosed",
     false,
     "command PLINE\ncommand 0,0\ncommand @100,0\ncommand @100<90\ncommand C\n",
     {"LWPOLYLINE closed 0,0 100,0 100,100"}},
    {"PlineUndoTakesBackTheLastVertex",
     false,
     "command PL\ncommand 0,0\ncommand @100,0\ncommand @0,100\ncommand U\ncommand @0,50\nenter\n",
     {"LWPOLYLINE 0,0 100,0 100,50"}},
    {"EnterRepeatsLine",
     false,
     "command LINE\ncommand 0,0\ncommand 10,0\nenter\nenter\ncommand 0,5\ncommand 10,5\nenter\n",
     {"LINE 0,0 10,0", "LINE 0,5 10,5"}},
    {"TypedAndScriptPointsNeverSnap",
     true,
     "command LINE\ncommand 99,1\npoint 49 2\ncommand @1,-1.5\nenter\n",
     {"LINE 99,1 49,2", "LINE 49,2 50,0.5"}},
};

class DrawingScript : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawingScript, WritesTheEntitiesDrawn) {
    const DrawCase& c = GetParam();
    ScratchFolder dir;
    const fs::path input = dir / "in.dxf";
    if (c.snapping) {
        WriteSnappingDrawing(input);
        // A click where the script's points lie would be moved.
        const auto read = dxf_mapping::DrawingFile::Load(input);
        const host::Drawing& drawing = read.drawing();
        ASSERT_TRUE(host::FindSnap(drawing, {99, 1, 0}, host::PixelSize(drawing),
                                   host::RunningSnapModes(drawing), std::nullopt));
    } else {
        dxf_mapping::DrawingFile::New().Save(input);
    }
    std::vector<std::string> expected = Entities(input);
    expected.insert(expected.end(), c.entities.begin(), c.entities.end());
    std::string out;
    ASSERT_EQ(RunBatch(input, dir / "out.dxf", c.script, dir.Path(), out), 0) << out;
    EXPECT_EQ(Entities(dir / "out.dxf"), expected) << out;
}

INSTANTIATE_TEST_SUITE_P(Commands, DrawingScript, ::testing::ValuesIn(kDraws),
                         korvo::testing::RowName());

// ezdxf reads what LINE and PLINE wrote as valid entities of their kinds.
TEST(DrawingScriptCheck, EzdxfReadsTheDrawnEntities) {
    if (RunCommand("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null").first != 0) {
        GTEST_SKIP() << "python3-ezdxf is not installed under /usr/bin/python3";
    }
    ScratchFolder dir;
    dxf_mapping::DrawingFile::New().Save(dir / "in.dxf");
    std::string out;
    ASSERT_EQ(RunBatch(dir / "in.dxf", dir / "out.dxf",
                       "command LINE\ncommand 0,0\ncommand @100,0\ncommand @100<90\ncommand C\n"
                       "command PLINE\ncommand 0,0\ncommand @50,0\ncommand @50<90\ncommand C\n",
                       dir.Path(), out),
              0)
        << out;
    const auto [status, summary] =
        RunCommand("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + Quoted(KORVO_DXF_CHECK) +
                   " summary " + Quoted((dir / "out.dxf").string()) + " 2>&1");
    ASSERT_EQ(status, 0) << summary;
    for (const char* line : {"type LINE 3\n", "type LWPOLYLINE 1\n", "audit 0\n"}) {
        EXPECT_NE(summary.find(line), std::string::npos) << line << summary;
    }
}

// ERASE ALL taken back by U leaves the drawing a run of nothing writes, byte for byte.
TEST(DrawingScriptUndo, EraseAllThenUSavesTheInputAsItWas) {
    ScratchFolder dir;
    const fs::path parcel = KORVO_SOURCE_DIR "/examples/parcel.dxf";
    std::string out;
    ASSERT_EQ(RunBatch(parcel, dir / "erased.dxf", "command ERASE\ncommand ALL\nenter\n",
                       dir.Path(), out),
              0)
        << out;
    EXPECT_TRUE(Entities(dir / "erased.dxf").empty());
    ASSERT_EQ(RunBatch(parcel, dir / "back.dxf", "command ERASE\ncommand ALL\nenter\ncommand U\n",
                       dir.Path(), out),
              0)
        << out;
    EXPECT_NE(out.find("prompt: 元に戻す: ERASE"), std::string::npos) << out;
    EXPECT_TRUE(ReadBytes(dir / "back.dxf") == ReadBytes(parcel));
}

}  // namespace
}  // namespace batch
