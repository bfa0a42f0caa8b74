// Table entries and header variables the palette's work changes: layers, applications, text and
// dimension styles, blocks, the system variables in the header, and the view.
#include <gtest/gtest.h>

#include "dxf/group_code.h"
#include "dxf/new_drawing.h"
#include "dxf_mapping_support.h"
#include "support/dxf_text.h"
#include "support/row_name.h"
#include "support/run_command.h"
#include "support/scratch_folder.h"

namespace dxf_mapping {
namespace {

using korvo::testing::Quoted;
using korvo::testing::RunCommand;
using korvo::testing::ScratchFolder;

// Looks up a header variable and returns the trimmed value of its first tag with the given code.
// It returns nullopt if the variable is absent or has no tag with that code. It expects the
// document to have a header, because FindHeader() is dereferenced directly.
std::optional<std::string> HeaderValue(const dxf::Document& document, const char* name, int code) {
    const dxf::HeaderVar* var = document.FindHeader()->Find(name);
    if (var == nullptr) {
        return std::nullopt;
    }
    for (const dxf::Tag& tag : var->tags) {
        if (tag.Code() == code) {
            return std::string(dxf::Trim(tag.Value()));
        }
    }
    return std::nullopt;
}

// One row: variable is the name passed to SetVariable and GetVariable, header and code locate it
// in the saved header, and written is the expected trimmed value.
struct VariableCase {
    const char* name;
    const char* variable;
    cad::Variant value;
    const char* header;
    int code;
    const char* written;  // nullptr: the header keeps what it had
};

// The values are set as the automation takes them and must be written as the header spells them.
// ANGBASE π/2 radians is written as degrees "90.0". DIMLDRBLK "." is written as an empty value.
// CLAYER "h_text" is written as "H_TEXT", the spelling of the layer added in the test.
const VariableCase kVariables[] = {
    {"AngbaseInDegrees", "ANGBASE", 1.5707963267948966, "$ANGBASE", 50, "90.0"},
    {"Angdir", "ANGDIR", std::int32_t{1}, "$ANGDIR", 70, "1"},
    {"Aunits", "AUNITS", std::int32_t{3}, "$AUNITS", 70, "3"},
    {"Snapmode", "SNAPMODE", std::int32_t{1}, "$SNAPMODE", 70, "1"},
    {"Dimasz", "DIMASZ", 400.0, "$DIMASZ", 40, "400.0"},
    {"Dimscale", "DIMSCALE", 100.0, "$DIMSCALE", 40, "100.0"},
    {"DimldrblkDotIsTheDefaultArrow", "DIMLDRBLK", std::string("."), "$DIMLDRBLK", 1, ""},
    {"DimldrblkNamed", "DIMLDRBLK", std::string("_DOT"), "$DIMLDRBLK", 1, "_DOT"},
    {"ClayerSpelledAsTheLayer", "CLAYER", std::string("h_text"), "$CLAYER", 8, "H_TEXT"},
};

class HeaderVariable : public ::testing::TestWithParam<VariableCase> {};

TEST_P(HeaderVariable, SetThroughTheAutomationWrittenToTheHeader) {
    const VariableCase& c = GetParam();
    const DrawingFile file = DrawingFile::New();
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    // Gives the CLAYER rows an existing layer whose spelling differs from the one they set.
    host.doc().Layers()->Add("H_TEXT");
    host.doc().SetVariable(c.variable, c.value);
    const dxf::Document saved = file.ToDocument();
    // Checks only the header text. The reread below compares values only for the rows that hold
    // doubles.
    EXPECT_EQ(HeaderValue(saved, c.header, c.code), c.written);
    const DrawingFile reread = DrawingFile::Parse(saved.Serialize());
    const cad::Variant back = reread.drawing().GetVariable(c.variable);
    // For ANGBASE, the text "90.0" must read back as radians within 1e-12 of π/2.
    if (std::holds_alternative<double>(c.value)) {
        EXPECT_NEAR(std::get<double>(back), std::get<double>(c.value), 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Variables, HeaderVariable, ::testing::ValuesIn(kVariables),
                         korvo::testing::RowName());

// The reverse direction: header text read into the drawing. ANGBASE 45 degrees becomes π/4
// radians.
TEST(Header, VariablesReadFromTheFile) {
    dxf::Document document = dxf::NewDrawing();
    document.Header().Set("$ANGBASE", 50, "45.0");
    document.Header().Set("$ANGDIR", 70, "1");
    document.Header().Set("$DIMASZ", 40, "3.5");
    document.Header().Set("$CLAYER", 8, "0");
    document.Header().Set("$AUNITS", 70, "99");  // out of range: the default stays
    const DrawingFile file = DrawingFile::FromDocument(std::move(document));
    const host::Drawing& drawing = file.drawing();
    EXPECT_NEAR(std::get<double>(drawing.GetVariable("ANGBASE")), 0.7853981633974483, 1e-15);
    // The variants must match in alternative too. Values read from the file come back as int16_t,
    // although the rows above set int32_t.
    EXPECT_EQ(drawing.GetVariable("ANGDIR"), cad::Variant(std::int16_t{1}));
    EXPECT_EQ(drawing.GetVariable("DIMASZ"), cad::Variant(3.5));
    EXPECT_EQ(drawing.GetVariable("AUNITS"), cad::Variant(std::int16_t{0}));
    // Nothing changed: nothing written, the out-of-range value included.
    EXPECT_EQ(HeaderValue(file.ToDocument(), "$AUNITS", 70), "99");
}

// Each table entry that the new records need must exist, have a handle, and be owned by its
// table's head. These are: two layers (one with a non-ASCII name), the LT_KORVO APPID from the
// extended data, the KORVO text style set directly on the geometry, and the Standard dimension
// style used by the leader.
TEST(Tables, EntriesForWhatNewRecordsUse) {
    const DrawingFile file = DrawingFile::New();
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    cad::Document& doc = host.doc();
    doc.Layers()->Add("H_TAKASA");
    doc.Layers()->Add("高さ");
    const auto text = doc.ModelSpace()->AddText("1", {0, 0, 0}, 400);
    text->SetXData({{1001, 1000}, {std::string("LT_KORVO"), std::string("1")}});
    file.drawing().Modify(text->ObjectID(), [](host::Entity& entity) {
        std::get<host::TextData>(entity.geometry).style = "KORVO";
    });
    doc.SetVariable("DIMASZ", 400.0);
    // Draws a leader through the command line, after DIMASZ was set to 400.
    doc.SendCommand("_LEADER 0,0 100,0\r\r\rN ");

    dxf::Document saved = file.ToDocument();
    const auto tableHandle = [&](const char* table) {
        return std::string(saved.FindTable(table)->head.Handle());
    };
    for (const auto& [table, name] : {std::pair{"LAYER", "H_TAKASA"},
                                      {"LAYER", "高さ"},
                                      {"APPID", "LT_KORVO"},
                                      {"STYLE", "KORVO"},
                                      {"DIMSTYLE", "Standard"}}) {
        const dxf::TagGroup* entry = dxf::FindEntry(saved, table, name);
        ASSERT_NE(entry, nullptr) << table << " " << name;
        EXPECT_FALSE(entry->Handle().empty());
        EXPECT_EQ(entry->Owner(), tableHandle(table)) << table << " " << name;
    }
    // Every entry once, and the table's count covers them.
    const dxf::Table& layers = *saved.FindTable("LAYER");
    // The two added layers plus the one the new drawing already had.
    EXPECT_EQ(layers.entries.size(), 3u);
    // Group 70 of the table head is the table's entry count, which must cover the three entries.
    EXPECT_GE(*layers.head.Find(70)->Int(), 3);
    // The leader's arrow: DIMASZ as an override of the style's.
    const dxf::Entity& leader = saved.Entities().back();
    ASSERT_EQ(leader.Type(), "LEADER");
    const auto xdata = leader.group.FindXData("ACAD");
    ASSERT_TRUE(xdata);
    std::vector<std::string> values;
    // xdata->begin is the 1001 tag naming the application, so the values start one tag after it.
    for (std::size_t i = xdata->begin + 1; i < xdata->end; ++i) {
        values.emplace_back(dxf::Trim(leader.group.tags[i].Value()));
    }
    // DIMASZ is written as its dimension-style group code 41 with the value 400.0, inside a DSTYLE
    // brace pair.
    EXPECT_EQ(values, (std::vector<std::string>{"DSTYLE", "{", "41", "400.0", "}"}));
    // Every vertex carries its 30.
    int zs = 0;
    for (const dxf::Tag& tag : leader.group.tags) {
        zs += tag.Code() == 30;
    }
    // The leader has two vertices, so there are exactly two 30 tags.
    EXPECT_EQ(zs, 2);
}

// The block's BLOCK and ENDBLK groups, and both entities in it, must be owned by the handle of its
// BLOCK_RECORD entry. Reading the saved text again must give back the base point (5,5,0) and the
// two entities.
TEST(Tables, NewBlockWithItsRecordAndOwners) {
    const DrawingFile file = DrawingFile::New();
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    const auto block = host.doc().Blocks()->Add({5, 5, 0}, "AREA_TABLE");
    block->AddLine({0, 0, 0}, {10, 0, 0});
    block->AddText("面積", {1, 1, 0}, 400);
    dxf::Document saved = file.ToDocument();
    const dxf::TagGroup* record = dxf::FindEntry(saved, "BLOCK_RECORD", "AREA_TABLE");
    ASSERT_NE(record, nullptr);
    const dxf::Block* definition = saved.FindBlock("AREA_TABLE");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->begin.Owner(), record->Handle());
    EXPECT_EQ(definition->end.Owner(), record->Handle());
    ASSERT_EQ(definition->entities.size(), 2u);
    for (const dxf::Entity& entity : definition->entities) {
        EXPECT_EQ(entity.group.Owner(), record->Handle());
    }
    const DrawingFile reread = DrawingFile::Parse(saved.Serialize());
    const host::BlockDef* def = reread.drawing().FindBlock("AREA_TABLE");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->base, (cad::Point3{5, 5, 0}));
    EXPECT_EQ(def->entities.size(), 2u);
}

// The view centre goes to 12/22 of the *Active viewport and the view height to its 40. On
// rereading, VIEWSIZE is that height.
TEST(Tables, ViewWrittenToTheActiveViewport) {
    const DrawingFile file = DrawingFile::New();
    file.drawing().SetView({20000, 10000, 0}, 30000);
    dxf::Document saved = file.ToDocument();
    const dxf::TagGroup* active = dxf::FindEntry(saved, "VPORT", "*Active");
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Get(12), "20000.0");
    EXPECT_EQ(active->Get(22), "10000.0");
    EXPECT_EQ(active->Get(40), "30000.0");
    const DrawingFile reread = DrawingFile::Parse(saved.Serialize());
    EXPECT_EQ(reread.drawing().GetVariable("VIEWSIZE"), cad::Variant(30000.0));
}

// What --new writes, with what the palette adds, is a drawing other programs open.
TEST(NewDrawing, OpensInOtherPrograms) {
    ScratchFolder dir;
    const DrawingFile file = DrawingFile::New();
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    cad::Document& doc = host.doc();
    doc.Layers()->Add("H_TEXT");
    const auto text = doc.ModelSpace()->AddText("① 求積", {0, 0, 0}, 400);
    text->Layer("H_TEXT");
    text->SetXData({{1001, 1000, 1040}, {std::string("LT_KORVO"), std::string("1"), 2.0}});
    doc.ModelSpace()->AddCircle({0, 0, 0}, 500)->Layer("H_TEXT");
    doc.SetVariable("DIMASZ", 400.0);
    doc.SendCommand("_LEADER 0,0 1000,0\r\r\rN ");
    doc.Blocks()->Add({0, 0, 0}, "MARK")->AddLine({0, 0, 0}, {1, 1, 0});
    // The file is saved before either tool is checked. A missing tool skips only the checks after
    // that point.
    file.Save(dir / "new.dxf");

    if (!test::HaveEzdxf()) {
        GTEST_SKIP() << "python3-ezdxf is not installed under /usr/bin/python3";
    }
    // Expects a zero exit status and each listed line in the summary, including version AC1015
    // (DXF R2000) and an audit count of 0.
    const auto [status, output] = test::DxfCheck("summary " + Quoted((dir / "new.dxf").string()));
    EXPECT_EQ(status, 0) << output;
    for (const char* line : {"version AC1015\n", "type LEADER 1\n", "text ① 求積\n",
                             "xdata LT_KORVO 1\n", "layer H_TEXT\n", "audit 0\n"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }
    if (!test::HaveOgrinfo()) {
        GTEST_SKIP() << "ogrinfo is not installed";
    }
    const auto [ogrStatus, ogrOutput] =
        RunCommand("ogrinfo -ro -al -q " + Quoted((dir / "new.dxf").string()) + " 2>&1");
    EXPECT_EQ(ogrStatus, 0) << ogrOutput;
    EXPECT_EQ(ogrOutput.find("ERROR"), std::string::npos) << ogrOutput;
    EXPECT_EQ(ogrOutput.find("FAILURE"), std::string::npos) << ogrOutput;
}

}  // namespace
}  // namespace dxf_mapping
