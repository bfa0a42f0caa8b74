// Documents in a code page and in UTF-8: names and texts decode, changes encode, the rest stays.
#include <gtest/gtest.h>

#include "dxf/document.h"
#include "dxf/new_drawing.h"
#include "support/dxf_text.h"

namespace dxf {
namespace {

using korvo::testing::CorpusFile;
using korvo::testing::Dxf;

// An R2000 drawing in Shift-JIS with the layer 測量 and the text 三角形①ﾍﾛﾝ.
std::string ShiftJisDrawing() {
    // clang-format off
    return Dxf({
        {0, "SECTION"}, {2, "HEADER"},
        {9, "$ACADVER"}, {1, "AC1015"},
        {9, "$DWGCODEPAGE"}, {3, "ANSI_932"},
        {9, "$HANDSEED"}, {5, "40"},
        {0, "ENDSEC"},
        {0, "SECTION"}, {2, "TABLES"},
        {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {330, "0"}, {100, "AcDbSymbolTable"}, {70, "2"},
        {0, "LAYER"}, {5, "10"}, {330, "2"}, {100, "AcDbSymbolTableRecord"},
        {100, "AcDbLayerTableRecord"}, {2, "0"}, {70, "0"}, {62, "7"}, {6, "Continuous"},
        {0, "LAYER"}, {5, "11"}, {330, "2"}, {100, "AcDbSymbolTableRecord"},
        {100, "AcDbLayerTableRecord"}, {2, "\x91\xaa\x97\xca"}, {70, "0"}, {62, "1"},
        {6, "Continuous"},
        {0, "ENDTAB"},
        {0, "ENDSEC"},
        {0, "SECTION"}, {2, "ENTITIES"},
        {0, "TEXT"}, {5, "20"}, {100, "AcDbEntity"}, {8, "\x91\xaa\x97\xca"}, {100, "AcDbText"},
        {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {40, "2.5"},
        {1, "\x8e\x4f\x8a\x70\x8c\x60\x87\x40\xcd\xdb\xdd"},
        {0, "ENDSEC"},
        {0, "EOF"},
    });
    // clang-format on
}

// FindEntry finds the layer by its UTF-8 name although the file holds its code page bytes; Get
// returns the raw bytes and Decode turns them into UTF-8.
TEST(Encoding, ShiftJisNamesAndTextsDecode) {
    Document document = Document::Parse(ShiftJisDrawing());
    ASSERT_NE(FindEntry(document, "LAYER", "測量"), nullptr);
    const TagGroup& text = document.Entities().at(0).group;
    EXPECT_EQ(document.Decode(*text.Get(8)), "測量");
    EXPECT_EQ(document.Decode(*text.Get(1)), "三角形①ﾍﾛﾝ");
}

// Changes must come out in the file's code page while untouched values keep their exact bytes.
TEST(Encoding, ShiftJisChangesAreWrittenInTheCodePage) {
    const std::string original = ShiftJisDrawing();
    Document document = Document::Parse(original);
    // AddLayer takes a UTF-8 name; the saved bytes checked below show it was encoded with the
    // document's codec.
    AddLayer(document, "求積表");
    TagGroup& text = document.Entities().at(0).group;
    // Set stores file bytes as given, so the UTF-8 text is run through Encode first.
    text.Set(1, document.Encode("面積 café"));
    const std::string saved = document.Serialize();

    // Code page bytes where the character exists in it, \U+ where it does not.
    EXPECT_NE(saved.find("\n\x8b\x81\x90\xcf\x95\x5c\n"), std::string::npos);
    // The Japanese characters exist in the code page and keep their byte form, while é is not in
    // it and becomes \U+00E9.
    EXPECT_NE(saved.find("\n\x96\xca\x90\xcf caf\\U+00E9\n"), std::string::npos);
    // The untouched layer name keeps its bytes.
    EXPECT_NE(saved.find("\n\x91\xaa\x97\xca\n"), std::string::npos);

    // Reparsing the saved bytes shows both the new layer and the new text decode back to the UTF-8
    // that was written.
    Document again = Document::Parse(saved);
    EXPECT_NE(FindEntry(again, "LAYER", "求積表"), nullptr);
    EXPECT_EQ(again.Decode(*again.Entities().at(0).group.Get(1)), "面積 café");
}

// An AC1021 file holds UTF-8 even though its header names ANSI_932, and \U+ escapes in it are
// still decoded.
TEST(Encoding, Utf8DrawingFrom2007) {
    // clang-format off
    const std::string original = Dxf({
        {0, "SECTION"}, {2, "HEADER"},
        {9, "$ACADVER"}, {1, "AC1021"},
        {9, "$DWGCODEPAGE"}, {3, "ANSI_932"},
        {0, "ENDSEC"},
        {0, "SECTION"}, {2, "ENTITIES"},
        {0, "TEXT"}, {5, "20"}, {8, "測量"}, {1, "三角形① \\U+00E9"},
        {0, "ENDSEC"},
        {0, "EOF"},
    });
    // clang-format on
    Document document = Document::Parse(original);
    TagGroup& text = document.Entities().at(0).group;
    EXPECT_EQ(document.Decode(*text.Get(8)), "測量");
    EXPECT_EQ(document.Decode(*text.Get(1)), "三角形① é");
    // An unchanged UTF-8 document serializes back to exactly the bytes it was parsed from.
    EXPECT_EQ(document.Serialize(), original);

    text.Set(8, document.Encode("求積表 😀"));
    // A character beyond the basic plane is written as UTF-8 rather than as escapes.
    EXPECT_NE(document.Serialize().find("\n求積表 😀\n"), std::string::npos);
}

// The codec is chosen from the header as it is at each call, so editing $ACADVER or $DWGCODEPAGE
// changes how later text is encoded.
TEST(Encoding, CodecFollowsTheHeader) {
    Document document = Document::Parse(ShiftJisDrawing());
    EXPECT_EQ(document.Encode("測"), "\x91\xaa");
    document.Header().Set("$ACADVER", 1, "AC1024");
    EXPECT_EQ(document.Encode("測"), "測");
    document.Header().Set("$ACADVER", 1, "AC1015");
    document.Header().Set("$DWGCODEPAGE", 3, "ANSI_1252");
    // ANSI_1252 lacks the character, so the AC1015 document falls back to a \U+ escape.
    EXPECT_EQ(document.Encode("測"), "\\U+6E2C");
}

TEST(Encoding, EscapedCorpusTextDecodes) {
    // Cyrillic as lower-case \U+ escapes, as dxflib writes them, in an ANSI_1252 R2000 file.
    const Document document = Document::Load(CorpusFile("r2000_mtext_lowercase_escapes"));
    bool found = false;
    for (const Entity& entity : document.FindSection("ENTITIES")->entities) {
        const auto text = entity.group.Get(1);
        // Only entities whose raw text carries the lower-case escape are checked; decoding must
        // turn it into the Cyrillic letter.
        if (text && text->find("\\U+041a") != std::string_view::npos) {
            EXPECT_NE(document.Decode(*text).find("К"), std::string::npos);
            found = true;
        }
    }
    // Fails if no entity in the file carried the escape at all.
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace dxf
