// The corpus through the model: unchanged drawings save as the bytes they came from; annotated
// ones keep every original record, and independent readers (ezdxf, GDAL) take the result.
#include <gtest/gtest.h>

#include "dxf/error.h"
#include "dxf_mapping_support.h"
#include "support/bytes.h"
#include "support/dxf_text.h"
#include "support/row_name.h"
#include "support/run_command.h"
#include "support/scratch_folder.h"

namespace dxf_mapping {
namespace {

using korvo::testing::CorpusFile;
using korvo::testing::Quoted;
using korvo::testing::ReadBytes;
using korvo::testing::RunCommand;
using korvo::testing::ScratchFolder;

// name labels the test row; stem picks the corpus file that CorpusFile resolves.
struct CorpusCase {
    const char* name;
    const char* stem;
};

// Each entry runs through both tests below.
const CorpusCase kCorpus[] = {
    {"R12InsertBlockText", "r12_ascii_insert_block_text"},
    {"R12DxflibWithoutHandles", "r12_cloudcompare_dxflib"},
    {"R12LeicaSurvey", "r12_leica_disto_s910_survey"},
    {"R13Dos932", "r13_dos932_polyline_xdata"},
    {"R13DuplicateHandles", "r13_duplicate_handles_dimension"},
    {"R2000Binary", "r2000_binary"},
    {"R2000Images", "r2000_images_text_circle_insert"},
    {"R2000LowercaseEscapes", "r2000_mtext_lowercase_escapes"},
    {"R2004Acis", "r2004_3dsolid_acis"},
    {"R2007EmptyLeaders", "r2007_dxfrw_layout_empty_leaders"},
    {"R2007DxfrwInserts", "r2007_dxfrw_layout_text_insert"},
    {"R2010CustomBlocks", "r2010_custom_blocks_xdata"},
    {"R2013NestedInserts", "r2013_nested_inserts_text"},
    {"R2013QcadXdata", "r2013_qcad_line_xdata"},
    {"R2018Geodata", "r2018_georeferenced_geodata"},
    {"R2018HatchSpline", "r2018_hatch_spline_ellipse"},
    {"R2018NetdxfSample", "r2018_netdxf_sample_all_entities"},
    {"R2018TextAttrib", "r2018_text_lwpolyline_attrib"},
    {"R2018Uncommon", "r2018_uncommon_entities"},
};

class CorpusMapping : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusMapping, UnchangedDrawingSavesTheBytesItCameFrom) {
    const std::string original = ReadBytes(CorpusFile(GetParam().stem));
    // An empty read fails here, before Parse and the byte comparison see it.
    ASSERT_FALSE(original.empty());
    const DrawingFile file = DrawingFile::Parse(original);
    // At least one object must have been read into the model.
    EXPECT_GT(file.drawing().MaxId(), 0);
    const std::string saved = file.Serialize();
    // On a mismatch the message gives the offset of the first differing byte, or the shorter
    // length when one file is a prefix of the other.
    EXPECT_TRUE(saved == original)
        << "first difference at byte "
        << std::distance(
               original.begin(),
               std::mismatch(original.begin(), original.end(), saved.begin(), saved.end()).first);
}

// A text with non-ASCII characters. The reread and the external checker both look it up by this
// exact value.
constexpr char kNumberText[] = "求積 ①";

// What the palette adds: layers, a side line, a number text with its record, a circle, a leader.
void Annotate(korvo::testing::EmbeddedHost& host) {
    cad::Document& doc = host.doc();
    doc.Layers()->Add("H_HEN");
    doc.Layers()->Add("H_TEXT");
    const auto modelSpace = doc.ModelSpace();
    modelSpace->AddLine({0, 0, 0}, {1000, 500, 0})->Layer("H_HEN");
    const auto text = modelSpace->AddText(kNumberText, {100, 100, 0}, 300);
    text->Layer("H_TEXT");
    // The codes pair with the values one for one: 1001 holds the application name, then come a
    // string, a real and a 16-bit integer, which the reread checks by kind.
    text->SetXData({{1001, 1000, 1040, 1070},
                    {std::string("LT_KORVO"), std::string("12.345"), 4.5, std::int16_t{3}}});
    modelSpace->AddCircle({100, 100, 0}, 500)->Layer("H_TEXT");
    doc.SetVariable("DIMASZ", 400.0);
    // LEADER from 0,0 to 1000,0, answered on to its end. With the line, text and circle it makes
    // the four new objects by which MaxId must grow.
    doc.SendCommand("_LEADER 0,0 1000,0\r\r\rN ");
}

TEST_P(CorpusMapping, AnnotatedDrawingKeepsEveryRecordAndReadsElsewhere) {
    ScratchFolder dir;
    const auto original = CorpusFile(GetParam().stem);
    const auto annotated = dir / "annotated.dxf";
    const DrawingFile file = DrawingFile::Load(original);
    const host::ObjectId before = file.drawing().MaxId();
    // The host edits the drawing that file shares, so Annotate's changes are what file saves.
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    Annotate(host);
    ASSERT_EQ(file.drawing().MaxId(), before + 4);
    file.Save(annotated);
    // The save streams its records from where they are; the whole document built gives the same.
    EXPECT_TRUE(ReadBytes(annotated) == file.ToDocument().Serialize());

    // Our own reader finds the new records with their values.
    const DrawingFile reread = DrawingFile::Load(annotated);
    bool found = false;
    for (host::ObjectId id = 1; id <= reread.drawing().MaxId(); ++id) {
        const host::Entity& entity = *reread.drawing().Find(id);
        const auto* text = std::get_if<host::TextData>(&entity.geometry);
        if (text != nullptr && text->text == kNumberText) {
            found = true;
            EXPECT_EQ(entity.layer, "H_TEXT");
            // values[0] is the application name, so the checks begin at index 1.
            const cad::GroupData record = reread.drawing().GetXData(id, "LT_KORVO");
            ASSERT_EQ(record.codes.size(), 4u);
            EXPECT_EQ(record.values[1], cad::Variant(std::string("12.345")));
            EXPECT_EQ(record.values[2], cad::Variant(4.5));
            EXPECT_EQ(record.values[3], cad::Variant(std::int16_t{3}));
        }
    }
    EXPECT_TRUE(found);

    if (!test::HaveEzdxf()) {
        GTEST_SKIP() << "python3-ezdxf is not installed under /usr/bin/python3";
    }
    // Runs the external checker on the original and the annotated file, naming the text and
    // application it must find; a nonzero status fails with the checker's output.
    const auto [status, output] =
        test::DxfCheck("compare " + Quoted(original.string()) + " " + Quoted(annotated.string()) +
                       " --text " + Quoted(kNumberText) + " --xdata LT_KORVO");
    EXPECT_EQ(status, 0) << output;

    // GDAL reads what it read before (it has no reader for binary DXF).
    const auto ogrinfo = [](const std::filesystem::path& path) {
        return RunCommand("ogrinfo -ro -al -q " + Quoted(path.string()) + " 2>&1");
    };
    // Also skipped when ogrinfo already reports FAILURE on the original, since the annotated file
    // could then not be judged against it.
    if (!test::HaveOgrinfo() || ogrinfo(original).second.find("FAILURE") != std::string::npos) {
        GTEST_SKIP() << "ogrinfo is not installed or does not read the original";
    }
    const auto [ogrStatus, ogrOutput] = ogrinfo(annotated);
    EXPECT_EQ(ogrStatus, 0) << ogrOutput;
    // Both FAILURE and ERROR in the output fail the test, even when ogrinfo exits with 0.
    EXPECT_EQ(ogrOutput.find("FAILURE"), std::string::npos) << ogrOutput;
    EXPECT_EQ(ogrOutput.find("ERROR"), std::string::npos) << ogrOutput;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMapping, ::testing::ValuesIn(kCorpus),
                         korvo::testing::RowName());

}  // namespace
}  // namespace dxf_mapping
