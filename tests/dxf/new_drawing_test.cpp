// The new-drawing template and added entries, checked by two independent readers.
#include <gtest/gtest.h>

#include "dxf/error.h"
#include "dxf/new_drawing.h"
#include "support/dxf_text.h"
#include "support/run_command.h"
#include "support/scratch_folder.h"

namespace dxf {
namespace {

using korvo::testing::CorpusFile;
using korvo::testing::RunCommand;
using korvo::testing::ScratchFolder;

// ezdxf counts as present only when python3 can import it; import errors are sent to /dev/null and
// only the exit status is used.
bool HasEzdxf() {
    return RunCommand("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null").first == 0;
}

// A new Japanese drawing with a layer, an application name and three entities.
Document SampleDrawing() {
    // The argument sets the header's $DWGCODEPAGE, which is ANSI_1252 when NewDrawing is called
    // without one.
    Document document = NewDrawing("ANSI_932");
    // The pair's first value becomes the layer entry's group 62, as
    // EntriesGetHandlesOwnersAndCounts checks with 3.
    AddLayer(document, "測量", {1, "Continuous"});
    AddAppId(document, "KORVO");
    // NewEntity supplies the type, handle, owner and layer, so only the subclass marker, the
    // geometry and the extended data are appended here.
    Entity line = NewEntity(document, "LINE", "測量");
    // The LINE runs from (0,0,0) to (10,5,0), which ogrinfo must report as "LINESTRING Z (0 0 0,10
    // 5 0)"; the 1001/1000 pair is extended data under the KORVO name registered above, read back
    // by ezdxf as [(1000, 'side')].
    for (const auto& [code, value] :
         std::initializer_list<std::pair<int, const char*>>{{100, "AcDbLine"},
                                                            {10, "0.0"},
                                                            {20, "0.0"},
                                                            {30, "0.0"},
                                                            {11, "10.0"},
                                                            {21, "5.0"},
                                                            {31, "0.0"},
                                                            {1001, "KORVO"},
                                                            {1000, "side"}}) {
        line.group.tags.emplace_back(code, value);
    }
    // NewEntity only builds the entity; it becomes part of the drawing once it is pushed onto
    // Entities.
    document.Entities().push_back(std::move(line));
    Entity text = NewEntity(document, "TEXT", "測量");
    text.group.tags.emplace_back(100, "AcDbText");
    text.group.tags.emplace_back(10, "1.0");
    text.group.tags.emplace_back(20, "2.0");
    text.group.tags.emplace_back(30, "0.0");
    text.group.tags.emplace_back(40, "2.5");
    // The text goes through the document's Encode for its code page, and both readers must show
    // the same Japanese string again.
    text.group.tags.emplace_back(1, document.Encode("三角形① 求積表"));
    // A TEXT entity carries the AcDbText subclass marker a second time.
    text.group.tags.emplace_back(100, "AcDbText");
    document.Entities().push_back(std::move(text));
    // The polyline stays on layer 0, so the only layers ezdxf lists, Defpoints aside, are 0 and
    // 測量.
    Entity polyline = NewEntity(document, "LWPOLYLINE", "0");
    // Group 90 is the vertex count, 3, and flag 70 set to 1 closes the outline, which is why
    // ogrinfo repeats the first point: "LINESTRING (0 0,4 0,0 3,0 0)".
    for (const auto& [code, value] :
         std::initializer_list<std::pair<int, const char*>>{{100, "AcDbPolyline"},
                                                            {90, "3"},
                                                            {70, "1"},
                                                            {10, "0.0"},
                                                            {20, "0.0"},
                                                            {10, "4.0"},
                                                            {20, "0.0"},
                                                            {10, "0.0"},
                                                            {20, "3.0"}}) {
        polyline.group.tags.emplace_back(code, value);
    }
    document.Entities().push_back(std::move(polyline));
    return document;
}

TEST(NewDrawing, TemplateHasTheStandardStructure) {
    Document document = NewDrawing();
    // The template is written as version AC1015.
    EXPECT_EQ(document.Version(), "AC1015");
    EXPECT_EQ(document.FindHeader()->Get("$DWGCODEPAGE"), "ANSI_1252");
    for (const char* table :
         {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"}) {
        EXPECT_NE(document.FindTable(table), nullptr) << table;
    }
    for (const char* type : {"ByBlock", "ByLayer", "Continuous"}) {
        EXPECT_NE(FindEntry(document, "LTYPE", type), nullptr) << type;
    }
    EXPECT_NE(FindEntry(document, "LAYER", "0"), nullptr);
    EXPECT_NE(FindEntry(document, "APPID", "ACAD"), nullptr);
    EXPECT_NE(FindEntry(document, "DIMSTYLE", "Standard"), nullptr);
    EXPECT_NE(document.FindBlock("*Model_Space"), nullptr);
    EXPECT_NE(document.FindBlock("*Paper_Space"), nullptr);
    // The OBJECTS section must open with a DICTIONARY.
    EXPECT_EQ(document.Objects().front().Type(), "DICTIONARY");
    // Written and read again, it is the same file.
    const std::string bytes = document.Serialize();
    // Serializing, parsing and serializing again must give identical bytes, so the template holds
    // nothing the parser drops or reorders.
    EXPECT_EQ(Document::Parse(bytes).Serialize(), bytes);
}

TEST(NewDrawing, EntriesGetHandlesOwnersAndCounts) {
    Document document = NewDrawing();
    // The seed is read before any addition, because the first new entry must take exactly this
    // handle.
    const std::string seed(*document.FindHeader()->Get("$HANDSEED"));
    const std::string layer = AddLayer(document, "Triangles", {3, "Continuous"});
    EXPECT_EQ(layer, seed);
    // Adding a name that differs only in case returns the existing entry's handle rather than a
    // second entry.
    EXPECT_EQ(AddLayer(document, "TRIANGLES"), layer);  // names compare without case
    const TagGroup* entry = FindEntry(document, "LAYER", "Triangles");
    ASSERT_NE(entry, nullptr);
    // A new table entry is owned by the handle of its table's head.
    EXPECT_EQ(entry->Owner(), document.FindTable("LAYER")->head.Handle());
    EXPECT_EQ(entry->Get(62), "3");
    // Group 390 is copied from layer 0's entry, so both layers carry the same value.
    EXPECT_EQ(entry->Get(390), FindEntry(document, "LAYER", "0")->Get(390));
    // The head's count of 2 covers layer 0 and Triangles; the case-only duplicate above did not
    // raise it.
    EXPECT_EQ(document.FindTable("LAYER")->head.Get(70), "2");

    const std::string app = AddAppId(document, "KORVO");
    EXPECT_NE(app, layer);
    EXPECT_EQ(AddAppId(document, "korvo"), app);
    // APPID entries get owner 9 in this template.
    EXPECT_EQ(FindEntry(document, "APPID", "KORVO")->Owner(), "9");

    const Entity line = NewEntity(document, "LINE", "Triangles");
    // A new entity is owned by the *Model_Space block record, not by the layer it names.
    EXPECT_EQ(line.group.Owner(), FindEntry(document, "BLOCK_RECORD", "*Model_Space")->Handle());
    EXPECT_EQ(line.group.Get(8), "Triangles");
    // Handles keep rising: the LINE, made after the application name, gets a larger one.
    EXPECT_GT(ParseHandle(line.group.Handle()), ParseHandle(app));

    // Empty names, names with a slash, a colon or a star, and names with a leading blank are all
    // refused.
    for (const char* bad : {"", "a/b", "a:b", " lead", "star*"}) {
        EXPECT_THROW(AddLayer(document, bad), Error) << bad;
    }
}

// In this R12 drawing the new layer entry gets no subclass markers and no owner, and the edited
// file must still parse.
TEST(NewDrawing, OldDrawingsGetOldStyleEntries) {
    Document document = Document::Load(CorpusFile("r12_ascii_insert_block_text"));
    AddLayer(document, "NEW");
    const TagGroup* entry = FindEntry(document, "LAYER", "NEW");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->Subclasses().empty());
    EXPECT_TRUE(entry->Owner().empty());
    EXPECT_NO_THROW(Document::Parse(document.Serialize()));
}

// Checks the audit error count, the version, the layer names, the entity order, the TEXT value and
// layer, and the LINE's KORVO extended data.
TEST(NewDrawing, EzdxfReadsIt) {
    if (!HasEzdxf()) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    ScratchFolder scratch;
    const auto path = scratch / "new.dxf";
    SampleDrawing().Save(path);
    // PYTHONIOENCODING makes Python print the Japanese names as UTF-8, and 2>&1 puts any traceback
    // into the output shown when the expectations fail.
    const auto [status, output] = RunCommand(
        "PYTHONIOENCODING=utf-8 /usr/bin/python3 -c '"
        "import ezdxf,sys\n"
        "d=ezdxf.readfile(sys.argv[1])\n"
        "a=d.audit()\n"
        "print(len(a.errors), d.dxfversion)\n"
        // ezdxf adds the Defpoints layer it keeps for dimensions.
        "print(\",\".join(sorted(l.dxf.name for l in d.layers if l.dxf.name!=\"Defpoints\")))\n"
        "print(\",\".join(e.dxftype() for e in d.modelspace()))\n"
        "t=d.modelspace().query(\"TEXT\")[0]\n"
        "print(t.dxf.text, t.dxf.layer)\n"
        "print([tuple(t) for t in d.modelspace().query(\"LINE\")[0].get_xdata(\"KORVO\")])\n"
        "' " +
        path.string() + " 2>&1");
    EXPECT_EQ(status, 0) << output;
    // The first line is the audit error count, which must be 0, followed by the version.
    EXPECT_EQ(output,
              "0 AC1015\n"
              "0,測量\n"
              "LINE,TEXT,LWPOLYLINE\n"
              "三角形① 求積表 測量\n"
              "[(1000, 'side')]\n");
}

TEST(NewDrawing, OgrinfoReadsIt) {
    if (RunCommand("command -v ogrinfo >/dev/null 2>&1").first != 0) {
        GTEST_SKIP() << "ogrinfo is not installed";
    }
    ScratchFolder scratch;
    const auto path = scratch / "new.dxf";
    SampleDrawing().Save(path);
    // -ro opens read-only, -al lists every layer and -q prints features without the summary, so
    // the geometry and field lines below can be searched for.
    const auto [status, output] = RunCommand("ogrinfo -ro -al -q " + path.string() + " 2>&1");
    EXPECT_EQ(status, 0) << output;
    // Any line containing ERROR fails the test, even when the exit status is 0.
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("LINESTRING Z (0 0 0,10 5 0)"), std::string::npos) << output;
    EXPECT_NE(output.find("LINESTRING (0 0,4 0,0 3,0 0)"), std::string::npos) << output;
    EXPECT_NE(output.find("Layer (String) = 測量"), std::string::npos) << output;
    EXPECT_NE(output.find("Text (String) = 三角形① 求積表"), std::string::npos) << output;
}

// Edits in files from other programs, read back by ezdxf: new layer, new LINE with handles
// and owners that fit each version. Files before 2007 without Japanese in their code page hold
// the name as \U+ escapes, which ezdxf's readfile leaves to the caller to decode.
TEST(NewDrawing, EditedCorpusDrawingsReadInEzdxf) {
    if (!HasEzdxf()) {
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    for (const char* stem :
         {"r12_leica_disto_s910_survey", "r13_dos932_polyline_xdata", "r2000_binary",
          "r2007_dxfrw_layout_text_insert", "r2018_netdxf_sample_all_entities"}) {
        // Each corpus file is loaded, given a new layer and a LINE on it, saved, and read back by
        // ezdxf.
        Document document = Document::Load(CorpusFile(stem));
        AddLayer(document, "測量");
        Entity line = NewEntity(document, "LINE", "測量");
        // Only releases from 1012 up get the AcDbLine subclass marker; the r12 file gets a LINE
        // without one.
        if (document.Release() >= 1012) {
            line.group.tags.emplace_back(100, "AcDbLine");
        }
        for (const auto& [code, value] : std::initializer_list<std::pair<int, const char*>>{
                 {10, "1.0"}, {20, "2.0"}, {30, "0.0"}, {11, "3.0"}, {21, "4.0"}, {31, "0.0"}}) {
            line.group.tags.emplace_back(code, value);
        }
        // The handle is copied before the entity is moved away, so it can be compared with the one
        // ezdxf reports.
        const std::string handle(line.group.Handle());
        document.Entities().push_back(std::move(line));
        // Each file gets its own scratch folder, so one file's output cannot be read in place of
        // another's.
        ScratchFolder scratch;
        document.Save(scratch / "edited.dxf");
        // The script prints whether a layer named 測量 exists, how many LINEs lie on it, and the
        // first one's handle and end point.
        const auto [status, output] = RunCommand(
            "PYTHONIOENCODING=utf-8 /usr/bin/python3 -c '"
            "import ezdxf,sys\n"
            "d=ezdxf.readfile(sys.argv[1])\n"
            "n=ezdxf.decode_dxf_unicode\n"
            "l=[e for e in d.modelspace() if e.dxftype()==\"LINE\" and n(e.dxf.layer)==\"測量\"]\n"
            "print(any(n(y.dxf.name)==\"測量\" for y in d.layers), len(l), l[0].dxf.handle,"
            " l[0].dxf.end)\n"
            "' " +
            (scratch / "edited.dxf").string() + " 2>&1");
        EXPECT_EQ(status, 0) << stem << "\n" << output;
        // Exactly one such LINE must come back, with the handle NewEntity gave it and end point
        // (3, 4, 0).
        EXPECT_EQ(output, "True 1 " + handle + " (3.0, 4.0, 0.0)\n") << stem;
    }
}

}  // namespace
}  // namespace dxf
