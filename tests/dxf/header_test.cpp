// Header variables: typed reads, in-place writes that leave every other byte alone.
#include <gtest/gtest.h>

#include "dxf/document.h"
#include "dxf/error.h"
#include "support/dxf_text.h"

namespace dxf {
namespace {

using korvo::testing::Dxf;

// clang-format off
const std::string kFile = Dxf({
    {0, "SECTION"}, {2, "HEADER"},
    {9, "$ACADVER"}, {1, "AC1015"},
    {9, "$ANGBASE"}, {50, "0.0"},
    {9, "$INSUNITS"}, {70, "     4"},
    {9, "$EXTMIN"}, {10, "-1.5"}, {20, "2.25"}, {30, "0.0"},
    {9, "$LIMMIN"}, {10, "0.0"}, {20, "0.0"},
    {9, "$CLAYER"}, {8, "0"},
    {0, "ENDSEC"},
    {0, "EOF"},
});
// clang-format on

TEST(Header, TypedReads) {
    // Typed reads over kFile, including the padded integer and the two-value point.
    const Document document = Document::Parse(kFile);
    const HeaderVars& header = *document.FindHeader();
    EXPECT_EQ(document.Version(), "AC1015");
    EXPECT_EQ(document.Release(), 1015);
    EXPECT_EQ(header.GetDouble("$ANGBASE"), 0.0);
    // The padded value "     4" still reads as 4.
    EXPECT_EQ(header.GetInt("$INSUNITS"), 4);
    EXPECT_EQ(header.GetPoint("$EXTMIN"), (Point{-1.5, 2.25, 0.0}));
    // $LIMMIN has no group 30, so its z reads as 0.
    EXPECT_EQ(header.GetPoint("$LIMMIN"), (Point{0.0, 0.0, 0.0}));
    EXPECT_EQ(header.Get("$CLAYER"), "0");
    EXPECT_EQ(header.Get("$MISSING"), std::nullopt);
    // $CLAYER holds no point codes, so a point read gives nullopt rather than throwing.
    EXPECT_EQ(header.GetPoint("$CLAYER"), std::nullopt);
    // Six variables, kept in file order.
    ASSERT_EQ(header.Vars().size(), 6u);
    EXPECT_EQ(header.Vars()[3].Name(), "$EXTMIN");
}

// Each row edits a fresh parse; expected is kFile with exactly one substring replaced, so any
// change elsewhere fails the comparison.
TEST(Header, WritesChangeOnlyTheirValues) {
    struct Row {
        const char* name;
        void (*edit)(HeaderVars&);
        std::string from;
        std::string to;
    };
    const Row rows[] = {
        {"Double", [](HeaderVars& h) { h.SetDouble("$ANGBASE", 50, 1.5707963267948966); },
         "$ANGBASE\n50\n0.0\n", "$ANGBASE\n50\n1.5707963267948966\n"},
        {"Int", [](HeaderVars& h) { h.SetInt("$INSUNITS", 70, 6); }, "$INSUNITS\n70\n     4\n",
         "$INSUNITS\n70\n6\n"},
        {"Point3",
         [](HeaderVars& h) {
             h.SetPoint("$EXTMIN", {1, 2, 3}, false);
         },
         "$EXTMIN\n10\n-1.5\n20\n2.25\n30\n0.0\n", "$EXTMIN\n10\n1.0\n20\n2.0\n30\n3.0\n"},
        {"Point2StaysTwoD",
         [](HeaderVars& h) {
             // The three coordinates are passed, but $LIMMIN had only x and y in the file, so only
             // those two are written.
             h.SetPoint("$LIMMIN", {5, 6, 7}, false);
         },
         "$LIMMIN\n10\n0.0\n20\n0.0\n", "$LIMMIN\n10\n5.0\n20\n6.0\n"},
        {"NewVariableGoesLast", [](HeaderVars& h) { h.Set("$TEXTSTYLE", 7, "Standard"); },
         "$CLAYER\n8\n0\n0\nENDSEC", "$CLAYER\n8\n0\n9\n$TEXTSTYLE\n7\nStandard\n0\nENDSEC"},
        {"NewCodeReplacesValue", [](HeaderVars& h) { h.SetInt("$CLAYER", 70, 1); },
         "$CLAYER\n8\n0\n", "$CLAYER\n70\n1\n"},
    };
    for (const Row& row : rows) {
        Document document = Document::Parse(kFile);
        row.edit(document.Header());
        std::string expected = kFile;
        const std::size_t at = expected.find(row.from);
        ASSERT_NE(at, std::string::npos) << row.name;
        expected.replace(at, row.from.size(), row.to);
        EXPECT_EQ(document.Serialize(), expected) << row.name;
    }
}

TEST(Header, RefusesNonNumbersForNumericCodes) {
    Document document = Document::Parse(kFile);
    // A value that is not a number is refused for a numeric code, and the unchanged serialization
    // shows nothing was written before the throw.
    EXPECT_THROW(document.Header().Set("$ANGBASE", 50, "north"), Error);
    EXPECT_EQ(document.Serialize(), kFile);
}

TEST(Header, DocumentWithoutHeaderGetsOneFirst) {
    Document document = Document::Parse("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    // Without a HEADER section the version reads as AC1009.
    EXPECT_EQ(document.Version(), "AC1009");
    // Header() then creates the section and places it first in the document.
    document.Header().Set("$ACADVER", 1, "AC1009");
    EXPECT_EQ(document.Serialize(),
              "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
              "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
}

}  // namespace
}  // namespace dxf
