// Malformed input gets one error naming its line; odd but valid layouts come back byte for byte.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>

#include "dxf/document.h"
#include "dxf/error.h"
#include "dxf/group_code.h"
#include "dxf/tag_writer.h"
#include "dxf/tagger.h"
#include "support/bytes.h"
#include "support/dxf_text.h"

namespace dxf {
namespace {

using korvo::testing::CorpusFile;
using korvo::testing::ReadBytes;

// One malformed input: a name for the test instance, the raw bytes, and the exact message Parse
// must throw.
struct MalformedCase {
    const char* name;
    std::string bytes;
    const char* message;
};

// Makes gtest print the row's name instead of dumping its raw bytes.
void PrintTo(const MalformedCase& row, std::ostream* out) {
    *out << row.name;
}

const std::string kHeader = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";

const MalformedCase kMalformed[] = {
    {"Empty", "", "line 1: unexpected end of file, 0 EOF expected"},
    {"NonNumericCode", kHeader + "0\nSECTION\n2\nENTITIES\nabc\nLINE\n",
     "line 15: group code expected, found 'abc'"},
    {"BlankCodeLine", kHeader + "\n", "line 11: group code expected, found ''"},
    {"CodeWithTrailingText", "0 x\nSECTION\n", "line 1: group code expected, found '0 x'"},
    {"CodeOutOfRange", kHeader + "5000\nx\n", "line 11: invalid group code 5000"},
    {"NegativeCode", kHeader + "-1\nx\n", "line 11: invalid group code -1"},
    {"NumberExpected", kHeader + "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n",
     "line 18: number expected for group code 10, found 'abc'"},
    {"IntegerExpected", kHeader + "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n1.5\n",
     "line 18: number expected for group code 62, found '1.5'"},
    {"TruncatedAfterCode", kHeader + "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n",
     "line 17: value expected after group code 8, found end of file"},
    {"TruncatedCodeWithoutNewline", kHeader + "0\nSECTION\n2\nENTITIES\n0\nLINE\n8",
     "line 17: value expected after group code 8, found end of file"},
    {"TruncatedInSection", kHeader + "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n",
     "line 18: unexpected end of file, 0 ENDSEC expected"},
    {"MissingEof", kHeader, "line 10: unexpected end of file, 0 EOF expected"},
    {"EofInsideSection", kHeader + "0\nSECTION\n2\nENTITIES\n0\nEOF\n",
     "line 15: ENDSEC expected, found 'EOF'"},
    {"EntityOutsideSection", "0\nLINE\n8\n0\n0\nEOF\n", "line 1: SECTION expected, found 'LINE'"},
    {"SectionWithoutName", "0\nSECTION\n0\nENDSEC\n0\nEOF\n",
     "line 1: section name (group code 2) expected after SECTION"},
    {"EntryOutsideTable", "0\nSECTION\n2\nTABLES\n0\nLAYER\n2\n0\n0\nENDSEC\n0\nEOF\n",
     "line 5: TABLE expected, found 'LAYER'"},
    {"MissingEndtab", "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nENDSEC\n0\nEOF\n",
     "line 9: ENDTAB expected, found 'ENDSEC'"},
    {"MissingEndblk", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n0\nENDSEC\n0\nEOF\n",
     "line 11: ENDBLK expected, found 'ENDSEC'"},
    {"EntityOutsideBlock", "0\nSECTION\n2\nBLOCKS\n0\nLINE\n0\nENDSEC\n0\nEOF\n",
     "line 5: BLOCK expected, found 'LINE'"},
    {"SectionInsideSection", "0\nSECTION\n2\nOBJECTS\n0\nSECTION\n2\nX\n",
     "line 5: ENDSEC expected, found 'SECTION'"},
    {"CrLfLinesCountOnce", "0\r\nSECTION\r\nx\r\nHEADER\r\n",
     "line 3: group code expected, found 'x'"},
    {"BinaryTruncatedAfterSentinel", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22),
     "byte 22: unexpected end of file, 0 EOF expected"},
    {"BinaryStringWithoutNul", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECT", 28),
     "byte 22: file ends inside the value of group code 0"},
    {"BinaryTruncatedNumber",
     std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION\0\x02\0HEADER\0\x09\0$X\0\x0a\0\1\2", 50),
     "byte 46: file ends inside the value of group code 10"},
};

// Parameterized over kMalformed; each row must raise exactly one Error.
class Malformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, OneErrorNamesWhere) {
    try {
        Document::Parse(GetParam().bytes);
        FAIL() << "parsed";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// Each instance is named after its row, so a failure shows which layout broke.
INSTANTIATE_TEST_SUITE_P(Files, Malformed, testing::ValuesIn(kMalformed),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Malformed, ErrorCarriesTheLineNumber) {
    try {
        Document::Parse(kHeader + "zz\n");
        FAIL() << "parsed";
    } catch (const Error& error) {
        EXPECT_EQ(error.Line(), 11u);
    }
}

// A quoted value is cut and escaped.
TEST(Malformed, QuotedValuesAreCut) {
    // A 42-character value comes back as its first 40 characters plus "...", so the \r falls in
    // the part that is cut.
    EXPECT_EQ(Shown(std::string(41, 'a') + "\r"), std::string(40, 'a') + "...");
}

// Cutting a real file anywhere gives an error, never a crash or a partial document.
TEST(Malformed, EveryTruncationIsAnError) {
    for (const char* stem : {"r2000_mtext_lowercase_escapes", "r2000_binary"}) {
        const std::string bytes = ReadBytes(CorpusFile(stem));
        ASSERT_FALSE(bytes.empty());
        // About 97 cuts per file; the +1 keeps the step at least 1 when the file has fewer than 97
        // bytes. For a 9700-byte file the step is 101: cuts at 0, 101, 202 and so on.
        const std::size_t step = bytes.size() / 97 + 1;
        // The last cut keeps "EOF" but drops its line end, which is a complete file.
        for (std::size_t cut = 0; cut + 4 < bytes.size(); cut += step) {
            EXPECT_THROW(Document::Parse(std::string_view(bytes).substr(0, cut)), Error)
                << stem << " cut at " << cut;
        }
    }
}

struct LayoutCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const LayoutCase& row, std::ostream* out) {
    *out << row.name;
}

// An empty ENTITIES section, repeated in several rows below.
const std::string kSections = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n";

// Each input is valid despite its odd layout and must come back unchanged, so anything the parser
// skips or trims has to be kept for writing.
const LayoutCase kLayouts[] = {
    {"EofWithoutNewline", kSections + "0\nEOF"},
    {"BytesAfterEof", kSections + "0\nEOF\n\n\x1a garbage \xff\n"},
    {"ByteOrderMark", "\xEF\xBB\xBF" + kSections + "0\nEOF\n"},
    {"CommentsBeforeAndBetween",
     "999\ncomment\n" + kSections + "999\nmid\n" + kSections + "0\nEOF\n"},
    {"PaddedAndOddCodeLines",
     "  0\nSECTION\n  2\nENTITIES\n 0 \nLINE\n008\n0\n0\nENDSEC\n0\nEOF\n"},
    {"MixedLineEnds", "0\r\nSECTION\n2\nENTITIES\r\n0\nENDSEC\r\n0\r\nEOF\r\n"},
    {"CarriageReturnsInsideValues",
     "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\na\rb\x85\xc2\x85\r\r\n0\nENDSEC\n0\nEOF\n"},
    {"BlanksAroundValues", "0\nSECTION \n2\n ENTITIES\n0\n LINE\n10\n  1.5  \n0\nENDSEC\n0\nEOF\n"},
    {"UnknownSection", "0\nSECTION\n2\nACDSDATA\n0\nACDSSCHEMA\n90\n0\n0\nENDSEC\n0\nEOF\n"},
    {"EmptyDocument", "0\nEOF\n"},
    // R12's one-byte codes; the EOF's value padded, with bytes after it that read as a record.
    {"BinaryPaddedEofThenBytes",
     std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\0\tEOF\0\0\0", 8)},
};

class Layout : public testing::TestWithParam<LayoutCase> {};

// Parsing and serializing must reproduce every byte, including ones outside the tags.
TEST_P(Layout, ComesBackByteForByte) {
    const std::string& bytes = GetParam().bytes;
    EXPECT_EQ(Document::Parse(bytes).Serialize(), bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, Layout, testing::ValuesIn(kLayouts),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Layout, BlanksAroundStructureStillParse) {
    // kLayouts[7] is BlanksAroundValues; reordering the table breaks this test.
    const Document document = Document::Parse(kLayouts[7].bytes);
    ASSERT_NE(document.FindSection("ENTITIES"), nullptr);
    const TagGroup& line = document.FindSection("ENTITIES")->entities.at(0).group;
    EXPECT_EQ(line.Type(), "LINE");
    // "  1.5  " with its blanks still reads as the number 1.5.
    EXPECT_EQ(line.Find(10)->Double(), 1.5);
}

TEST(Layout, ChangedValueKeepsItsLineLayout) {
    const std::string before =
        "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\nA\r\n 0 \r\nENDSEC\r\n"
        "  0\r\nEOF\r\n";
    Document document = Document::Parse(before);
    // Only the value is replaced; the padded code lines and CR LF line ends stay as they were
    // read.
    document.Entities().at(0).group.Set(8, "Layer B");
    std::string after = before;
    // The expected bytes are the input with the single-character value A replaced.
    after.replace(after.find("A\r\n"), 1, "Layer B");
    EXPECT_EQ(document.Serialize(), after);
}

// New tags copy the layout of the group's first tag: codes right-aligned to three columns with CR
// LF in the first row, bare codes with LF in the second.
TEST(Layout, NewTagsFollowTheFirstTag) {
    struct Row {
        std::string file;
        std::string added;
    };
    const Row rows[] = {
        {"  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n",
         "  0\r\nLINE\r\n  8\r\nX\r\n 62\r\n1\r\n"},
        {"0\nSECTION\n2\nENTITIES\n0\nLINE\n0\nENDSEC\n0\nEOF\n", "0\nLINE\n8\nX\n62\n1\n"},
    };
    for (const Row& row : rows) {
        Document document = Document::Parse(row.file);
        TagGroup& line = document.Entities().at(0).group;
        line.tags.emplace_back(8, "X");
        line.tags.emplace_back(62, "1");
        EXPECT_NE(document.Serialize().find(row.added), std::string::npos) << row.file;
    }
}

// New tags as written from a tag and as written from a code and a value alone.
TEST(Layout, NewTagsInEachStyleFromTagsAndFromValues) {
    // Going by the rows, AsciiStyle's first flag selects CR LF line ends and its second pads the
    // code to three columns.
    struct Row {
        int code;
        std::string value;
        AsciiStyle style;
        std::string written;
    };
    const std::string longValue(100, 'x');
    const Row rows[] = {
        {0, "LINE", {false, true}, "  0\nLINE\n"},
        {62, "1", {true, true}, " 62\r\n1\r\n"},
        {100, "AcDbEntity", {false, true}, "100\nAcDbEntity\n"},
        {8, "0", {true, false}, "8\r\n0\r\n"},
        {1071, "7", {false, true}, "1071\n7\n"},
        {1000, "", {true, false}, "1000\r\n\r\n"},
        {1, longValue, {false, true}, "  1\n" + longValue + "\n"},
    };
    for (const Row& row : rows) {
        std::string fromTag;
        // Writing from a Tag and writing from a code and value alone must give the same bytes.
        WriteAsciiTag(fromTag, Tag(row.code, row.value), row.style);
        EXPECT_EQ(fromTag, row.written) << row.code;
        std::string fromValue;
        WriteNewAsciiTag(fromValue, row.code, row.value, row.style);
        EXPECT_EQ(fromValue, row.written) << row.code;
    }
    // Into a run, which starts too small and grows: the same bytes, one tag after another, for
    // values of every length up to past the longest copied in pieces.
    ByteRun run(1);
    std::string expected;
    std::string digits;
    // digits gains one character per pass, so substr(1) gives values of every length from 0 to 70.
    for (int length = 0; length <= 70; ++length) {
        digits += static_cast<char>('0' + length % 10);
        for (const AsciiStyle style : {AsciiStyle{false, true}, AsciiStyle{true, false}}) {
            for (const int code : {0, 1, 10, 999, 1000, 1071}) {
                // The same calls into a std::string produce the reference bytes for the run.
                WriteNewAsciiTag(expected, code, digits.substr(1), style);
                WriteNewAsciiTag(run, code, digits.substr(1), style);
            }
        }
    }
    for (const Row& row : rows) {
        expected += row.written;
        WriteNewAsciiTag(run, row.code, row.value, row.style);
    }
    // The run must match the string byte for byte after all its growth.
    EXPECT_EQ(std::string_view(run.data(), run.size()), expected);
}

// Tags refer into their file's bytes: copies taken out must stay whole once the document and
// the bytes it was read from are gone, and a change to one copy must not reach the others.
TEST(Layout, CopiedTagsOutliveTheirDocument) {
    // Declared outside the block so the group outlives both the document and its source bytes.
    TagGroup line;
    {
        // kLayouts[4] is PaddedAndOddCodeLines, whose code lines " 0 " and "008" are kept as read.
        std::string bytes = kLayouts[4].bytes;  // "008" kept verbatim
        line = Document::Parse(bytes).Entities().at(0).group;
        // Overwriting the source would show up as 'x' in any tag still pointing into it.
        bytes.assign(bytes.size(), 'x');
    }
    TagGroup changed = line;
    changed.Set(8, "B");
    const auto written = [](const TagGroup& group) {
        std::string out;
        for (const Tag& tag : group.tags) {
            WriteAsciiTag(out, tag, AsciiStyle{});
        }
        return out;
    };
    // The copy still writes " 0 " and "008" exactly as they were read, so the original code text
    // survived.
    EXPECT_EQ(written(line), " 0 \nLINE\n008\n0\n");
    EXPECT_EQ(written(changed), " 0 \nLINE\n008\nB\n");
    // Only the changed copy is marked; the tag it was copied from is not.
    EXPECT_TRUE(changed.Find(8)->IsChanged());
    EXPECT_FALSE(line.Find(8)->IsChanged());
}

TEST(Layout, ValuesThatWouldBreakTheFileAreRefused) {
    // Values containing LF, CR or NUL are refused, as are non-numbers for numeric codes, a
    // fraction for integer code 70, and code 2000; a refused SetValue keeps the old value.
    Tag tag(1, "text");
    EXPECT_THROW(tag.SetValue("two\nlines"), Error);
    EXPECT_THROW(tag.SetValue("cr\r"), Error);
    EXPECT_THROW(tag.SetValue(std::string("nul\0", 4)), Error);
    EXPECT_THROW(Tag(10, "ten"), Error);
    EXPECT_THROW(Tag(70, "1.5"), Error);
    EXPECT_THROW(Tag(2000, "x"), Error);
    EXPECT_EQ(tag.Value(), "text");
}

// R12 binary files use one-byte group codes, 255 escaping to a two-byte code.
// Whole numbers take a shorter way than other reals; they must come out as the shortest form
// gives them, with ".0" where it has neither a point nor an exponent.
TEST(Reals, WholeNumbersComeOutAsTheShortestForm) {
    // The reference: std::to_chars' shortest round-trip form, with ".0" added when it has neither
    // a point nor an exponent and the value is finite.
    const auto shortest = [](double value) {
        char buffer[64];
        std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
        if (text.find_first_of(".e") == std::string::npos && std::isfinite(value)) {
            text += ".0";
        }
        return text;
    };
    // Signed zero, halves, the smallest positive double and the neighbours of ±1e5 are checked
    // beside the whole numbers.
    std::vector<double> values{-0.0, 1e5,    -1e5,     99999.5,  -99999.5, 0.5,
                               -0.5, 1e-300, 123456.0, 200000.0, 1e6};
    values.push_back(std::nextafter(1e5, 0.0));
    values.push_back(std::nextafter(-1e5, 0.0));
    values.push_back(std::nextafter(0.0, 1.0));
    // Every whole number from -100000 to 100000, 200001 values in all.
    for (int whole = -100000; whole <= 100000; ++whole) {
        values.push_back(whole);
    }
    for (const double value : values) {
        // ASSERT stops the loop at the first mismatch instead of reporting thousands of them.
        ASSERT_EQ(FormatDouble(value), shortest(value)) << value;
    }
}

TEST(Binary, R12OneByteCodesRoundTripAndEdit) {
    std::string bytes(kBinarySentinel);
    const auto text = [&bytes](int code, std::string_view value) {
        // Codes below 255 take one byte; larger ones take 255 and then the code's low and high
        // bytes. Example: 1001 is 0x03E9, written as ff e9 03.
        if (code < 255) {
            bytes += static_cast<char>(code);
        } else {
            bytes += '\xff';
            bytes += static_cast<char>(code & 0xff);
            bytes += static_cast<char>(code >> 8);
        }
        bytes += value;
        bytes += '\0';
    };
    // A real is its one-byte code followed by the 8 bytes of the double, least significant first.
    const auto real = [&bytes](int code, double value) {
        bytes += static_cast<char>(code);
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int i = 0; i < 8; ++i) {
            bytes += static_cast<char>((bits >> (8 * i)) & 0xff);
        }
    };
    // The header declares AC1009, and every code below 255 is written in one byte.
    text(0, "SECTION"), text(2, "HEADER"), text(9, "$ACADVER"), text(1, "AC1009");
    text(0, "ENDSEC"), text(0, "SECTION"), text(2, "ENTITIES");
    text(0, "LINE"), text(8, "0"), real(10, 1.5), real(20, -2.0), real(11, 3.0), real(21, 4.0);
    text(1001, "KORVO"), text(1000, "side");
    text(0, "ENDSEC"), text(0, "EOF");

    Document document = Document::Parse(bytes);
    EXPECT_EQ(document.format, Format::Binary);
    // wideCodes is false because every code was read as one byte.
    EXPECT_FALSE(document.wideCodes);
    EXPECT_EQ(document.Serialize(), bytes);
    TagGroup& line = document.Entities().at(0).group;
    EXPECT_EQ(line.Find(10)->Double(), 1.5);
    EXPECT_EQ(line.Find(20)->Double(), -2.0);
    ASSERT_TRUE(line.FindXData("KORVO").has_value());

    // The text "30.25" set on real code 11 must be written as 8 binary bytes; reading it back
    // gives 30.25, and the untouched 21 keeps 4.0.
    line.Set(11, "30.25");
    line.Set(1000, "base");
    const Document again = Document::Parse(document.Serialize());
    const TagGroup& reread = again.FindSection("ENTITIES")->entities.at(0).group;
    EXPECT_EQ(reread.Find(11)->Double(), 30.25);
    EXPECT_EQ(reread.Get(1000), "base");
    EXPECT_EQ(reread.Find(21)->Double(), 4.0);
}

}  // namespace
}  // namespace dxf
