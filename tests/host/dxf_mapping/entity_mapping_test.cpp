// Each interpreted entity type through a file and back and written straight as bytes, text
// alignments as groups 72/73, typed extended data, code pages, handles and owners of new records,
// erased records left out.
#include <gtest/gtest.h>

#include <cmath>

#include "dxf/group_code.h"
#include "dxf/handles.h"
#include "dxf/new_drawing.h"
#include "dxf/tag_writer.h"
#include "dxf_mapping_support.h"
#include "host/model/text_extents.h"
#include "host/model/transform.h"
#include "support/dxf_text.h"
#include "support/row_name.h"

namespace dxf_mapping {
namespace {

using korvo::testing::Dxf;

// A new drawing of the given version (the template with its $ACADVER changed).
DrawingFile NewOfVersion(const char* version, const char* codePage = "ANSI_932") {
    // $ACADVER takes its value in group 1. AC1009, AC1015 and AC1032 below give R12, R2000 and
    // R2018 files from the same template.
    dxf::Document document = dxf::NewDrawing(codePage);
    document.Header().Set("$ACADVER", 1, version);
    return DrawingFile::FromDocument(std::move(document));
}

// The records of the saved document's ENTITIES section.
std::vector<dxf::Entity> SavedEntities(const DrawingFile& file) {
    // The whole document is built from the model, so the records reflect every edit made since the
    // file was loaded.
    return file.ToDocument().Entities();
}

std::optional<std::string> Value(const dxf::TagGroup& group, int code) {
    const auto value = group.Get(code);
    // Trimmed, so values written with surrounding blanks still compare equal to plain strings.
    return value ? std::optional<std::string>(dxf::Trim(*value)) : std::nullopt;
}

::testing::AssertionResult SameGeometry(const host::Geometry& a, const host::Geometry& b) {
    // Different alternatives fail at once, so each std::get below finds the kind it asks for.
    if (a.index() != b.index()) {
        return ::testing::AssertionFailure() << "another kind of entity";
    }
    // Points compare exactly: their coordinates must survive the text round trip unchanged.
    const auto eq = [](const cad::Point3& p, const cad::Point3& q) { return p == q; };
    bool same = true;
    if (const auto* l = std::get_if<host::LineData>(&a)) {
        const auto& m = std::get<host::LineData>(b);
        same = eq(l->start, m.start) && eq(l->end, m.end);
    } else if (const auto* p = std::get_if<host::LwPolylineData>(&a)) {
        const auto& q = std::get<host::LwPolylineData>(b);
        same = p->vertices == q.vertices && p->closed == q.closed && p->plinegen == q.plinegen &&
               p->elevation == q.elevation && p->constantWidth == q.constantWidth;
    } else if (const auto* t = std::get_if<host::TextData>(&a)) {
        const auto& u = std::get<host::TextData>(b);
        // The alignment point counts only for justified text. Rotation and oblique are angles and
        // allow 1e-12.
        same = t->text == u.text && eq(t->insertion, u.insertion) &&
               (!host::IsJustified(*t) || eq(t->alignment, u.alignment)) && t->height == u.height &&
               std::abs(t->rotation - u.rotation) < 1e-12 && t->widthFactor == u.widthFactor &&
               std::abs(t->oblique - u.oblique) < 1e-12 && t->style == u.style &&
               t->generation == u.generation && t->halign == u.halign && t->valign == u.valign;
    } else if (const auto* c = std::get_if<host::CircleData>(&a)) {
        const auto& d = std::get<host::CircleData>(b);
        same = eq(c->center, d.center) && c->radius == d.radius;
    } else if (const auto* r = std::get_if<host::ArcData>(&a)) {
        const auto& s = std::get<host::ArcData>(b);
        same = eq(r->center, s.center) && r->radius == s.radius &&
               std::abs(r->startAngle - s.startAngle) < 1e-12 &&
               std::abs(r->endAngle - s.endAngle) < 1e-12;
    } else if (const auto* o = std::get_if<host::PointData>(&a)) {
        same = eq(o->position, std::get<host::PointData>(b).position);
    } else if (const auto* i = std::get_if<host::InsertData>(&a)) {
        const auto& j = std::get<host::InsertData>(b);
        same = i->block == j.block && eq(i->insertion, j.insertion) && i->xScale == j.xScale &&
               i->yScale == j.yScale && i->zScale == j.zScale &&
               std::abs(i->rotation - j.rotation) < 1e-12;
    } else if (const auto* e = std::get_if<host::LeaderData>(&a)) {
        const auto& f = std::get<host::LeaderData>(b);
        same = e->vertices == f.vertices && e->arrowHead == f.arrowHead &&
               e->arrowSize == f.arrowSize && e->dimScale == f.dimScale &&
               e->dimStyle == f.dimStyle;
    }
    return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "differs";
}

// version is the $ACADVER string that the new file gets.
struct TypeCase {
    const char* name;
    const char* version;
    host::Geometry geometry;
};

host::Geometry Polyline() {
    host::LwPolylineData p;
    // The third number of a vertex is its bulge, which the R12 test reads back from group 42.
    // 0.41421356… is tan 22.5°, a 90° arc; -1.0 is a half circle turning the other way.
    p.vertices = {{1.5, 2.0, 0.0, 0.0, 0.0},
                  {10.0, 2.0, 0.41421356237309503, 0.5, 1.0},
                  {10.0, 8.25, -1.0, 0.0, 0.0}};
    p.closed = true;
    p.elevation = 12.5;
    return p;
}

host::Geometry Text(int halign, int valign) {
    host::TextData t;
    t.text = "測点 K-12 ①";
    t.insertion = {100.25, -20.5, 0.0};
    t.height = 300.0;
    // pi/6 (30°) in radians; oblique below is pi/12 (15°).
    t.rotation = 0.5235987755982988;
    t.widthFactor = 0.8;
    t.oblique = 0.2617993877991494;
    t.generation = 2;
    t.halign = halign;
    t.valign = valign;
    // Differs from the insertion point, so an exchange of the two would show in SameGeometry.
    t.alignment = {400.0, -20.5, 0.0};
    return t;
}

host::Geometry Leader() {
    host::LeaderData leader;
    leader.vertices = {{1000, 2000, 0}, {3500, 2000, 0}, {3600, 2100, 0}};
    leader.arrowSize = 400.0;
    leader.dimScale = 1.0;
    leader.dimStyle = "Standard";
    return leader;
}

// The same geometry is tried in several versions. Text(2,3) is TopRight and Text(5,0) is Fit by
// the alignment table below.
const TypeCase kTypes[] = {
    {"Line2000", "AC1015", host::LineData{{1, 2, 3}, {-4.5, 1e7, 0}}},
    {"Line2018", "AC1032", host::LineData{{1, 2, 3}, {-4.5, 1e7, 0}}},
    {"Line12", "AC1009", host::LineData{{1, 2, 3}, {-4.5, 1e7, 0}}},
    {"PolylineBulgesWidthsElevation2000", "AC1015", Polyline()},
    {"PolylineBulgesWidthsElevation2018", "AC1032", Polyline()},
    {"TextJustified2000", "AC1015", Text(2, 3)},
    {"TextFit2018", "AC1032", Text(5, 0)},
    {"TextLeft12", "AC1009", Text(0, 0)},
    {"Circle2000", "AC1015", host::CircleData{{5, 6, 0}, 500}},
    {"Circle12", "AC1009", host::CircleData{{5, 6, 0}, 500}},
    {"Arc2018", "AC1032", host::ArcData{{5, 6, 0}, 50, 0.25, 4.0}},
    {"Point2000", "AC1015", host::PointData{{7, 8, 9}}},
    {"Insert2000", "AC1015", host::InsertData{"MARK", {10, 20, 0}, 2.0, 3.0, 1.0, 0.75}},
    {"Insert12", "AC1009", host::InsertData{"MARK", {10, 20, 0}, 2.0, 3.0, 1.0, 0.75}},
    {"Leader2000", "AC1015", Leader()},
    {"Leader2018", "AC1032", Leader()},
};

class NewEntity : public ::testing::TestWithParam<TypeCase> {};

TEST_P(NewEntity, ReadsBackAsWritten) {
    const TypeCase& c = GetParam();
    const DrawingFile file = NewOfVersion(c.version);
    host::Drawing& drawing = file.drawing();
    // A block MARK holding one circle, for the Insert rows to name; FindBlock checks that it
    // survives the round trip.
    const host::BlockKey block = drawing.AddBlock("MARK", {1, 1, 0});
    host::Entity piece;
    piece.geometry = host::CircleData{{0, 0, 0}, 1};
    drawing.AddEntity(block, std::move(piece));
    drawing.AddLayer("H_TEXT");
    host::Entity entity;
    entity.layer = "H_TEXT";
    entity.color = 3;
    entity.geometry = c.geometry;
    // Extended data under LT_KORVO with one string. GetXData returns the application name first
    // and then the string.
    entity.xdata = {{"LT_KORVO", {{1000}, {std::string("8.00")}}}};
    const host::ObjectId id = drawing.AddEntity(drawing.ModelSpace(), entity);

    // Serialize then Parse is a full round trip through the file text. The copy is found by the
    // handle that the new entity got.
    const DrawingFile reread = DrawingFile::Parse(file.Serialize());
    const host::Entity* copy = test::ByHandle(reread.drawing(), drawing.Get(id).handle);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(SameGeometry(copy->geometry, c.geometry));
    EXPECT_EQ(copy->layer, "H_TEXT");
    EXPECT_EQ(copy->color, 3);
    EXPECT_EQ(reread.drawing().GetXData(copy->id, "LT_KORVO").values,
              (std::vector<cad::Variant>{std::string("LT_KORVO"), std::string("8.00")}));
    EXPECT_NE(reread.drawing().FindBlock("MARK"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Types, NewEntity, ::testing::ValuesIn(kTypes), korvo::testing::RowName());

// An ASCII file's save lays its new records out straight as bytes; a document built whole writes
// them from tags. Both give the same bytes, in each line style, for each kind of record.
class StraightBytes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(StraightBytes, AreThoseOfTheTags) {
    const TypeCase& c = GetParam();
    // Three line styles. The message below names each by its crlf and padded flags.
    for (const dxf::AsciiStyle style : {dxf::AsciiStyle{false, true}, dxf::AsciiStyle{true, false},
                                        dxf::AsciiStyle{true, true}}) {
        dxf::Document document = dxf::NewDrawing("ANSI_932");
        document.Header().Set("$ACADVER", 1, c.version);
        document.style = style;
        const DrawingFile file = DrawingFile::FromDocument(std::move(document));
        host::Drawing& drawing = file.drawing();
        const host::BlockKey block = drawing.AddBlock("MARK", {1, 1, 0});
        host::Entity piece;
        piece.geometry = host::CircleData{{0, 0, 0}, 1};
        drawing.AddEntity(block, std::move(piece));
        host::Entity entity;
        entity.layer = "H_TEXT";  // a layer the file has yet to get
        entity.color = 3;
        entity.linetype = "DASHED";
        entity.geometry = c.geometry;
        entity.xdata = {
            {"LT_KORVO", {{1000, 1040, 1070}, {std::string("8.00"), 4.5, std::int16_t{3}}}}};
        drawing.AddEntity(drawing.ModelSpace(), entity);
        // Three records: model space with and without extended data, then paper space on layer 0.
        // This sends both owners and both extended-data cases through the straight writer.
        entity.xdata.clear();
        drawing.AddEntity(drawing.ModelSpace(), entity);
        entity.layer = "0";
        drawing.AddEntity(drawing.PaperSpace(), entity);
        EXPECT_EQ(file.Serialize(), file.ToDocument().Serialize())
            << (style.crlf ? "CRLF" : "LF") << (style.padded ? " padded" : "");
    }
}

host::Geometry TextOnLines() {
    host::Geometry text = Text(0, 0);
    // Line breaks inside the string, which both ways of writing must render identically.
    std::get<host::TextData>(text).text = "two\nlines\r";
    return text;
}

// Polyline12 and Leader12 take the R12 equivalents checked in the test below.
const TypeCase kStraight[] = {
    {"Line2000", "AC1015", host::LineData{{1, 2, 3}, {-4.5, 1e7, 0}}},
    {"Line12", "AC1009", host::LineData{{1, 2, 3}, {-4.5, 1e7, 0}}},
    {"Polyline2018", "AC1032", Polyline()},
    {"Polyline12", "AC1009", Polyline()},
    {"TextJustified2000", "AC1015", Text(2, 3)},
    {"TextLeft12", "AC1009", Text(0, 0)},
    {"TextOnLines2018", "AC1032", TextOnLines()},
    {"Circle2000", "AC1015", host::CircleData{{5, 6, 0}, 500}},
    {"Circle12", "AC1009", host::CircleData{{5, 6, 0}, 500}},
    {"Arc2018", "AC1032", host::ArcData{{5, 6, 0}, 50, 0.25, 4.0}},
    {"Point2000", "AC1015", host::PointData{{7, 8, 9}}},
    {"Insert2000", "AC1015", host::InsertData{"MARK", {10, 20, 0}, 2.0, 3.0, 1.0, 0.75}},
    {"Leader2000", "AC1015", Leader()},
    {"Leader12", "AC1009", Leader()},
};

INSTANTIATE_TEST_SUITE_P(Types, StraightBytes, ::testing::ValuesIn(kStraight),
                         korvo::testing::RowName());

TEST(NewEntity, R12HasNoLwpolylineOrLeaderAndGetsTheirEquivalents) {
    const DrawingFile file = NewOfVersion("AC1009");
    host::Drawing& drawing = file.drawing();
    host::Entity polyline;
    polyline.geometry = Polyline();
    drawing.AddEntity(drawing.ModelSpace(), polyline);
    host::Entity leader;
    leader.geometry = Leader();
    drawing.AddEntity(drawing.ModelSpace(), leader);

    std::vector<std::string> types;
    std::vector<std::string> bulges;
    for (const dxf::Entity& record : SavedEntities(file)) {
        types.emplace_back(record.Type());
        for (const dxf::TagGroup& sub : record.attached) {
            types.emplace_back(sub.Type());
            // Only VERTEX records carry a bulge, and a missing group 42 counts as "0", as for the
            // first vertex.
            if (sub.Type() == "VERTEX") {
                bulges.push_back(Value(sub, 42).value_or("0"));
            }
        }
        // Find(100) looks for any subclass marker tag in the record.
        EXPECT_EQ(record.group.Find(100), nullptr) << "R12 has no subclass markers";
    }
    // The polyline becomes POLYLINE, one VERTEX per point and SEQEND. The three-vertex leader
    // becomes two LINE records, one per segment, and one SOLID.
    EXPECT_EQ(types, (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND",
                                               "LINE", "LINE", "SOLID"}));
    // Bulges are compared as the written strings.
    EXPECT_EQ(bulges, (std::vector<std::string>{"0", "0.41421356237309503", "-1.0"}));
}

// The automation interface's 15 alignments, as AutoCAD files them in 72 and 73.
struct AlignmentCase {
    const char* name;
    // The cad::acAlignment value set on the text.
    int code;
    int group72;
    int group73;
};

// By this table, 72 picks the horizontal place (0 left, 1 center, 2 right, 3 aligned, 4 middle, 5
// fit). 73 picks the vertical one (0 baseline, 1 bottom, 2 middle, 3 top).
const AlignmentCase kAlignments[] = {
    {"Left", cad::acAlignmentLeft, 0, 0},
    {"Center", cad::acAlignmentCenter, 1, 0},
    {"Right", cad::acAlignmentRight, 2, 0},
    {"Aligned", cad::acAlignmentAligned, 3, 0},
    {"Middle", cad::acAlignmentMiddle, 4, 0},
    {"Fit", cad::acAlignmentFit, 5, 0},
    {"TopLeft", cad::acAlignmentTopLeft, 0, 3},
    {"TopCenter", cad::acAlignmentTopCenter, 1, 3},
    {"TopRight", cad::acAlignmentTopRight, 2, 3},
    {"MiddleLeft", cad::acAlignmentMiddleLeft, 0, 2},
    {"MiddleCenter", cad::acAlignmentMiddleCenter, 1, 2},
    {"MiddleRight", cad::acAlignmentMiddleRight, 2, 2},
    {"BottomLeft", cad::acAlignmentBottomLeft, 0, 1},
    {"BottomCenter", cad::acAlignmentBottomCenter, 1, 1},
    {"BottomRight", cad::acAlignmentBottomRight, 2, 1},
};

class TextAlignment : public ::testing::TestWithParam<AlignmentCase> {};

TEST_P(TextAlignment, AlignmentCodeIsGroups72And73AndBack) {
    const AlignmentCase& c = GetParam();
    const DrawingFile file = DrawingFile::New();
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    const auto text = host.doc().ModelSpace()->AddText("12.34", {1000, 2000, 0}, 300);
    text->Alignment(c.code);
    // A left-aligned text keeps only its insertion point, so the alignment point is set for the
    // others only.
    if (c.code != cad::acAlignmentLeft) {
        text->TextAlignmentPoint({1500, 2100, 0});
    }
    const std::vector<dxf::Entity> records = SavedEntities(file);
    ASSERT_EQ(records.size(), 1u);
    const dxf::TagGroup& group = records[0].group;
    // An absent group counts as 0, which is the value Left expects in both groups.
    EXPECT_EQ(std::stoi(Value(group, 72).value_or("0")), c.group72);
    EXPECT_EQ(std::stoi(Value(group, 73).value_or("0")), c.group73);
    // 73 belongs to the second AcDbText subclass, 72 and 11 to the first.
    const auto index = [&](int code, std::string_view value = {}) {
        // Returns the position of the first tag with this code, and with this value when one is
        // given, or -1.
        for (std::size_t i = 0; i < group.tags.size(); ++i) {
            if (group.tags[i].Code() == code &&
                (value.empty() || dxf::Trim(group.tags[i].Value()) == value)) {
                return static_cast<long>(i);
            }
        }
        return -1L;
    };
    long second = -1;
    // Loops over every tag and keeps the last AcDbText marker, which is the start of the second
    // subclass.
    for (std::size_t i = 0; i < group.tags.size(); ++i) {
        if (group.tags[i].Code() == 100 && group.tags[i].Value() == "AcDbText") {
            second = static_cast<long>(i);
        }
    }
    // A group holding 0 need not be written, so its position is checked only when it is nonzero.
    if (c.group73 != 0) {
        EXPECT_GT(index(73), second);
    }
    if (c.group72 != 0) {
        EXPECT_LT(index(72), second);
        EXPECT_LT(index(11), second);
    }

    const DrawingFile reread = DrawingFile::Parse(file.Serialize());
    korvo::testing::EmbeddedHost again(reread.SharedDrawing());
    const auto copy = cad::As<cad::Text>(again.doc().ModelSpace()->Item(0));
    EXPECT_EQ(copy->Alignment(), c.code);
    if (c.code != cad::acAlignmentLeft) {
        // The reread text must report the same points as the live text, not merely the values that
        // were set.
        EXPECT_EQ(copy->TextAlignmentPoint(), text->TextAlignmentPoint());
    }
    EXPECT_EQ(copy->InsertionPoint(), text->InsertionPoint());
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignment, ::testing::ValuesIn(kAlignments),
                         korvo::testing::RowName());

// Every extended data type, in a Shift-JIS R2000 file and a UTF-8 R2018 one.
class TypedXData : public ::testing::TestWithParam<const char*> {};

TEST_P(TypedXData, ValuesComeBackInTheirKinds) {
    const DrawingFile file = NewOfVersion(GetParam());
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    const auto line = host.doc().ModelSpace()->AddLine({0, 0, 0}, {1, 1, 0});
    // Codes pair with values: strings for 1000 to 1005, with 1002 braces opening and closing a
    // list; points for 1010 and 1011; reals for 1040 to 1042; then a 16-bit and a 32-bit integer.
    const cad::GroupData data{
        {1001, 1000, 1002, 1003, 1004, 1005, 1002, 1010, 1011, 1040, 1041, 1042, 1070, 1071},
        {std::string("LT_KORVO"), std::string("三斜 12.5 €"), std::string("{"),
         std::string("H_TEXT"), std::string("0A1B"), std::string("1F"), std::string("}"),
         cad::Point3{1.5, -2.25, 3}, cad::Point3{4, 5, 6}, 0.1, 2.5, 1e-3, std::int16_t{-7},
         std::int32_t{123456}}};
    line->SetXData(data);
    const DrawingFile reread = DrawingFile::Parse(file.Serialize());
    // Id 1 is the line added above, the only entity of the new drawing.
    const host::Entity* copy = test::ByHandle(reread.drawing(), file.drawing().Get(1).handle);
    ASSERT_NE(copy, nullptr);
    const cad::GroupData back = reread.drawing().GetXData(copy->id, "LT_KORVO");
    EXPECT_EQ(back.codes, data.codes);
    EXPECT_EQ(back.values, data.values);
    // Setting the data also registered LT_KORVO in the APPID table.
    EXPECT_NE(reread.ToDocument().FindTable("APPID")->FindEntry("LT_KORVO"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Versions, TypedXData, ::testing::Values("AC1015", "AC1032"));

// A Shift-JIS R2000 file: a text's edit is written in the code page, a character the code page
// lacks as \U+XXXX, and the record's other tags stay as they were.
TEST(CodePage, ShiftJisTextEditedInItsCodePage) {
    dxf::Document document = dxf::NewDrawing("ANSI_932");
    dxf::Entity text;
    // A TEXT record as a Shift-JIS file would hold it. The second AcDbText marker opens the
    // record's second subclass.
    text.group.tags = {dxf::Tag(0, "TEXT"),
                       dxf::Tag(5, "100"),
                       dxf::Tag(330, "1F"),
                       dxf::Tag(100, "AcDbEntity"),
                       dxf::Tag(8, "\x95\xB6\x8E\x9A"),  // 文字
                       dxf::Tag(100, "AcDbText"),
                       dxf::Tag(10, "1.0"),
                       dxf::Tag(20, "2.0"),
                       dxf::Tag(30, "0.0"),
                       dxf::Tag(40, "300.0"),
                       dxf::Tag(1, "\x91\xAA\x93\x5F"),  // 測点
                       dxf::Tag(7, "Standard"),
                       dxf::Tag(100, "AcDbText")};
    document.Entities().push_back(text);
    const DrawingFile file = DrawingFile::FromDocument(std::move(document));
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    const auto entity = cad::As<cad::Text>(host.doc().ModelSpace()->Item(0));
    EXPECT_EQ(entity->TextString(), "測点");
    EXPECT_EQ(entity->Layer(), "文字");
    // Ａ and ① exist in code page 932; € does not.
    entity->TextString("測点Ａ① €");

    const dxf::Entity saved = SavedEntities(file).at(0);
    // 測点Ａ① become code-page bytes, and € is written as its code point, U+20AC.
    EXPECT_EQ(Value(saved.group, 1), "\x91\xAA\x93\x5F\x82\x60\x87\x40 \\U+20AC");
    // Same tag count, and apart from group 1 the same values: the edit patches only the text.
    ASSERT_EQ(saved.group.tags.size(), text.group.tags.size());
    for (std::size_t i = 0; i < text.group.tags.size(); ++i) {
        if (text.group.tags[i].Code() != 1) {
            EXPECT_EQ(saved.group.tags[i].Value(), text.group.tags[i].Value());
        }
    }
    const DrawingFile reread = DrawingFile::Parse(file.Serialize());
    // Reading back decodes both the bytes and the \U+ escape into the edited string.
    EXPECT_EQ(std::get<host::TextData>(reread.drawing().Get(1).geometry).text, "測点Ａ① €");
}

// Handles of new records lie above $HANDSEED and above every handle and reference of the file,
// even those above $HANDSEED; $HANDSEED ends above them all; owners are the layout's record.
TEST(Handles, NewRecordsAboveEverythingSeenWithTheirOwner) {
    dxf::Document document = dxf::NewDrawing();
    dxf::Entity line;
    // The line's own handle is 3A and its extended data references 5C. Both lie above the
    // template's $HANDSEED of 30, which the next line asserts.
    line.group.tags = {
        dxf::Tag(0, "LINE"),         dxf::Tag(5, "3A"),      dxf::Tag(330, "1F"),
        dxf::Tag(100, "AcDbEntity"), dxf::Tag(8, "0"),       dxf::Tag(100, "AcDbLine"),
        dxf::Tag(10, "0"),           dxf::Tag(20, "0"),      dxf::Tag(11, "1"),
        dxf::Tag(21, "1"),           dxf::Tag(1001, "ACAD"), dxf::Tag(1005, "5C")};
    document.Entities().push_back(line);
    ASSERT_EQ(document.Header().Get("$HANDSEED"), "30");
    const DrawingFile file = DrawingFile::FromDocument(std::move(document));
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    host.doc().Layers()->Add("H_HEN");
    host.doc().ModelSpace()->AddLine({0, 0, 0}, {5, 5, 0})->Layer("H_HEN");
    host.doc().ModelSpace()->AddCircle({0, 0, 0}, 5);

    dxf::Document saved = file.ToDocument();
    const auto seed = dxf::ParseHandle(*saved.FindHeader()->Get("$HANDSEED"));
    const auto& records = saved.FindSection("ENTITIES")->entities;
    ASSERT_EQ(records.size(), 3u);
    const std::string modelSpace(dxf::FindEntry(saved, "BLOCK_RECORD", "*Model_Space")->Handle());
    // i starts at 1 to skip the loaded line. The two new records must lie above 5C and below the
    // saved seed.
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto handle = dxf::ParseHandle(records[i].group.Handle());
        ASSERT_TRUE(handle);
        EXPECT_GT(*handle, 0x5Cu);
        EXPECT_LT(*handle, *seed);
        // The owner is the handle of the *Model_Space block record.
        EXPECT_EQ(records[i].group.Owner(), modelSpace);
    }
    // The new layer's table entry follows the same rule as the new entities.
    const dxf::TagGroup* layer = dxf::FindEntry(saved, "LAYER", "H_HEN");
    ASSERT_NE(layer, nullptr);
    EXPECT_GT(*dxf::ParseHandle(layer->Handle()), 0x5Cu);
    EXPECT_LT(*dxf::ParseHandle(layer->Handle()), *seed);
}

// A binary file can hold any bytes where a handle belongs. New records do not copy such a
// handle as their owner or plot style: it cannot be written as a reference, and the save threw.
struct BadHandleCase {
    const char* name;
    std::string handleTag;  // the tag as the binary file holds it, its value last
};

class BadHandle : public ::testing::TestWithParam<BadHandleCase> {};

TEST_P(BadHandle, NewRecordsSaveWithoutIt) {
    dxf::Document document = dxf::NewDrawing();
    document.format = dxf::Format::Binary;
    // The binary sentinel is given its length explicitly, because it holds a NUL that would end a
    // plain C string.
    document.lead = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22);
    std::string bytes = document.Serialize();
    const std::string& tag = GetParam().handleTag;
    // Locates the tag's bytes in the serialized binary file, where the insertion below spoils its
    // value.
    const std::size_t at = bytes.find(tag);
    ASSERT_NE(at, std::string::npos);
    bytes.insert(at + tag.size() - 1, "\n1");  // before the value's closing NUL

    const DrawingFile file = DrawingFile::Parse(bytes);
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    host.doc().Layers()->Add("H_HEN");
    host.doc().ModelSpace()->AddLine({0, 0, 0}, {1, 1, 0})->Layer("H_HEN");
    host.doc()
        .ModelSpace()
        ->AddCircle({0, 0, 0}, 1)
        ->SetXData(cad::GroupData{{1001, 1000}, {std::string("LT_KORVO"), std::string("x")}});
    // Saving and parsing must succeed. The new APPID entry and layer are present, and the line
    // keeps its layer.
    const DrawingFile reread = DrawingFile::Parse(file.Serialize());
    const dxf::Document saved = reread.ToDocument();
    EXPECT_NE(saved.FindTable("APPID")->FindEntry("LT_KORVO"), nullptr);
    EXPECT_NE(saved.FindTable("LAYER")->FindEntry("H_HEN"), nullptr);
    EXPECT_EQ(reread.drawing().Get(1).layer, "H_HEN");
}

// Each byte string carries its length because it contains NULs.
INSTANTIATE_TEST_SUITE_P(References, BadHandle,
                         ::testing::Values(
                             // The APPID table: a new application's owner.
                             BadHandleCase{"AppTable", std::string("\x02\x00"
                                                                   "APPID\x00\x05\x00"
                                                                   "9\x00",
                                                                   12)},
                             // *Model_Space's block record ("1F"): a new entity's owner.
                             BadHandleCase{"ModelSpaceRecord", std::string("\x05\x00"
                                                                           "1F\x00",
                                                                           5)},
                             // Layer 0's plot style ("F"): a new layer's.
                             BadHandleCase{"LayerZeroPlotStyle", std::string("\x86\x01"
                                                                             "F\x00",
                                                                             4)}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Handles, FileWithoutHandlesGetsNoneWritten) {
    const std::string r12 = Dxf({{0, "SECTION"},
                                 {2, "ENTITIES"},
                                 {0, "LINE"},
                                 {8, "0"},
                                 {10, "0"},
                                 {20, "0"},
                                 {11, "1"},
                                 {21, "1"},
                                 {0, "ENDSEC"},
                                 {0, "EOF"}});
    const DrawingFile file = DrawingFile::Parse(r12);
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    host.doc().ModelSpace()->AddCircle({0, 0, 0}, 5);
    const std::string saved = file.Serialize();
    // No group-5 tag anywhere: in a file without handles, the new circle gets none.
    EXPECT_EQ(saved.find("\n5\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("$HANDSEED"), std::string::npos);
    // The bytes before the closing tags are unchanged, so the circle is added without rewriting
    // the line.
    EXPECT_EQ(saved.substr(0, r12.size() - 18), r12.substr(0, r12.size() - 18));  // up to ENDSEC
    EXPECT_NE(saved.find("CIRCLE"), std::string::npos);
}

TEST(Erase, ErasedRecordsAreLeftOutTheOthersKept) {
    const DrawingFile file = DrawingFile::New();
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    const auto modelSpace = host.doc().ModelSpace();
    modelSpace->AddLine({0, 0, 0}, {1, 0, 0});
    modelSpace->AddLine({0, 1, 0}, {1, 1, 0});
    modelSpace->AddLine({0, 2, 0}, {1, 2, 0});
    // Reparsed, so the three lines are loaded records with handles of their own.
    const DrawingFile saved = DrawingFile::Parse(file.Serialize());
    const std::vector<dxf::Entity> before = SavedEntities(saved);
    korvo::testing::EmbeddedHost again(saved.SharedDrawing());
    // Item(1) is the middle line. Its record goes, while the first and third keep their handles
    // and their order.
    again.doc().ModelSpace()->Item(1)->Erase();
    const std::vector<dxf::Entity> after = SavedEntities(saved);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].group.Handle(), before[0].group.Handle());
    EXPECT_EQ(after[1].group.Handle(), before[2].group.Handle());
}

TEST(Erase, DeletedBlockTakesItsRecordAlong) {
    const DrawingFile file = DrawingFile::New();
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    host.doc().Blocks()->Add({0, 0, 0}, "TEMP")->AddLine({0, 0, 0}, {1, 1, 0});
    // Streamed saves of new and of kept blocks give the bytes of the whole document built.
    EXPECT_EQ(file.Serialize(), file.ToDocument().Serialize());
    const DrawingFile saved = DrawingFile::Parse(file.Serialize());
    ASSERT_NE(saved.ToDocument().FindBlock("TEMP"), nullptr);
    korvo::testing::EmbeddedHost again(saved.SharedDrawing());
    const auto blocks = again.doc().Blocks();
    for (int i = 0; i < blocks->Count(); ++i) {
        if (blocks->Item(i)->Name() == "TEMP") {
            // Delete changes the collection, so the loop stops at the first match.
            blocks->Item(i)->Delete();
            break;
        }
    }
    dxf::Document document = saved.ToDocument();
    // After the delete, the streamed save and the built document still agree. Both the block and
    // its BLOCK_RECORD entry are gone.
    EXPECT_EQ(saved.Serialize(), document.Serialize());
    EXPECT_EQ(document.FindBlock("TEMP"), nullptr);
    EXPECT_EQ(dxf::FindEntry(document, "BLOCK_RECORD", "TEMP"), nullptr);
}

TEST(Move, MovedEntitiesPatchOnlyTheirPoints) {
    // Parsing New's bytes gives a loaded file, so the text becomes a loaded record once reparsed
    // below.
    const DrawingFile file = DrawingFile::Parse(DrawingFile::New().Serialize());
    korvo::testing::EmbeddedHost host(file.SharedDrawing());
    host.doc().ModelSpace()->AddText("1", {10, 10, 0}, 2.5);
    const DrawingFile saved = DrawingFile::Parse(file.Serialize());
    // Moves id 1, the text, by (5,-5), so 10,10 becomes 15,5.
    host::MoveEntities(saved.drawing(), {1}, {5, -5, 0});
    // before is the same text reparsed without the move, for tag-by-tag comparison.
    const dxf::TagGroup before = SavedEntities(DrawingFile::Parse(file.Serialize())).at(0).group;
    const dxf::TagGroup after = SavedEntities(saved).at(0).group;
    ASSERT_EQ(after.tags.size(), before.tags.size());
    for (std::size_t i = 0; i < after.tags.size(); ++i) {
        const int code = after.tags[i].Code();
        EXPECT_EQ(code, before.tags[i].Code());
        // Tag order and every value but x and y stay as they were, so only the moved point is
        // patched.
        if (code != 10 && code != 20) {
            EXPECT_EQ(after.tags[i].Value(), before.tags[i].Value()) << code;
        }
    }
    EXPECT_EQ(Value(after, 10), "15.0");
    EXPECT_EQ(Value(after, 20), "5.0");
}

}  // namespace
}  // namespace dxf_mapping
