// The area table laid out in block coordinates: origin at its upper-left corner, y upward, the
// table below it. Pure: reading the settings and laying out raise every conversion error before
// anything is drawn.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cad/automation.h"
#include "cad/palette.h"

namespace table {

// Settings or lines the table cannot be laid out from.
class TableError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class AreaMethod {
    Heron,       // ﾍﾛﾝ: each area from the three written sides
    BaseHeight,  // 三斜: each row base × height, the sum halved at the end
};

struct Digits {
    int keta = 0;
    int marume = 0;
};

struct TableSettings {
    AreaMethod method = AreaMethod::Heron;
    double scale = 1.0;
    double textHeight = 0.0;
    double rowHeight = 0.0;
    std::vector<double> widths;  // one per header name
    std::string layer;
    Digits length;  // sides, base, height
    Digits area;    // each row, the total, the half
    Digits final;   // the final area
};

// The palette's settings of the table's values: the method, the scale and the digits. Throws
// cad::BadNumber for a scale that is not a number.
TableSettings ReadAreaSettings(const cad::Palette& palette);

// The palette's settings for the table. Throws cad::BadNumber or geom::ConversionError for a
// field that is not a number, TableError for a widths list of another length than the header.
TableSettings ReadTableSettings(const cad::Palette& palette);

// Clears fields, then appends every field of text between commas, in order; empty fields stay
// and nothing is trimmed.
void SplitCommaFields(std::string_view text, std::vector<std::string>& fields);

struct TableLine {
    cad::Point3 start;
    cad::Point3 end;
};

struct TableText {
    std::string text;
    cad::Point3 point;  // insertion and alignment point
    int alignment = cad::acAlignmentMiddleRight;
};

// The table's texts by row and column, "" where a row has none: the header, one row per
// triangle, then the summary rows with their label in the last column but one.
using TableCells = std::vector<std::vector<std::string>>;

struct TableLayout {
    std::vector<TableLine> lines;  // horizontal top to bottom, then vertical left to right
    std::vector<TableText> texts;  // header, rows left to right, summary label then value
    TableCells cells;              // the same texts on the grid
};

// The grid and texts of the table for sorted area lines. Throws geom::ConversionError for a
// side that is not a number and TableError for a line without three sides or settings whose
// widths do not match the method's header.
TableLayout LayOutAreaTable(const std::vector<std::string>& lines, const TableSettings& settings);

// The area the table of these lines ends in, as its last summary row before the final area writes
// it: the ﾍﾛﾝ table's 合計, the 三斜 table's 1/2 (the method, scale and digits of settings are
// used). Throws as LayOutAreaTable does for a line.
std::string TableAreaText(const std::vector<std::string>& lines, const TableSettings& settings);

}  // namespace table
