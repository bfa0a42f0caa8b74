// Bad inputs, each with its outcome: a clear error that names the fault, or the input taken and
// nothing of it lost. Drawings go through the host's DXF loader and korvo-batch, settings files
// through the palette, numbers through RoundToText.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_view.h"
#include "app/palette_form.h"
#include "batch/batch_run.h"
#include "dxf/document.h"
#include "dxf/error.h"
#include "dxf/handles.h"
#include "geom/rounding.h"
#include "host/automation/automation_host.h"
#include "host/dxf_mapping/drawing_file.h"
#include "support/bytes.h"
#include "support/scratch_folder.h"

namespace robustness {
namespace {

using korvo::testing::ReadBytes;
using korvo::testing::ScratchFolder;
using korvo::testing::WriteBytes;

namespace fs = std::filesystem;
using namespace std::string_literals;

// ---- Drawings built in code

// Tags as an ASCII DXF writes them: code line, value line.
std::string Tags(std::initializer_list<std::pair<int, std::string_view>> tags) {
    std::string text;
    for (const auto& [code, value] : tags) {
        text += std::to_string(code) + '\n';
        text += value;
        text += '\n';
    }
    return text;
}

// An R2000 drawing: the version (and code page), the blocks and the entities given, after a
// five-sided parcel that the scripts divide.
std::string Drawing(std::string_view entities, std::string_view blocks = "",
                    std::string_view version = "AC1015", std::string_view codePage = "ANSI_1252") {
    std::string text = Tags({{0, "SECTION"},
                             {2, "HEADER"},
                             {9, "$ACADVER"},
                             {1, version},
                             {9, "$DWGCODEPAGE"},
                             {3, codePage},
                             {0, "ENDSEC"}});
    if (!blocks.empty()) {
        text += Tags({{0, "SECTION"}, {2, "BLOCKS"}});
        text += blocks;
        text += Tags({{0, "ENDSEC"}});
    }
    text += Tags({{0, "SECTION"},
                  {2, "ENTITIES"},
                  {0, "LWPOLYLINE"},
                  {5, "A0"},
                  {100, "AcDbEntity"},
                  {8, "0"},
                  {100, "AcDbPolyline"},
                  {90, "5"},
                  {70, "1"},
                  {10, "0"},
                  {20, "0"},
                  {10, "20"},
                  {20, "0"},
                  {10, "25"},
                  {20, "15"},
                  {10, "10"},
                  {20, "22"},
                  {10, "-3"},
                  {20, "12"}});
    text += entities;
    return text + Tags({{0, "ENDSEC"}, {0, "EOF"}});
}

std::string Line(std::string_view handle, std::string_view x1, std::string_view y1,
                 std::string_view x2, std::string_view y2) {
    return Tags({{0, "LINE"},
                 {5, handle},
                 {100, "AcDbEntity"},
                 {8, "0"},
                 {100, "AcDbLine"},
                 {10, x1},
                 {20, y1},
                 {30, "0"},
                 {11, x2},
                 {21, y2},
                 {31, "0"}});
}

std::string Text(std::string_view handle, std::string_view value) {
    return Tags({{0, "TEXT"},
                 {5, handle},
                 {100, "AcDbEntity"},
                 {8, "0"},
                 {100, "AcDbText"},
                 {10, "30"},
                 {20, "2"},
                 {30, "0"},
                 {40, "1"},
                 {1, value},
                 {100, "AcDbText"}});
}

std::string Insert(std::string_view handle, std::string_view block, std::string_view x,
                   std::string_view y) {
    return Tags({{0, "INSERT"},
                 {5, handle},
                 {100, "AcDbEntity"},
                 {8, "0"},
                 {100, "AcDbBlockReference"},
                 {2, block},
                 {10, x},
                 {20, y},
                 {30, "0"}});
}

std::string Block(std::string_view name, std::string_view entities) {
    return Tags({{0, "BLOCK"},
                 {8, "0"},
                 {2, name},
                 {70, "0"},
                 {10, "0"},
                 {20, "0"},
                 {30, "0"},
                 {3, name}}) +
           std::string(entities) + Tags({{0, "ENDBLK"}, {8, "0"}});
}

// A number text of a triangle with its record, the values given as the file has them.
std::string NumberWithRecord(std::string_view handle,
                             std::initializer_list<std::pair<int, std::string_view>> record) {
    std::string text = Text(handle, "1");
    text += Tags({{1001, "LT_KORVO"}});
    text += Tags(record);
    return text;
}

// Blocks N0 to N(depth-1), each inserting the next; the last holds a line.
std::string NestedBlocks(int depth) {
    std::string blocks;
    for (int i = 0; i < depth; ++i) {
        blocks += Block("N" + std::to_string(i),
                        i + 1 < depth ? Insert("", "N" + std::to_string(i + 1), "1", "0")
                                      : Line("", "0", "0", "1", "1"));
    }
    return blocks;
}

std::string Binary(std::string_view file) {
    return ReadBytes(fs::path(KORVO_SOURCE_DIR) / "fuzz" / "corpus" / "dxf_reader" / file);
}

// ---- korvo-batch in process

struct BatchResult {
    int status = -1;
    std::string out;
    std::string err;
};

BatchResult RunScript(const ScratchFolder& scratch, const std::optional<fs::path>& drawing,
                      std::string_view script, const std::optional<fs::path>& output,
                      const std::optional<fs::path>& settings = std::nullopt) {
    batch::Options options;
    options.drawing = drawing;
    options.output = output;
    options.settings = settings;
    options.script = scratch / "script.korvo";
    WriteBytes(options.script, script);
    std::ostringstream out;
    std::ostringstream err;
    BatchResult result;
    result.status = batch::RunBatch(options, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

// Entity records of a document by type and handle, blocks' included.
std::multiset<std::string> Records(const dxf::Document& document) {
    std::multiset<std::string> records;
    const auto add = [&](const dxf::Entity& entity) {
        records.insert(std::string(entity.Type()) + "#" + std::string(entity.group.Handle()));
    };
    for (const dxf::Section& section : document.sections) {
        for (const dxf::Entity& entity : section.entities) {
            add(entity);
        }
        for (const dxf::Block& block : section.blocks) {
            for (const dxf::Entity& entity : block.entities) {
                add(entity);
            }
        }
    }
    return records;
}

// ---- Drawings: refused with the fault's place, or read, worked on and written whole

struct DrawingRow {
    const char* name;
    std::string (*bytes)();
    const char* error;   // the whole refusal; nullptr: the drawing loads
    const char* script;  // for a drawing that loads: what the palette then does on it
};

void PrintTo(const DrawingRow& row, std::ostream* out) {
    *out << row.name;
}

// Divides the parcel, draws the table (its placing cancelled: the prompt gets no answer),
// continues the numbering, then selects across everything for group selection and text
// rotation, so that every entity of the file meets the selection engine.
constexpr const char* kWorkOnIt =
    "press 自動\npoint 10 8\npress 作成\npress 最大\npress Button13\n"
    "select crossing -1e6 -1e6 1e6 1e6\npress Button2\nselect crossing -1e6 -1e6 1e6 1e6\n";

const DrawingRow kDrawings[] = {
    {"TruncatedInAnEntity",
     [] {
         const std::string whole = Drawing(Line("B1", "0", "0", "5", "5"));
         return whole.substr(0, whole.find("AcDbLine"));
     },
     "line 61: value expected after group code 100, found end of file", nullptr},
    {"TruncatedInAValue",
     [] {
         const std::string whole = Drawing("");
         return whole.substr(0, whole.size() - 5);
     },
     "line 55: value expected after group code 0, found end of file", nullptr},
    {"NoEndOfFile",
     [] {
         const std::string whole = Drawing("");
         return whole.substr(0, whole.rfind("0\nEOF"));
     },
     "line 54: unexpected end of file, 0 EOF expected", nullptr},
    {"GroupCodeNotANumber", [] { return Drawing("abc\nLINE\n"); },
     "line 53: group code expected, found 'abc'", nullptr},
    {"StructureOutOfOrder",
     [] {
         return Drawing(Tags({{0, "SECTION"}, {2, "TABLES"}}));
     },
     "line 53: ENDSEC expected, found 'SECTION'", nullptr},
    {"TruncatedBinary",
     [] {
         const std::string whole = Binary("r2000_binary.dxf");
         return whole.substr(0, whole.size() / 2);
     },
     "byte 5779: file ends inside the value of group code 50", nullptr},
    {"BinaryDxfIsReadAndKept", [] { return Binary("r2000_binary.dxf"); }, nullptr, kWorkOnIt},
    {"NotUtf8InAUtf8Drawing",
     [] { return Drawing(Text("B1", "bad \xff\xfe\x81 bytes"), "", "AC1032"); }, nullptr,
     kWorkOnIt},
    {"UnknownCodePage",
     [] { return Drawing(Text("B1", "\x82\xa0\xff"), "", "AC1015", "ANSI_99999"); }, nullptr,
     kWorkOnIt},
    {"CodePageNotAName",
     [] { return Drawing(Text("B1", "caf\xe9"), "", "AC1015", "\xff\xfe garbage"); }, nullptr,
     kWorkOnIt},
    {"NanCoordinate", [] { return Drawing(Line("B1", "nan", "0", "5", "5")); },
     "line 64: group code 10: 'nan' is not a finite number", nullptr},
    {"InfiniteCoordinate", [] { return Drawing(Line("B1", "0", "-1e999", "5", "5")); },
     "line 66: group code 20: '-1e999' is not a finite number", nullptr},
    {"CoordinatesOf1e300",
     [] {
         return Drawing(Line("B1", "1e300", "1e300", "-1e300", "-1e300") +
                        Line("B2", "0", "0", "1e300", "0"));
     },
     nullptr, kWorkOnIt},
    {"TextOf100000Characters", [] { return Drawing(Text("B1", std::string(100000, 'W'))); },
     nullptr, kWorkOnIt},
    {"PolylineOfOneVertex",
     [] {
         return Drawing(Tags({{0, "LWPOLYLINE"},
                              {5, "B1"},
                              {100, "AcDbEntity"},
                              {8, "0"},
                              {100, "AcDbPolyline"},
                              {90, "1"},
                              {70, "1"},
                              {10, "30"},
                              {20, "3"}}));
     },
     nullptr, "press Button11\npick 30 3\npress 自動\npoint 10 8\n"},
    {"PolylineWithoutVertices",
     [] {
         return Drawing(Tags({{0, "LWPOLYLINE"},
                              {5, "B1"},
                              {100, "AcDbEntity"},
                              {8, "0"},
                              {100, "AcDbPolyline"},
                              {90, "0"},
                              {70, "1"}}));
     },
     nullptr, kWorkOnIt},
    {"OldPolylineOfOneVertex",
     [] {
         return Drawing(Tags({{0, "POLYLINE"},
                              {5, "B1"},
                              {100, "AcDbEntity"},
                              {8, "0"},
                              {100, "AcDb2dPolyline"},
                              {66, "1"},
                              {70, "1"},
                              {0, "VERTEX"},
                              {5, "B2"},
                              {100, "AcDbEntity"},
                              {8, "0"},
                              {100, "AcDbVertex"},
                              {100, "AcDb2dVertex"},
                              {10, "30"},
                              {20, "3"},
                              {0, "SEQEND"},
                              {5, "B3"},
                              {100, "AcDbEntity"},
                              {8, "0"}}));
     },
     nullptr, "press Button11\npick 30 3\npress 自動\npoint 10 8\n"},
    {"DuplicateHandles",
     [] {
         return Drawing(Line("A0", "30", "0", "35", "5") + Line("B1", "30", "5", "35", "0") +
                        Text("B1", "twin"));
     },
     nullptr, kWorkOnIt},
    {"BlockInsertingItself",
     [] {
         return Drawing(Insert("B1", "LOOP", "30", "0"),
                        Block("LOOP", Insert("", "LOOP", "1", "1")));
     },
     nullptr, kWorkOnIt},
    {"BlocksInsertingEachOther",
     [] {
         return Drawing(Insert("B1", "PING", "30", "0"),
                        Block("PING", Line("", "0", "0", "1", "1") + Insert("", "PONG", "2", "0")) +
                            Block("PONG", Insert("", "PING", "0", "2")));
     },
     nullptr, kWorkOnIt},
    {"BlocksNestedTenThousandDeep",
     [] { return Drawing(Insert("B1", "N0", "30", "0"), NestedBlocks(10000)); }, nullptr,
     kWorkOnIt},
    {"InsertOfAMissingBlock", [] { return Drawing(Insert("B1", "NOWHERE", "30", "0")); }, nullptr,
     kWorkOnIt},
    {"ExtendedDataRealNotANumber",
     [] {
         return Drawing(NumberWithRecord("B1", {{1000, "1"}, {1040, "abc"}}));
     },
     "line 80: number expected for group code 1040, found 'abc'", nullptr},
    {"ExtendedDataIntegerNotWhole",
     [] {
         return Drawing(NumberWithRecord("B1", {{1070, "1"}, {1071, "1.5"}}));
     },
     "line 80: number expected for group code 1071, found '1.5'", nullptr},
    {"ExtendedDataIntegerOutOfRange",
     [] {
         return Drawing(NumberWithRecord("B1", {{1070, "99999"}, {1071, "-9999999999"}}));
     },
     nullptr, kWorkOnIt},
    {"TriangleRecordOfTexts",
     [] {
         return Drawing(NumberWithRecord("B1", {{1000, "3"}, {1000, "4"}, {1000, "five"}}));
     },
     nullptr, kWorkOnIt},
    {"TriangleRecordCut",
     [] {
         return Drawing(NumberWithRecord("B1", {{1040, "3"}}));
     },
     nullptr, kWorkOnIt},
    {"ExtendedDataWithoutApplication",
     [] {
         return Drawing(Line("B1", "30", "0", "35", "5") + Tags({{1040, "1.0"}, {1000, "x"}}));
     },
     nullptr, kWorkOnIt},
};

class BadDrawing : public testing::TestWithParam<DrawingRow> {
  protected:
    ScratchFolder scratch_;
    fs::path file_ = scratch_ / "in.dxf";
    fs::path output_ = scratch_ / "out.dxf";
};

TEST_P(BadDrawing, IsRefusedClearlyOrKeptWhole) {
    const DrawingRow& row = GetParam();
    const std::string bytes = row.bytes();
    WriteBytes(file_, bytes);
    if (row.error != nullptr) {
        try {
            dxf_mapping::DrawingFile::Load(file_);
            FAIL() << "loaded";
        } catch (const dxf::Error& error) {
            EXPECT_STREQ(error.what(), row.error);
        }
        // korvo-batch says so, and writes nothing.
        const BatchResult run = RunScript(scratch_, file_, "print Keta1\n", output_);
        EXPECT_EQ(run.status, batch::kExitFileError);
        EXPECT_EQ(run.err, "korvo-batch: " + file_.string() + ": " + row.error + "\n");
        EXPECT_FALSE(fs::exists(output_));
        EXPECT_EQ(ReadBytes(file_), bytes);
        return;
    }

    // Read, it saves as the very bytes it came from.
    EXPECT_EQ(dxf_mapping::DrawingFile::Load(file_).Serialize(), bytes);
    // Worked on, it is written with every record it had, and reads back.
    const BatchResult run = RunScript(scratch_, file_, row.script, output_);
    EXPECT_EQ(run.status, batch::kExitDone) << run.err;
    EXPECT_EQ(run.out.find("不明なエラー"), std::string::npos) << run.out;
    const dxf::Document before = dxf::Document::Parse(bytes);
    const dxf::Document after = dxf::Document::Load(output_);
    const std::multiset<std::string> kept = Records(before);
    const std::multiset<std::string> written = Records(after);
    EXPECT_TRUE(std::includes(written.begin(), written.end(), kept.begin(), kept.end()));
    EXPECT_NO_THROW(dxf_mapping::DrawingFile::Load(output_));
    EXPECT_EQ(ReadBytes(file_), bytes);
}

INSTANTIATE_TEST_SUITE_P(Drawings, BadDrawing, testing::ValuesIn(kDrawings),
                         [](const auto& row) { return std::string(row.param.name); });

// Cut after any byte, a drawing is refused naming a line, or read when the cut left it whole.
TEST(BadDrawingCuts, EveryTruncationIsRefusedWithItsLine) {
    const std::string whole = Drawing(NumberWithRecord("B1", {{1040, "3"}, {1040, "4"}}) +
                                      Line("B2", "0", "0", "5", "5"));
    const std::size_t end = whole.rfind("0\nEOF");
    for (std::size_t cut = 0; cut < end; ++cut) {
        try {
            dxf_mapping::DrawingFile::Parse(std::string_view(whole).substr(0, cut));
            ADD_FAILURE() << "a cut at byte " << cut << " loaded";
        } catch (const dxf::Error& error) {
            EXPECT_TRUE(std::string_view(error.what()).starts_with("line ")) << error.what();
        }
    }
}

// A byte changed anywhere gives a clear error, or a drawing that saves as the bytes it came from.
TEST(BadDrawingCuts, EveryCorruptedByteIsRefusedOrKept) {
    const std::string whole = Drawing(NumberWithRecord("B1", {{1040, "3"}, {1040, "4"}}) +
                                      Line("B2", "0", "0", "5", "5"));
    for (const char replacement : {'\0', '\xff', '9', '\n', '-'}) {
        for (std::size_t at = 0; at < whole.size(); ++at) {
            std::string corrupted = whole;
            corrupted[at] = replacement;
            try {
                EXPECT_EQ(dxf_mapping::DrawingFile::Parse(corrupted).Serialize(), corrupted) << at;
            } catch (const dxf::Error& error) {
                EXPECT_TRUE(std::string_view(error.what()).starts_with("line ")) << error.what();
            }
        }
    }
}

TEST(BadDrawingSize, AMillionEntitiesAreReadAndWrittenWhole) {
    std::string entities;
    entities.reserve(30'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        const std::string x = std::to_string(i % 1000);
        const std::string y = std::to_string(i / 1000);
        entities += "0\nPOINT\n8\n0\n10\n" + x + "\n20\n" + y + "\n";
    }
    const std::string bytes = Drawing(entities);
    const dxf_mapping::DrawingFile file = dxf_mapping::DrawingFile::Parse(bytes);
    EXPECT_EQ(file.drawing().MaxId(), 1'000'001);  // the parcel and the points
    EXPECT_EQ(file.Serialize(), bytes);
}

// New records get handles of their own, even in a file whose handles repeat.
TEST(BadDrawingHandles, NewRecordsNeverRepeatAHandle) {
    ScratchFolder scratch;
    const std::string bytes = Drawing(Line("A0", "30", "0", "35", "5") +
                                      Line("B1", "30", "5", "35", "0") + Text("B1", "twin"));
    WriteBytes(scratch / "in.dxf", bytes);
    const BatchResult run =
        RunScript(scratch, scratch / "in.dxf", "press 自動\npoint 10 8\n", scratch / "out.dxf");
    ASSERT_EQ(run.status, batch::kExitDone) << run.err;
    std::map<std::string, int> count;
    for (const std::string& record : Records(dxf::Document::Load(scratch / "out.dxf"))) {
        ++count[record.substr(record.find('#') + 1)];
    }
    EXPECT_EQ(count["A0"], 2);  // the parcel and the first line, as the file had them
    EXPECT_EQ(count["B1"], 2);
    for (const auto& [handle, times] : count) {
        if (handle != "A0" && handle != "B1") {
            EXPECT_EQ(times, 1) << handle;
        }
    }
    EXPECT_GT(count.size(), 5u);  // the division's lines, texts and circles are there
}

// ---- Command lines: refused with the command line's reason, the host left idle

struct CommandRow {
    const char* name;
    std::string text;
    const char* error;  // how the refusal begins; nullptr: taken, and nothing runs
};

void PrintTo(const CommandRow& row, std::ostream* out) {
    *out << row.name;
}

const CommandRow kCommands[] = {
    {"ListsNestedTooDeeply",
     "(command " + std::string(100000, '(') + std::string(100000, ')') + ")\r",
     "AutoLISP: lists nested too deeply"},
    // Waits for the rest of the string, as the CAD program does; nothing runs.
    {"UnclosedString", "(command \"_-INSERT)\r", nullptr},
    // An unknown command is answered in the history; nothing runs.
    {"WordOfAMillionCharacters", std::string(1000000, 'W') + "\r", nullptr},
    {"ControlBytes", "_LEADER \x01\x02\x7f\xff 0,0\r", "LEADER"},
};

class BadCommandLine : public testing::TestWithParam<CommandRow> {};

TEST_P(BadCommandLine, IsRefusedAndTheHostIdle) {
    auto input = std::make_shared<host::ScriptedInput>();
    const auto application = host::MakeEmbeddedHost(std::make_shared<host::Drawing>(), input);
    try {
        application->ActiveDocument()->SendCommand(GetParam().text);
        EXPECT_EQ(GetParam().error, nullptr);
        EXPECT_EQ(application->Document()->editor().drawing().MaxId(), 0);
    } catch (const cad::AutomationError& error) {
        ASSERT_NE(GetParam().error, nullptr) << error.what();
        EXPECT_TRUE(std::string_view(error.what()).starts_with(GetParam().error))
            << std::string_view(error.what()).substr(0, 200);
    }
    EXPECT_TRUE(application->GetAcadState().IsQuiescent);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, BadCommandLine, testing::ValuesIn(kCommands),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Settings files: every value falls back, or is held to its range

struct SettingsRow {
    const char* name;
    std::string content;
    std::vector<std::pair<std::string, std::string>> expected;  // Get(name) after loading
};

void PrintTo(const SettingsRow& row, std::ostream* out) {
    *out << row.name;
}

const SettingsRow kSettings[] = {
    {"GarbageValues",
     "[LT_Korvo]\nKeta1=abc\nSyakudo=x1\nKyuuseki=??\nLeader=maybe\nNagasa=1.5\n[Form]\nTop=top\n",
     {{"Keta1", "2"},
      {"UpDown2", "2"},
      {"Edit8", "1000"},
      {"RadioGroup1", "0"},
      {"CheckBox3", "1"},
      {"Edit14", "400.0"},
      {"Marume1", "1"},
      {"RadioButton2", "1"}}},
    {"HugeNumbers",
     "[LT_Korvo]\nKeta1=99999999999999999999\nKeta2=2147483648\nSyakudo=-2147483649\n"
     "Nagasa=4294967298\nGoukei=2147483647\nKyuuseki=2147483647\n[Form]\nLeft=1e10\n",
     {{"Keta1", "2"},
      {"keta2", "4"},
      {"Edit8", "1000"},
      {"Marume1", "1"},
      {"Marume3", "0"},
      {"RadioButton7", "1"},
      {"RadioGroup1", "1"}}},
    {"OutOfRange",
     "[LT_Korvo]\nKeta1=7\nKeta3=-1\nSyakudo=9\nJouritu=-4\nKyuuseki=-1\nMenseki=-7\n",
     {{"Keta1", "6"},
      {"keta3", "0"},
      {"Edit8", "1000"},
      {"UpDown5", "0"},
      {"Edit17", "1"},
      {"RadioGroup1", "0"},
      {"Marume2", "0"}}},
    {"TextWhereNumbersBelong",
     "[LT_Korvo]\nM_Taka1=abc\nHankei1=1e999\nHaba1=a,b,c\nKakudo=\n",
     {{"Edit3", "abc"}, {"Edit6", "1e999"}, {"Edit11", "a,b,c"}, {"Edit13", ""}}},
    {"ValueOf100000Characters",
     "[LT_Korvo]\nM_Layer=" + std::string(100000, 'L') + "\n",
     {{"Edit12", std::string(100000, 'L')}, {"Edit15", "H_HEN"}}},
    {"BinaryGarbage",
     "\x00\xff[LT_Korvo]\x00Keta1=5\n\xfe\xfd=\x01\n[Form\n"s,
     {{"Keta1", "2"}, {"Edit12", "H_TEXT"}}},
    {"ShiftJisValues",
     "[LT_Korvo]\r\nM_Layer=\x95\xb6\x8e\x9a\r\nKeta1=3\r\n",
     {{"Edit12", "文字"}, {"Keta1", "3"}}},
};

class BadSettings : public testing::TestWithParam<SettingsRow> {};

TEST_P(BadSettings, EachValueFallsBackOrIsHeldToItsRange) {
    ScratchFolder scratch;
    const fs::path file = scratch / "korvo.ini";
    WriteBytes(file, GetParam().content);
    app::HeadlessView view;
    {
        app::TForm1 palette(view, app::SettingsLocation::Single(file));
        palette.FormCreate();
        for (const auto& [name, value] : GetParam().expected) {
            EXPECT_EQ(palette.Get(name), value) << name;
        }
        palette.FormDestroy();
    }
    EXPECT_TRUE(view.notices.empty());
    // What was saved reads back as it was saved.
    app::TForm1 again(view, app::SettingsLocation::Single(file));
    again.FormCreate();
    for (const auto& [name, value] : GetParam().expected) {
        EXPECT_EQ(again.Get(name), value) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, BadSettings, testing::ValuesIn(kSettings),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Palette fields holding text where numbers belong: nothing half drawn, and where the
// operation's frame lets errors through, the error box names the text. The division, the length
// writing and the base-line tool end silently on any error of their protected part, as the
// palette always has.

struct FieldRow {
    const char* name;
    const char* before;  // steps run first, with good fields
    const char* steps;   // the field set, and the operation that reads it
    const char* shown;   // the error box line, or "" when the operation ends without one
};

void PrintTo(const FieldRow& row, std::ostream* out) {
    *out << row.name;
}

constexpr const char* kDivided = "press 自動\npoint 10 8\n";

const FieldRow kFields[] = {
    {"TableRowHeightInfinite", kDivided, "set Edit10 1e999\npress 作成\n",
     "error Acad_Korvo 2023: '1e999' は数値ではありません.\n"},
    {"TableTextHeightOfLetters", kDivided, "set Edit9 abc\npress 作成\n",
     "error Acad_Korvo 2023: 'abc' は数値ではありません.\n"},
    {"ColumnWidthsNotNumbers", kDivided, "set Edit11 a,b,c,d,e\npress 作成\n",
     "error Acad_Korvo 2023: 'a' is not a valid floating point value.\n"},
    {"TextHeightOfLetters", "", "set Edit3 abc\npress 自動\npoint 10 8\n", ""},
    {"SideTextHeightForOneSide", kDivided, "set Edit3 3m\npress Button11\npick 32.5 2.5\n", ""},
    {"BaseLineSide", "", "set Edit1 8m\npress Button1\npick 32.5 2.5\n", ""},
};

class BadField : public testing::TestWithParam<FieldRow> {};

TEST_P(BadField, ChangesNothingAndSaysWhatTheFrameLetsThrough) {
    ScratchFolder scratch;
    WriteBytes(scratch / "in.dxf", Drawing(Line("B1", "30", "0", "35", "5")));
    const FieldRow& row = GetParam();
    const BatchResult good =
        RunScript(scratch, scratch / "in.dxf", row.before, scratch / "good.dxf");
    const BatchResult bad = RunScript(scratch, scratch / "in.dxf",
                                      std::string(row.before) + row.steps, scratch / "bad.dxf");
    ASSERT_EQ(good.status, batch::kExitDone) << good.err;
    ASSERT_EQ(bad.status, batch::kExitDone) << bad.err;
    ASSERT_TRUE(bad.out.starts_with(good.out)) << bad.out;
    // What the operation printed: its prompts, then the error box or nothing more.
    std::string boxes;
    std::istringstream lines(bad.out.substr(good.out.size()));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("prompt: ")) {
            boxes += line + "\n";
        }
    }
    EXPECT_EQ(boxes, row.shown);
    // Nothing half drawn.
    EXPECT_EQ(ReadBytes(scratch / "bad.dxf"), ReadBytes(scratch / "good.dxf"));
}

INSTANTIATE_TEST_SUITE_P(Fields, BadField, testing::ValuesIn(kFields),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Output paths that cannot be written

struct OutputRow {
    const char* name;
    // Prepares the folder; returns the path to write.
    fs::path (*prepare)(const ScratchFolder&);
    const char* reason;  // the end of the error
};

void PrintTo(const OutputRow& row, std::ostream* out) {
    *out << row.name;
}

const OutputRow kOutputs[] = {
    {"MissingFolder", [](const ScratchFolder& s) { return s / "none" / "target"; },
     "No such file or directory"},
    {"ReadOnlyFile",
     [](const ScratchFolder& s) {
         WriteBytes(s / "target", "previous");
         fs::permissions(s / "target", fs::perms::owner_read);
         return s / "target";
     },
     "the file is read-only"},
    {"FolderInPlace",
     [](const ScratchFolder& s) {
         fs::create_directory(s / "target");
         return s / "target";
     },
     "not a regular file"},
    {"FileAsFolder",
     [](const ScratchFolder& s) {
         WriteBytes(s / "file", "previous");
         return s / "file" / "target";
     },
     "Not a directory"},
};

class BadOutput : public testing::TestWithParam<OutputRow> {};

TEST_P(BadOutput, DrawingIsRefusedAndTheOldFileKept) {
    ScratchFolder scratch;
    const fs::path output = GetParam().prepare(scratch);
    const bool existed = fs::is_regular_file(output);
    WriteBytes(scratch / "in.dxf", Drawing(""));
    const BatchResult run =
        RunScript(scratch, scratch / "in.dxf", "press 自動\npoint 10 8\n", output);
    EXPECT_EQ(run.status, batch::kExitFileError);
    EXPECT_TRUE(run.err.starts_with("korvo-batch: cannot save '" + output.string() + "': "))
        << run.err;
    EXPECT_TRUE(run.err.ends_with(std::string(GetParam().reason) + "\n")) << run.err;
    if (existed) {
        EXPECT_EQ(ReadBytes(output), "previous");
    }
}

TEST_P(BadOutput, SettingsSaveShowsTheErrorAndTheRunEnds) {
    ScratchFolder scratch;
    const fs::path settings = GetParam().prepare(scratch);
    const bool existed = fs::is_regular_file(settings);
    WriteBytes(scratch / "in.dxf", Drawing(""));
    const BatchResult run =
        RunScript(scratch, scratch / "in.dxf", "set UpDown2 4\n", std::nullopt, settings);
    EXPECT_EQ(run.status, batch::kExitDone) << run.err;
    EXPECT_EQ(run.out, "error Acad_Korvo 2023: " + settings.string() + " に書き込めません.\n");
    if (existed) {
        EXPECT_EQ(ReadBytes(settings), "previous");
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, BadOutput, testing::ValuesIn(kOutputs),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Kinds of files, links and names, leftovers, the view, bytes in error lines: what
// korvo-batch makes of each (in its error lines "@" stands for the scratch folder)

struct RunRow {
    const char* name;
    // Prepares the folder; returns the run's drawing, script, output and settings file.
    batch::Options (*prepare)(const ScratchFolder&);
    int status;
    const char* err;  // the whole of it
    const char* out;  // a line it holds; nullptr: not looked at
    // What the folder must hold after the run; nullptr: nothing more.
    void (*check)(const ScratchFolder&);
};

void PrintTo(const RunRow& row, std::ostream* out) {
    *out << row.name;
}

constexpr const char* kSaveFailed = "に書き込めません";

// A drawing beside a script of its steps; the other fields as the row sets them.
batch::Options Run(const ScratchFolder& s, std::string_view script,
                   std::string_view drawing = Drawing("")) {
    WriteBytes(s / "in.dxf", drawing);
    WriteBytes(s / "script.korvo", script);
    batch::Options options;
    options.drawing = s / "in.dxf";
    options.script = s / "script.korvo";
    return options;
}

fs::path Pipe(const ScratchFolder& s) {
    const fs::path pipe = s / "pipe";
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    return pipe;
}

// The parcel's drawing with an active viewport whose view is not its extents.
std::string DrawingWithAView() {
    const std::string drawing = Drawing("");
    const std::size_t tables = drawing.find("0\nSECTION\n2\nENTITIES");
    return drawing.substr(0, tables) +
           Tags({{0, "SECTION"},
                 {2, "TABLES"},
                 {0, "TABLE"},
                 {2, "VPORT"},
                 {70, "1"},
                 {0, "VPORT"},
                 {2, "*Active"},
                 {70, "0"},
                 {12, "500.0"},
                 {22, "-250.0"},
                 {40, "9.5"},
                 {0, "ENDTAB"},
                 {0, "ENDSEC"}}) +
           drawing.substr(tables);
}

const RunRow kRuns[] = {
    // Every input is a regular file, checked before it is opened.
    {"ScriptIsAFolder",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "");
         options.script = s.Path();
         return options;
     },
     batch::kExitScriptError, "korvo-batch: cannot read the script @: Is a directory\n", nullptr,
     nullptr},
    {"ScriptIsADevice",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "");
         options.script = "/dev/zero";
         return options;
     },
     batch::kExitScriptError, "korvo-batch: cannot read the script /dev/zero: not a regular file\n",
     nullptr, nullptr},
    {"ScriptIsAPipe",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "");
         options.script = Pipe(s);
         return options;
     },
     batch::kExitScriptError, "korvo-batch: cannot read the script @/pipe: not a regular file\n",
     nullptr, nullptr},
    {"ScriptOver16MiB",
     [](const ScratchFolder& s) { return Run(s, std::string((16 << 20) + 1, '#')); },
     batch::kExitScriptError,
     "korvo-batch: cannot read the script @/script.korvo: file too large\n", nullptr, nullptr},
    {"DrawingIsAPipe",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "");
         options.drawing = Pipe(s);
         return options;
     },
     batch::kExitFileError, "korvo-batch: @/pipe: cannot read '@/pipe': not a regular file\n",
     nullptr, nullptr},
    {"DrawingIsAFolder",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "");
         options.drawing = s.Path();
         return options;
     },
     batch::kExitFileError, "korvo-batch: @: cannot read '@': Is a directory\n", nullptr, nullptr},
    // A settings file that cannot be read takes the defaults, and is not written over.
    {"SettingsIsAPipe",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "print Keta1\nset UpDown2 4\n");
         options.settings = Pipe(s);
         return options;
     },
     batch::kExitDone, "", kSaveFailed, nullptr},
    {"SettingsIsADevice",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "set UpDown2 4\n");
         options.settings = "/dev/zero";
         return options;
     },
     batch::kExitDone, "", kSaveFailed, nullptr},
    // A dangling link is followed: the file it names is created, the link kept.
    {"OutputIsADanglingLink",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "press 自動\npoint 10 8\n");
         fs::create_symlink("real.dxf", s / "link.dxf");
         options.output = s / "link.dxf";
         return options;
     },
     batch::kExitDone, "", nullptr,
     [](const ScratchFolder& s) {
         EXPECT_TRUE(fs::is_symlink(s / "link.dxf"));
         EXPECT_NO_THROW(dxf_mapping::DrawingFile::Load(s / "real.dxf"));
     }},
    {"SettingsIsADanglingLink",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "set UpDown2 4\n");
         fs::create_symlink("real.ini", s / "link.ini");
         options.settings = s / "link.ini";
         return options;
     },
     batch::kExitDone, "", nullptr,
     [](const ScratchFolder& s) {
         EXPECT_TRUE(fs::is_symlink(s / "link.ini"));
         EXPECT_NE(ReadBytes(s / "real.ini").find("=4"), std::string::npos);
     }},
    // The longest legal name: its temporary name is shortened to fit.
    {"OutputOf255Bytes",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "press 自動\npoint 10 8\n");
         options.output = s / (std::string(251, 'n') + ".dxf");
         return options;
     },
     batch::kExitDone, "", nullptr,
     [](const ScratchFolder& s) {
         EXPECT_NO_THROW(dxf_mapping::DrawingFile::Load(s / (std::string(251, 'n') + ".dxf")));
     }},
    // A killed save's temporary file is removed by the next save of its target; one another
    // process holds stays.
    {"LeftoverOfAKilledSave",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "");
         WriteBytes(s / ".out.dxf.Ab12Cd", "half a drawing");
         options.output = s / "out.dxf";
         return options;
     },
     batch::kExitDone, "", nullptr,
     [](const ScratchFolder& s) {
         EXPECT_FALSE(fs::exists(s / ".out.dxf.Ab12Cd"));
         EXPECT_TRUE(fs::exists(s / "out.dxf"));
     }},
    // korvo-batch's zoom to extents is its own view: saved neither by a run that changes nothing
    // nor by one that divides the parcel.
    {"NoStepsKeepTheView",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "", DrawingWithAView());
         options.output = s / "out.dxf";
         return options;
     },
     batch::kExitDone, "", nullptr,
     [](const ScratchFolder& s) { EXPECT_EQ(ReadBytes(s / "out.dxf"), DrawingWithAView()); }},
    {"ADivisionKeepsTheView",
     [](const ScratchFolder& s) {
         batch::Options options = Run(s, "press 自動\npoint 10 8\n", DrawingWithAView());
         options.output = s / "out.dxf";
         return options;
     },
     batch::kExitDone, "", nullptr,
     [](const ScratchFolder& s) {
         const std::string viewport = Tags({{12, "500.0"}, {22, "-250.0"}, {40, "9.5"}});
         EXPECT_NE(ReadBytes(s / "out.dxf").find(viewport), std::string::npos);
     }},
    // Control and non-UTF-8 bytes of the script are escaped where an error line quotes them.
    {"ScriptWithCrOnlyLineEnds",
     [](const ScratchFolder& s) { return Run(s, "press 自動\rpoint 10 8\r"); },
     batch::kExitScriptError,
     "@/script.korvo:1: no button named or captioned '自動\\rpoint 10 8'\n", nullptr, nullptr},
    {"ScriptWithBinaryBytes",
     [](const ScratchFolder& s) {
         return Run(s,
                    "print Keta1\nst\x01"
                    "ep\xff\x00x\n"s);
     },
     batch::kExitScriptError, "@/script.korvo:2: unknown step \"st\\x01ep\\xff\\x00x\"\n", nullptr,
     nullptr},
};

class BadRun : public testing::TestWithParam<RunRow> {};

TEST_P(BadRun, EndsAsTheReadmeSays) {
    ScratchFolder scratch;
    const batch::Options options = GetParam().prepare(scratch);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(batch::RunBatch(options, out, err), GetParam().status) << err.str();
    std::string expected = GetParam().err;
    for (std::size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@')) {
        expected.replace(at, 1, scratch.Path().string());
    }
    EXPECT_EQ(err.str(), expected);
    if (GetParam().out != nullptr) {
        EXPECT_NE(out.str().find(GetParam().out), std::string::npos) << out.str();
    }
    if (GetParam().check != nullptr) {
        GetParam().check(scratch);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, BadRun, testing::ValuesIn(kRuns),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- RoundToText outside its plain-notation range: a correct number text, never garbage

struct RoundingRow {
    const char* name;
    double value;
    int digits;
    int mode;
    const char* text;
};

void PrintTo(const RoundingRow& row, std::ostream* out) {
    *out << row.name;
}

const RoundingRow kRoundings[] = {
    {"Huge", 1e300, 2, geom::kRoundHalfUp, nullptr},
    {"LargestDouble", std::numeric_limits<double>::max(), 0, geom::kRoundUp, nullptr},
    {"PastFifteenDigits", 123456789012345678.0, 3, geom::kTruncate, "123456789012346000.000"},
    {"TenToTheSixteenth", 1e16, 6, geom::kRoundUp, "10000000000000000.000000"},
    {"Tiny", 1e-300, 6, geom::kRoundUp, "0.000000"},
    {"SmallestDenormal", std::numeric_limits<double>::denorm_min(), 2, geom::kRoundHalfUp, "0.00"},
    {"JustBelowPlainNotation", 9.9e-6, 6, geom::kRoundHalfUp, "0.000010"},
    {"NegativeHuge", -1e300, 1, geom::kTruncate, nullptr},
    {"NegativeZero", -0.0, 2, geom::kRoundUp, "0.00"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), 2, geom::kRoundHalfUp, "nan"},
    {"Infinite", -std::numeric_limits<double>::infinity(), 2, geom::kRoundHalfUp, "-inf"},
    {"DigitsOutOfRange", 1.23456, 99, geom::kRoundHalfUp, nullptr},
    {"NegativeDigits", 17.5, -3, geom::kRoundHalfUp, "18"},
};

class RoundingOutOfRange : public testing::TestWithParam<RoundingRow> {};

// The text is a plain number with the digits asked for, equal to the value to 15 significant
// digits; where the row gives the text, exactly that.
TEST_P(RoundingOutOfRange, GivesACorrectNumberText) {
    const RoundingRow& row = GetParam();
    const std::string text = geom::RoundToText(row.digits, row.mode, row.value);
    if (row.text != nullptr) {
        EXPECT_EQ(text, row.text);
    }
    if (!std::isfinite(row.value)) {
        return;
    }
    const int digits = std::clamp(row.digits, 0, 20);
    const std::size_t point = text.find('.');
    EXPECT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
    EXPECT_EQ(point == std::string::npos ? 0 : text.size() - point - 1,
              static_cast<std::size_t>(digits))
        << text;
    // Read in extended precision: the largest double rounded up to 15 digits lies beyond it.
    const long double read = std::strtold(text.c_str(), nullptr);
    const long double value = row.value;
    EXPECT_LE(std::fabs(read - value), std::fabs(value) * 1e-14L + std::pow(10.0L, -digits))
        << text;
}

INSTANTIATE_TEST_SUITE_P(Rounding, RoundingOutOfRange, testing::ValuesIn(kRoundings),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Handles near the top of the range: the drawing opens, new records take free handles

// The drawing with $HANDSEED in its header.
std::string WithHandleSeed(std::string drawing, std::string_view seed) {
    drawing.insert(drawing.find("0\nENDSEC\n"), Tags({{9, "$HANDSEED"}, {5, seed}}));
    return drawing;
}

const DrawingRow kTopHandles[] = {
    {"LargestHandleIsTheLast",
     [] { return Drawing(Line("FFFFFFFFFFFFFFFF", "30", "0", "35", "5")); }, nullptr, kWorkOnIt},
    {"HandleSeedIsTheLast",
     [] { return WithHandleSeed(Drawing(Line("B1", "30", "0", "35", "5")), "FFFFFFFFFFFFFFFF"); },
     nullptr, kWorkOnIt},
    {"ReferenceToTheLast",
     [] {
         return Drawing(Tags({{0, "LINE"},
                              {5, "B1"},
                              {330, "FFFFFFFFFFFFFFFF"},
                              {100, "AcDbEntity"},
                              {8, "0"},
                              {100, "AcDbLine"},
                              {10, "30"},
                              {20, "0"},
                              {11, "35"},
                              {21, "5"}}));
     },
     nullptr, kWorkOnIt},
    {"TwoHandlesLeftAbove",
     [] {
         return Drawing(Line("FFFFFFFFFFFFFFFD", "30", "0", "35", "5") +
                        Line("1", "30", "5", "35", "0") + Line("3", "31", "5", "36", "0"));
     },
     nullptr, kWorkOnIt},
};

INSTANTIATE_TEST_SUITE_P(TopHandles, BadDrawing, testing::ValuesIn(kTopHandles),
                         [](const auto& row) { return std::string(row.param.name); });

class TopHandles : public testing::TestWithParam<DrawingRow> {};

// Every record of the saved drawing has a handle of its own, and $HANDSEED lies above them all,
// or on the last handle once the space above is used up. (Running out of handles altogether takes
// 2^64 records; the allocator's own tests refuse that case.)
TEST_P(TopHandles, NewRecordsNeverRepeatAHandle) {
    ScratchFolder scratch;
    WriteBytes(scratch / "in.dxf", GetParam().bytes());
    const BatchResult run =
        RunScript(scratch, scratch / "in.dxf", GetParam().script, scratch / "out.dxf");
    ASSERT_EQ(run.status, batch::kExitDone) << run.err;
    const dxf::Document saved = dxf::Document::Load(scratch / "out.dxf");
    std::map<std::uint64_t, int> count;
    const auto see = [&](const dxf::TagGroup& group) {
        if (const auto handle = dxf::ParseHandle(group.Handle())) {
            ++count[*handle];
        }
    };
    for (const dxf::Section& section : saved.sections) {
        std::for_each(section.records.begin(), section.records.end(), see);
        for (const dxf::Table& table : section.tables) {
            see(table.head);
            std::for_each(table.entries.begin(), table.entries.end(), see);
        }
        for (const dxf::Block& block : section.blocks) {
            see(block.begin);
            see(block.end);
            for (const dxf::Entity& entity : block.entities) {
                see(entity.group);
            }
        }
        for (const dxf::Entity& entity : section.entities) {
            see(entity.group);
            std::for_each(entity.attached.begin(), entity.attached.end(), see);
        }
    }
    EXPECT_GT(count.size(), 10u);  // the division's records are there
    for (const auto& [handle, times] : count) {
        EXPECT_EQ(times, 1) << dxf::FormatHandle(handle);
    }
    const auto seed = dxf::ParseHandle(saved.FindHeader()->Get("$HANDSEED").value_or(""));
    ASSERT_TRUE(seed.has_value());
    EXPECT_TRUE(*seed > count.rbegin()->first || *seed == UINT64_MAX) << dxf::FormatHandle(*seed);
}

INSTANTIATE_TEST_SUITE_P(Drawings, TopHandles, testing::ValuesIn(kTopHandles),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Settings files' bytes: an unreadable line costs that line only, UTF-16 is read as such

// Little- or big-endian UTF-16 with its byte order mark.
std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

const SettingsRow kSettingsBytes[] = {
    {"NulCostsItsLineOnly",
     "[LT_Korvo]\nKeta1=5\nM_Layer=\0X\nKeta2=3\n[Form]\nTop=1\n[LT_Korvo]\nKeta3=1\n"s,
     {{"Keta1", "5"}, {"Edit12", "H_TEXT"}, {"keta2", "3"}, {"keta3", "1"}}},
    {"NulAtTheStart", "\0\n[LT_Korvo]\nKeta1=4\n"s, {{"Keta1", "4"}}},
    {"Utf16LittleEndian",
     Utf16(u"[LT_Korvo]\r\nM_Layer=文字\r\nKeta1=4\r\n"),
     {{"Edit12", "文字"}, {"Keta1", "4"}}},
    {"Utf16BigEndian",
     Utf16(u"[LT_Korvo]\r\nM_Layer=文字\r\nKeta1=3\r\n", true),
     {{"Edit12", "文字"}, {"Keta1", "3"}}},
    {"Utf16UnpairedSurrogateCostsItsLine",
     Utf16(u"[LT_Korvo]\r\nM_Layer=\xDC00x\r\nKeta1=1\r\n") + "\x01",
     {{"Edit12", "H_TEXT"}, {"Keta1", "1"}}},
};

INSTANTIATE_TEST_SUITE_P(SettingsBytes, BadSettings, testing::ValuesIn(kSettingsBytes),
                         [](const auto& row) { return std::string(row.param.name); });

// Keys the palette does not own are written back as they came, whatever their bytes; in a UTF-16
// file as the same UTF-16.
TEST(BadSettingsBytes, ForeignKeysKeepTheirBytes) {
    const struct {
        std::string file;
        std::string kept;
    } rows[] = {
        {"[Other]\r\nz=\x80\xFF\xA0\x81\r\n[LT_Korvo]\r\nKeta1=\0\r\n"s,
         "[Other]\nz=\x80\xFF\xA0\x81\n"},
        {Utf16(u"[Other]\r\nz=𝄞 文\r\n"), Utf16(u"[Other]\nz=𝄞 文\n").substr(2)},
    };
    for (const auto& row : rows) {
        ScratchFolder scratch;
        const fs::path file = scratch / "korvo.ini";
        WriteBytes(file, row.file);
        app::HeadlessView view;
        app::TForm1 palette(view, app::SettingsLocation::Single(file));
        palette.FormCreate();
        palette.FormDestroy();
        const std::string saved = ReadBytes(file);
        EXPECT_EQ(saved.substr(0, 2), row.file.substr(0, 2));
        EXPECT_NE(saved.find(row.kept), std::string::npos) << saved;
    }
}

}  // namespace
}  // namespace robustness
