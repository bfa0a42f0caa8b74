// The table's layout: comma fields, settings, grid and text positions, written values and totals.
#include "table/table_layout.h"

#include <gtest/gtest.h>

#include "geom/rounding.h"
#include "support/test_palette.h"

namespace table {
namespace {

using Texts = std::vector<std::string>;

// Splitting keeps blanks and empty fields exactly as written. N commas always give N + 1 fields,
// so an empty text gives one empty field.
TEST(SplitCommaFields, KeepsEveryFieldAsItStands) {
    struct Case {
        std::string text;
        Texts fields;
    };
    const Case cases[] = {
        {"1500,3000,4500", {"1500", "3000", "4500"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"", {""}},
        {",", {"", ""}},
        {" a , b", {" a ", " b"}},
        {"No.,底辺,高さ,面積", {"No.", "底辺", "高さ", "面積"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The vector starts non-empty, which proves SplitCommaFields replaces the contents rather
        // than appending to them.
        Texts fields{"left over"};
        SplitCommaFields(c.text, fields);
        EXPECT_EQ(fields, c.fields);
    }
}

// The settings the worked examples assume: scale 1000, text height 400 and row height 800. Widths
// are 1500, 3000, 3000, 3000, 4500 for ﾍﾛﾝ (table width 15000) and 1500, 3000, 3000, 4500 for 三斜
// (table width 12000).
TableSettings Settings(AreaMethod method) {
    TableSettings s;
    s.method = method;
    s.scale = 1000;
    s.textHeight = 400;
    s.rowHeight = 800;
    s.widths = method == AreaMethod::Heron ? std::vector<double>{1500, 3000, 3000, 3000, 4500}
                                           : std::vector<double>{1500, 3000, 3000, 4500};
    s.layer = "H_TEXT";
    // Lengths get 2 digits, areas 4 and the final area 2, all rounded half up.
    s.length = {2, geom::kRoundHalfUp};
    s.area = {4, geom::kRoundHalfUp};
    s.final = {2, geom::kRoundHalfUp};
    return s;
}

// A line reduced to its x and y, after Segments checks that both ends lie at z 0.
struct Segment {
    double x1, y1, x2, y2;
    friend bool operator==(const Segment&, const Segment&) = default;
};

struct Placed {
    std::string text;
    double x, y;
    int alignment;
    friend bool operator==(const Placed&, const Placed&) = default;
};

// Collects the layout's lines in their drawing order, so the comparisons check order as well as
// the lines themselves.
std::vector<Segment> Segments(const TableLayout& layout) {
    std::vector<Segment> segments;
    for (const TableLine& l : layout.lines) {
        EXPECT_EQ(l.start.z, 0.0);
        EXPECT_EQ(l.end.z, 0.0);
        segments.push_back({l.start.x, l.start.y, l.end.x, l.end.y});
    }
    return segments;
}

std::vector<Placed> Positions(const TableLayout& layout) {
    std::vector<Placed> placed;
    for (const TableText& t : layout.texts) {
        EXPECT_EQ(t.point.z, 0.0);
        placed.push_back({t.text, t.point.x, t.point.y, t.alignment});
    }
    return placed;
}

constexpr int kCenter = cad::acAlignmentMiddleCenter;
constexpr int kRight = cad::acAlignmentMiddleRight;

// The sides are divided by scale 1000, giving 3, 4, 5 and 6, 8, 10. Heron's formula gives areas 6
// and 24, and the total is 30.
TEST(LayOutAreaTable, HeronWorkedExample) {
    const TableLayout layout = LayOutAreaTable({"1,3000.00000000,4000.00000000,5000.00000000",
                                                "2,6000.00000000,8000.00000000,10000.00000000"},
                                               Settings(AreaMethod::Heron));
    // The grid has five rows (header, two triangles and two summary rows), each 800 high. The
    // verticals at 1500, 4500 and 7500 stop at -2400, the foot of the last triangle row, so the
    // summary rows span those columns.
    EXPECT_EQ(Segments(layout), (std::vector<Segment>{
                                    {0, 0, 15000, 0},
                                    {0, -800, 15000, -800},
                                    {0, -1600, 15000, -1600},
                                    {0, -2400, 15000, -2400},
                                    {0, -3200, 15000, -3200},
                                    {0, -4000, 15000, -4000},
                                    {0, 0, 0, -4000},
                                    {1500, 0, 1500, -2400},
                                    {4500, 0, 4500, -2400},
                                    {7500, 0, 7500, -2400},
                                    {10500, 0, 10500, -4000},
                                    {15000, 0, 15000, -4000},
                                }));
    // Header names are centred in their column at row middle -400 (750 = 1500 / 2). Values are
    // right-aligned 400 inside their column's right edge: 1500 − 400 = 1100 and 15000 − 400 =
    // 14600. The final area is padded with 4 − 2 = 2 blanks.
    EXPECT_EQ(Positions(layout),
              (std::vector<Placed>{
                  {"No.", 750, -400, kCenter},       {"a", 3000, -400, kCenter},
                  {"b", 6000, -400, kCenter},        {"c", 9000, -400, kCenter},
                  {"面積", 12750, -400, kCenter},    {"1", 1100, -1200, kRight},
                  {"3.00", 4100, -1200, kRight},     {"4.00", 7100, -1200, kRight},
                  {"5.00", 10100, -1200, kRight},    {"6.0000", 14600, -1200, kRight},
                  {"2", 1100, -2000, kRight},        {"6.00", 4100, -2000, kRight},
                  {"8.00", 7100, -2000, kRight},     {"10.00", 10100, -2000, kRight},
                  {"24.0000", 14600, -2000, kRight}, {"合計", 10100, -2800, kRight},
                  {"30.0000", 14600, -2800, kRight}, {"面積", 10100, -3600, kRight},
                  {"30.00  ", 14600, -3600, kRight},
              }));
}

// With sides 3, 4, 5, the longest side 5 is written as the base and the height is 2 × 6 / 5 =
// 2.40. Their product is 12, which the 1/2 row halves to 6. There are three summary rows.
TEST(LayOutAreaTable, BaseHeightGeometry) {
    const TableLayout layout = LayOutAreaTable({"1,3000.00000000,4000.00000000,5000.00000000"},
                                               Settings(AreaMethod::BaseHeight));
    // With only one triangle row, the inner verticals at 1500 and 4500 stop at -1600.
    EXPECT_EQ(Segments(layout), (std::vector<Segment>{
                                    {0, 0, 12000, 0},
                                    {0, -800, 12000, -800},
                                    {0, -1600, 12000, -1600},
                                    {0, -2400, 12000, -2400},
                                    {0, -3200, 12000, -3200},
                                    {0, -4000, 12000, -4000},
                                    {0, 0, 0, -4000},
                                    {1500, 0, 1500, -1600},
                                    {4500, 0, 4500, -1600},
                                    {7500, 0, 7500, -4000},
                                    {12000, 0, 12000, -4000},
                                }));
    EXPECT_EQ(Positions(layout), (std::vector<Placed>{
                                     {"No.", 750, -400, kCenter},
                                     {"底辺", 3000, -400, kCenter},
                                     {"高さ", 6000, -400, kCenter},
                                     {"面積", 9750, -400, kCenter},
                                     {"1", 1100, -1200, kRight},
                                     {"5.00", 4100, -1200, kRight},
                                     {"2.40", 7100, -1200, kRight},
                                     {"12.0000", 11600, -1200, kRight},
                                     {"合計", 7100, -2000, kRight},
                                     {"12.0000", 11600, -2000, kRight},
                                     {"1/2", 7100, -2800, kRight},
                                     {"6.0000", 11600, -2800, kRight},
                                     {"面積", 7100, -3600, kRight},
                                     {"6.00  ", 11600, -3600, kRight},
                                 }));
}

TEST(LayOutAreaTable, CellsHoldTheTextsOnTheGridAndTheAreaTheTableEndsIn) {
    using Grid = std::vector<Texts>;
    struct Case {
        AreaMethod method;
        Grid cells;
        // Heron ends on the 合計 row and 三斜 on the 1/2 row: 5 + 10 bases with heights 2.40 and 4.80
        // give 12 + 48 = 60, and half of that is 30.
        std::string area;  // what the last summary row before the final area writes
    };
    // Only the last three fields are sides. The rest, here "x,y", is the number text and stays
    // whole in the first cell.
    const Texts lines{"1,3000.00000000,4000.00000000,5000.00000000",
                      "x,y,6000.00000000,8000.00000000,10000.00000000"};
    const Case cases[] = {
        {AreaMethod::Heron,
         {{"No.", "a", "b", "c", "面積"},
          {"1", "3.00", "4.00", "5.00", "6.0000"},
          {"x,y", "6.00", "8.00", "10.00", "24.0000"},
          {"", "", "", "合計", "30.0000"},
          {"", "", "", "面積", "30.00  "}},
         "30.0000"},
        {AreaMethod::BaseHeight,
         {{"No.", "底辺", "高さ", "面積"},
          {"1", "5.00", "2.40", "12.0000"},
          {"x,y", "10.00", "4.80", "48.0000"},
          {"", "", "合計", "60.0000"},
          {"", "", "1/2", "30.0000"},
          {"", "", "面積", "30.00  "}},
         "30.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        const TableSettings settings = Settings(c.method);
        const TableLayout layout = LayOutAreaTable(lines, settings);
        EXPECT_EQ(layout.cells, c.cells);
        // Takes the non-empty cells row by row. These must match the drawn texts one for one and
        // in the same order.
        Texts fromCells;
        for (const Texts& row : layout.cells) {
            for (const std::string& cell : row) {
                if (!cell.empty()) {
                    fromCells.push_back(cell);
                }
            }
        }
        Texts drawn;
        for (const TableText& text : layout.texts) {
            drawn.push_back(text.text);
        }
        EXPECT_EQ(fromCells, drawn);  // every text drawn is in a cell, in drawing order
        EXPECT_EQ(TableAreaText(lines, settings), c.area);
    }
}

// The texts below the header, in drawing order.
Texts Body(const TableLayout& layout, std::size_t headerNames) {
    Texts body;
    for (std::size_t i = headerNames; i < layout.texts.size(); ++i) {
        body.push_back(layout.texts[i].text);
    }
    return body;
}

// Values are rounded first and then summed, so each case traces a digit or rounding setting into
// the written texts.
TEST(LayOutAreaTable, WritesRoundedValuesAndSumsWhatIsWritten) {
    struct Case {
        const char* name;
        AreaMethod method;
        Texts lines;
        double scale;
        Digits length, area, final;
        Texts body;
    };
    const Digits k0trunc{0, geom::kTruncate}, k1{1, geom::kRoundHalfUp}, k2{2, geom::kRoundHalfUp},
        k4{4, geom::kRoundHalfUp};
    const std::string t345 = "1,3.00000000,4.00000000,5.00000000";
    const Case cases[] = {
        {"3-4-5 ﾍﾛﾝ",
         AreaMethod::Heron,
         {t345},
         1,
         k2,
         k4,
         k2,
         {"1", "3.00", "4.00", "5.00", "6.0000", "合計", "6.0000", "面積", "6.00  "}},
        {"3-4-5 三斜",
         AreaMethod::BaseHeight,
         {t345},
         1,
         k2,
         k4,
         k2,
         {"1", "5.00", "2.40", "12.0000", "合計", "12.0000", "1/2", "6.0000", "面積", "6.00  "}},
        {"area from the truncated sides 1, 2, 2",
         AreaMethod::Heron,
         {"4,1000.40000000,2000.40000000,2500.40000000"},
         1000,
         k0trunc,
         k4,
         k2,
         {"4", "1", "2", "2", "0.9682", "合計", "0.9682", "面積", "0.97  "}},
        {"final digits equal: no blanks",
         AreaMethod::Heron,
         {t345},
         1,
         k2,
         k2,
         k2,
         {"1", "3.00", "4.00", "5.00", "6.00", "合計", "6.00", "面積", "6.00"}},
        {"final digits more: no blanks",
         AreaMethod::BaseHeight,
         {t345},
         1,
         k2,
         k2,
         k4,
         {"1", "5.00", "2.40", "12.00", "合計", "12.00", "1/2", "6.00", "面積", "6.0000"}},
        {"total of the written areas, not of the exact ones",
         AreaMethod::Heron,
         {"1,1.00000000,1.00000000,1.00000000", "2,1.00000000,1.00000000,1.00000000",
          "3,1.00000000,1.00000000,1.00000000"},
         1,
         k2,
         k1,
         k2,
         {"1", "1.00", "1.00", "1.00", "0.4", "2", "1.00", "1.00", "1.00", "0.4", "3", "1.00",
          "1.00", "1.00", "0.4", "合計", "1.2", "面積", "1.20"}},
        {"no triangle: area 0 with the area digits",
         AreaMethod::Heron,
         {"1,1.00000000,2.00000000,3.00000000"},
         1,
         k2,
         k4,
         k2,
         {"1", "1.00", "2.00", "3.00", "0.0000", "合計", "0.0000", "面積", "0.00  "}},
        {"no triangle: product 0",
         AreaMethod::BaseHeight,
         {"1,1.00000000,2.00000000,3.00000000"},
         1,
         k2,
         k4,
         k2,
         {"1", "3.00", "0.00", "0.0000", "合計", "0.0000", "1/2", "0.0000", "面積", "0.00  "}},
        {"two triangles with the same number",
         AreaMethod::Heron,
         {t345, t345},
         1,
         k2,
         k4,
         k2,
         {"1", "3.00", "4.00", "5.00", "6.0000", "1", "3.00", "4.00", "5.00", "6.0000", "合計",
          "12.0000", "面積", "12.00  "}},
        {"a number text holding a comma stays whole",
         AreaMethod::Heron,
         {"1,5,3.00000000,4.00000000,5.00000000"},
         1,
         k2,
         k4,
         k2,
         {"1,5", "3.00", "4.00", "5.00", "6.0000", "合計", "6.0000", "面積", "6.00  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableSettings settings = Settings(c.method);
        settings.scale = c.scale;
        settings.length = c.length;
        settings.area = c.area;
        settings.final = c.final;
        // Comparing only the body keeps the header out of every expected list.
        EXPECT_EQ(Body(LayOutAreaTable(c.lines, settings), settings.widths.size()), c.body);
    }
}

// A side that fails to convert, or is empty, raises geom::ConversionError. Too few fields for a
// number and three sides, or a widths count that does not fit the method, raises TableError.
TEST(LayOutAreaTable, RefusesLinesAndSettingsThatMakeNoTable) {
    struct Case {
        const char* name;
        AreaMethod method;
        std::string line;
        std::size_t widths;
        bool conversion;  // else TableError
    };
    const Case cases[] = {
        {"a side that is not a number, ﾍﾛﾝ", AreaMethod::Heron, "1,3.0,x,5.0", 5, true},
        {"a side that is not a number, 三斜", AreaMethod::BaseHeight, "1,3.0,x,5.0", 4, true},
        {"an empty side, ﾍﾛﾝ", AreaMethod::Heron, "1,3.0,,5.0", 5, true},
        {"two sides only", AreaMethod::Heron, "1,3.0,4.0", 5, false},
        {"four widths for ﾍﾛﾝ", AreaMethod::Heron, "1,3.0,4.0,5.0", 4, false},
        {"five widths for 三斜", AreaMethod::BaseHeight, "1,3.0,4.0,5.0", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableSettings settings = Settings(c.method);
        // Every width is set to 1000, so only the count of widths decides these cases.
        settings.widths.assign(c.widths, 1000.0);
        if (c.conversion) {
            EXPECT_THROW(LayOutAreaTable({c.line}, settings), geom::ConversionError);
        } else {
            EXPECT_THROW(LayOutAreaTable({c.line}, settings), TableError);
        }
    }
}

// The palette as the table tests start it: 尺度 1000, the rest the test palette's.
struct TablePalette : korvo::testing::TestPalette {
    TablePalette() { fields["Edit8"] = "1000"; }
};

// The default palette gives ﾍﾛﾝ with text height 400, row height 800, five widths and layer
// H_TEXT. keta1 sets the length digits, marume2 the area rounding and keta3 the final digits.
TEST(ReadTableSettings, ReadsThePalette) {
    TablePalette palette;
    palette.keta1 = 3;
    palette.marume2 = geom::kRoundUp;
    palette.keta3 = 1;
    const TableSettings heron = ReadTableSettings(palette);
    EXPECT_EQ(heron.method, AreaMethod::Heron);
    EXPECT_EQ(heron.scale, 1000);
    EXPECT_EQ(heron.textHeight, 400);
    EXPECT_EQ(heron.rowHeight, 800);
    EXPECT_EQ(heron.widths, (std::vector<double>{1500, 3000, 3000, 3000, 4500}));
    EXPECT_EQ(heron.layer, "H_TEXT");
    EXPECT_EQ(heron.length.keta, 3);
    EXPECT_EQ(heron.area.marume, geom::kRoundUp);
    EXPECT_EQ(heron.final.keta, 1);

    // areaMethod 1 selects 三斜 and its four widths.
    palette.areaMethod = 1;
    const TableSettings sansha = ReadTableSettings(palette);
    EXPECT_EQ(sansha.method, AreaMethod::BaseHeight);
    EXPECT_EQ(sansha.widths, (std::vector<double>{1500, 3000, 3000, 4500}));
}

// The widths count is checked before the widths are converted. A trailing comma adds an empty
// fifth field, and empty widths give one empty field, so both fail on the count. A doubled comma
// keeps five fields and then fails on converting the empty one.
TEST(ReadTableSettings, RefusesFieldsThatAreNotNumbersAndWidthsOfAnotherCount) {
    enum class Error { Table, Conversion, BadNumber };
    struct Case {
        const char* name;
        int method;
        std::string field;
        std::string text;
        Error error;
    };
    // ﾍﾛﾝ reads its widths from Edit11 and 三斜 from Edit20. Scale, text height and row height come
    // from Edit8, Edit9 and Edit10, and a non-number in any of these raises cad::BadNumber.
    const Case cases[] = {
        {"ﾍﾛﾝ with the 三斜 widths", 0, "Edit11", "1500,3000,3000,4500", Error::Table},
        {"三斜 with the ﾍﾛﾝ widths", 1, "Edit20", "1500,3000,3000,3000,4500", Error::Table},
        {"trailing comma", 1, "Edit20", "1500,3000,3000,4500,", Error::Table},
        {"empty widths", 0, "Edit11", "", Error::Table},
        {"doubled comma", 0, "Edit11", "1500,,3000,3000,4500", Error::Conversion},
        {"a width in words", 1, "Edit20", "1500,3000,wide,4500", Error::Conversion},
        {"text height", 0, "Edit9", "abc", Error::BadNumber},
        {"row height", 1, "Edit10", "", Error::BadNumber},
        {"scale", 0, "Edit8", "1,000", Error::BadNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TablePalette palette;
        palette.areaMethod = c.method;
        palette.fields[c.field] = c.text;
        switch (c.error) {
            case Error::Table:
                EXPECT_THROW(ReadTableSettings(palette), TableError);
                break;
            case Error::Conversion:
                EXPECT_THROW(ReadTableSettings(palette), geom::ConversionError);
                break;
            case Error::BadNumber:
                EXPECT_THROW(ReadTableSettings(palette), cad::BadNumber);
                break;
        }
    }
}

TEST(ReadTableSettings, NamesTheWidthsAndTheColumnsInItsRefusal) {
    TablePalette palette;
    palette.fields["Edit11"] = "1500,3000,3000,4500";
    try {
        ReadTableSettings(palette);
        FAIL() << "accepted four widths for five columns";
    } catch (const TableError& e) {
        // The message names the widths field, the count given, the count the method needs, and the
        // text quoted as entered.
        EXPECT_STREQ(e.what(),
                     "幅1 gives 4 column widths; the ﾍﾛﾝ table has 5: "
                     "\"1500,3000,3000,4500\"");
    }
}

}  // namespace
}  // namespace table
