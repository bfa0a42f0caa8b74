// Round trips over the real-file corpus: unchanged documents give back the bytes they came from.
#include <gtest/gtest.h>

#include "dxf/document.h"
#include "support/bytes.h"
#include "support/dxf_text.h"
#include "support/scratch_folder.h"

namespace dxf {
namespace {

using korvo::testing::CorpusFile;
using korvo::testing::ReadBytes;
using korvo::testing::ScratchFolder;

// Expected values for one corpus file: its format and the record counts taken from the file with a
// separate script.
struct CorpusCase {
    const char* stem;
    Format format;
    // Records in ENTITIES (sub-entities included), block definitions, records in OBJECTS.
    std::size_t entityRecords;
    std::size_t blocks;
    std::size_t objects;
};

// Counts from a tag-level script independent of this reader (they agree with the MANIFEST).
const CorpusCase kCorpus[] = {
    {"r12_ascii_insert_block_text", Format::Ascii, 3, 3, 0},
    {"r12_cloudcompare_dxflib", Format::Ascii, 7, 3, 14},
    {"r12_leica_disto_s910_survey", Format::Ascii, 32, 0, 0},
    {"r13_dos932_polyline_xdata", Format::Ascii, 75, 2, 10},
    {"r13_duplicate_handles_dimension", Format::Ascii, 145, 2, 4},
    {"r2000_binary", Format::Binary, 1, 2, 19},
    {"r2000_images_text_circle_insert", Format::Ascii, 233, 4, 182},
    {"r2000_mtext_lowercase_escapes", Format::Ascii, 7, 2, 23},
    {"r2004_3dsolid_acis", Format::Ascii, 1, 3, 157},
    {"r2007_dxfrw_layout_empty_leaders", Format::Ascii, 9, 5, 48},
    {"r2007_dxfrw_layout_text_insert", Format::Ascii, 18, 4, 23},
    {"r2010_custom_blocks_xdata", Format::Ascii, 5, 4, 96},
    {"r2013_nested_inserts_text", Format::Ascii, 24, 5, 95},
    {"r2013_qcad_line_xdata", Format::Ascii, 9, 2, 138},
    {"r2018_georeferenced_geodata", Format::Ascii, 1, 3, 120},
    {"r2018_hatch_spline_ellipse", Format::Ascii, 11, 3, 116},
    {"r2018_netdxf_sample_all_entities", Format::Ascii, 347, 19, 145},
    {"r2018_text_lwpolyline_attrib", Format::Ascii, 229, 5, 113},
    {"r2018_uncommon_entities", Format::Ascii, 107, 33, 167},
};

// Names a row by its file stem in failure output.
void PrintTo(const CorpusCase& row, std::ostream* out) {
    *out << row.stem;
}

class CorpusRoundTrip : public testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusRoundTrip, UnchangedDocumentSavesIdenticalBytes) {
    // CorpusFile turns the stem into the path of the stored sample.
    const auto path = CorpusFile(GetParam().stem);
    const std::string original = ReadBytes(path);
    // An empty or unreadable sample would make the byte comparison below pass trivially, so the
    // test stops here.
    ASSERT_FALSE(original.empty()) << path;
    const Document document = Document::Load(path);
    // The format is detected from the file's bytes on load; r2000_binary is the only binary row.
    EXPECT_EQ(document.format, GetParam().format);

    ScratchFolder dir;
    // Saving goes through the same path as a real save, so the comparison covers the file writer
    // as well as the serializer.
    document.Save(dir / "copy.dxf");
    const std::string copy = ReadBytes(dir / "copy.dxf");
    // Sizes are compared on their own so a length difference is reported as numbers.
    EXPECT_EQ(copy.size(), original.size());
    // EXPECT_TRUE keeps gtest from printing both whole files; on failure std::mismatch gives the
    // first differing offset, which is the shorter length when one file is a prefix of the other.
    EXPECT_TRUE(copy == original)
        << "first difference at byte "
        << std::distance(
               original.begin(),
               std::mismatch(original.begin(), original.end(), copy.begin(), copy.end()).first);
}

TEST_P(CorpusRoundTrip, RecordsLandInTheirSections) {
    const Document document = Document::Load(CorpusFile(GetParam().stem));
    const Section* entities = document.FindSection("ENTITIES");
    ASSERT_NE(entities, nullptr);
    std::size_t records = 0;
    for (const Entity& entity : entities->entities) {
        // Each top-level entity counts once plus its attached records, matching the table's counts
        // that include sub-entities.
        records += 1 + entity.attached.size();
    }
    EXPECT_EQ(records, GetParam().entityRecords);

    const Section* blocks = document.FindSection("BLOCKS");
    // A missing BLOCKS or OBJECTS section counts as zero, matching rows whose expected count is 0.
    EXPECT_EQ(blocks != nullptr ? blocks->blocks.size() : 0, GetParam().blocks);
    const Section* objects = document.FindSection("OBJECTS");
    EXPECT_EQ(objects != nullptr ? objects->records.size() : 0, GetParam().objects);
    const Table* layers = document.FindTable("LAYER");
    // Every corpus file is expected to have a LAYER table with at least one entry.
    ASSERT_NE(layers, nullptr);
    EXPECT_FALSE(layers->entries.empty());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRoundTrip, testing::ValuesIn(kCorpus),
                         [](const auto& row) { return std::string(row.param.stem); });

TEST(CorpusRoundTrip, SubEntitiesStayWithTheirParent) {
    const Document document = Document::Load(CorpusFile("r13_dos932_polyline_xdata"));
    const Section* entities = document.FindSection("ENTITIES");
    ASSERT_NE(entities, nullptr);
    std::size_t polylines = 0;
    for (const Entity& entity : entities->entities) {
        // VERTEX and SEQEND must not appear at top level; the reader hangs them under the POLYLINE
        // they follow.
        EXPECT_NE(entity.Type(), "VERTEX");
        EXPECT_NE(entity.Type(), "SEQEND");
        if (entity.Type() != "POLYLINE") {
            continue;
        }
        ++polylines;
        ASSERT_FALSE(entity.attached.empty());
        EXPECT_EQ(entity.attached.back().Type(), "SEQEND");
        // The bound i + 1 < size walks every attached record except the last, which was checked to
        // be the SEQEND; the assert above keeps size from being zero.
        for (std::size_t i = 0; i + 1 < entity.attached.size(); ++i) {
            EXPECT_EQ(entity.attached[i].Type(), "VERTEX");
        }
    }
    // This file holds 16 polylines.
    EXPECT_EQ(polylines, 16u);
}

TEST(CorpusRoundTrip, InsertKeepsItsAttributes) {
    const Document document = Document::Load(CorpusFile("r2018_text_lwpolyline_attrib"));
    const Section* entities = document.FindSection("ENTITIES");
    ASSERT_NE(entities, nullptr);
    const auto insert = std::find_if(entities->entities.begin(), entities->entities.end(),
                                     [](const Entity& e) { return e.Type() == "INSERT"; });
    ASSERT_NE(insert, entities->entities.end());
    // Attributes stay under their INSERT; the SEQEND closes the list as the last attached record.
    ASSERT_EQ(insert->attached.size(), 5u);  // 4 ATTRIB and the SEQEND
    EXPECT_EQ(insert->attached.front().Type(), "ATTRIB");
    EXPECT_EQ(insert->attached.back().Type(), "SEQEND");
}

TEST(CorpusRoundTrip, BinaryValuesReadAsText) {
    const Document document = Document::Load(CorpusFile("r2000_binary"));
    EXPECT_EQ(document.Version(), "AC1015");
    ASSERT_NE(document.FindHeader(), nullptr);
    // Values stored as binary numbers come back through the same typed header reads used for text
    // files.
    EXPECT_EQ(document.FindHeader()->GetPoint("$EXTMIN"), (Point{-100.0, -100.0, -100.0}));
    EXPECT_EQ(document.FindHeader()->GetDouble("$LTSCALE"), 1.0);
    const Section* entities = document.FindSection("ENTITIES");
    ASSERT_NE(entities, nullptr);
    ASSERT_EQ(entities->entities.size(), 1u);
    const TagGroup& text = entities->entities.front().group;
    EXPECT_EQ(text.Type(), "TEXT");
    // The TEXT entity's extended data under the application name PE_URL survives binary reading.
    EXPECT_TRUE(text.FindXData("PE_URL").has_value());
}

TEST(CorpusRoundTrip, BinaryEditIsWrittenInBinaryTypes) {
    Document document = Document::Load(CorpusFile("r2000_binary"));
    TagGroup& text = document.Entities().front().group;
    text.Set(1, "changed");
    // Group 40 is given as text but must be written in its numeric binary type, so rereading
    // yields the double 12.5.
    text.Set(40, "12.5");
    document.Header().SetInt("$INSUNITS", 70, 6);
    const std::string bytes = document.Serialize();
    // The sentinel is 22 bytes including an embedded NUL, so the string is built with an explicit
    // length.
    ASSERT_TRUE(bytes.starts_with(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)));

    // Parse recognises the binary sentinel itself, so the edited bytes are read back as binary.
    const Document again = Document::Parse(bytes);
    const TagGroup& reread = again.FindSection("ENTITIES")->entities.front().group;
    EXPECT_EQ(reread.Get(1), "changed");
    EXPECT_EQ(reread.Find(40)->Double(), 12.5);
    EXPECT_EQ(again.FindHeader()->GetInt("$INSUNITS"), 6);
}

}  // namespace
}  // namespace dxf
