// Laying out the area table.
#include "table/table_layout.h"

#include <cstddef>
#include <cstdio>

#include "geom/geometry.h"
#include "geom/rounding.h"
#include "table/table_texts.h"

namespace table {

namespace {

const char* MethodName(AreaMethod method) {
    return method == AreaMethod::Heron ? "ﾍﾛﾝ" : "三斜";
}

// The caption of the widths field the method reads.
const char* WidthsCaption(AreaMethod method) {
    return method == AreaMethod::Heron ? "幅1" : "幅2";
}

std::string_view HeaderOf(AreaMethod method) {
    return method == AreaMethod::Heron ? kHeronHeader : kBaseHeightHeader;
}

// A written value read back, for the sums and the areas computed from written sides.
double ValueOf(const std::string& written) {
    return geom::ParseGeomNumber(written);
}

std::string Written(const Digits& digits, double value) {
    return geom::RoundToText(digits.keta, digits.marume, value);
}

// The final area: right-aligned, so blanks for the digits it has fewer than the areas above it
// keep its last digit under theirs.
std::string FinalText(const TableSettings& settings, double value) {
    std::string text = Written(settings.final, value);
    if (settings.area.keta > settings.final.keta) {
        text.append(static_cast<std::size_t>(settings.area.keta - settings.final.keta), ' ');
    }
    return text;
}

// A length as written: the drawing length divided by the scale. The quotient is taken in
// extended precision, as the base and height texts take theirs.
std::string WrittenLength(const TableSettings& settings, const std::string& side) {
    const long double length = static_cast<long double>(ValueOf(side)) / settings.scale;
    return Written(settings.length, static_cast<double>(length));
}

struct Row {
    std::vector<std::string> cells;  // the number text first, the row's value last
};

// The number text and the three sides of a line. The sides are the last three fields, so a
// number text holding a comma stays whole instead of pushing a wrong value into a side.
void SplitAreaLine(const std::string& line, std::vector<std::string>& fields, std::string& number,
                   const std::string*& sides) {
    SplitCommaFields(line, fields);
    if (fields.size() < 4) {
        throw TableError("the area line \"" + line + "\" does not hold three side lengths");
    }
    const std::size_t first = fields.size() - 3;
    number = fields[0];
    for (std::size_t i = 1; i < first; ++i) {
        number += ',';
        number += fields[i];
    }
    sides = &fields[first];
}

Row HeronRow(const TableSettings& settings, const std::string& number, const std::string* sides) {
    Row row;
    row.cells.push_back(number);
    for (int i = 0; i < 3; ++i) {
        row.cells.push_back(WrittenLength(settings, sides[i]));
    }
    // From the sides as written, so that the table can be checked by hand from what it shows.
    const double area =
        geom::AreaFromSides(ValueOf(row.cells[1]), ValueOf(row.cells[2]), ValueOf(row.cells[3]));
    row.cells.push_back(Written(settings.area, area));
    return row;
}

Row BaseHeightRow(const TableSettings& settings, const std::string& number,
                  const std::string* sides) {
    Row row;
    std::string base;
    std::string height;
    geom::BaseHeightTexts(sides[0], sides[1], sides[2], base, height, settings.length.keta,
                          settings.length.marume, settings.scale);
    const double product = ValueOf(base) * ValueOf(height);  // twice the area
    row.cells = {number, base, height, Written(settings.area, product)};
    return row;
}

// The row of one area line; fields, number and sides are scratch space the caller reuses.
Row AreaRow(const TableSettings& settings, const std::string& line,
            std::vector<std::string>& fields, std::string& number) {
    const std::string* sides = nullptr;
    SplitAreaLine(line, fields, number, sides);
    return settings.method == AreaMethod::Heron ? HeronRow(settings, number, sides)
                                                : BaseHeightRow(settings, number, sides);
}

}  // namespace

TableSettings ReadAreaSettings(const cad::Palette& palette) {
    TableSettings settings;
    settings.method = palette.AreaMethod() == 0 ? AreaMethod::Heron : AreaMethod::BaseHeight;
    settings.scale = palette.ScaleFactor();
    settings.length = {palette.Keta1(), palette.Marume1()};
    settings.area = {palette.Keta2(), palette.Marume2()};
    settings.final = {palette.Keta3(), palette.Marume3()};
    return settings;
}

TableSettings ReadTableSettings(const cad::Palette& palette) {
    TableSettings settings = ReadAreaSettings(palette);
    settings.rowHeight = palette.TableRowHeight();

    const std::string widthsText = palette.TableWidths();
    std::vector<std::string> fields;
    SplitCommaFields(widthsText, fields);
    std::vector<std::string> names;
    SplitCommaFields(HeaderOf(settings.method), names);
    if (fields.size() != names.size()) {
        char message[160];
        std::snprintf(message, sizeof message, "%s gives %zu column widths; the %s table has %zu: ",
                      WidthsCaption(settings.method), fields.size(), MethodName(settings.method),
                      names.size());
        throw TableError(message + ("\"" + widthsText + "\""));
    }
    for (const std::string& field : fields) {
        settings.widths.push_back(geom::ParseGeomNumber(field));
    }

    settings.textHeight = palette.TableTextHeight();
    settings.layer = palette.TextLayer();
    return settings;
}

void SplitCommaFields(std::string_view text, std::vector<std::string>& fields) {
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        fields.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) {
            return;
        }
        start = comma + 1;
    }
}

TableLayout LayOutAreaTable(const std::vector<std::string>& lines, const TableSettings& settings) {
    std::vector<std::string> names;
    SplitCommaFields(HeaderOf(settings.method), names);
    if (settings.widths.size() != names.size()) {
        throw TableError("the column widths do not match the table's header");
    }
    const bool heron = settings.method == AreaMethod::Heron;
    const double h = settings.rowHeight;
    const int columns = static_cast<int>(names.size());
    const int triangles = static_cast<int>(lines.size());
    const int rows = triangles + (heron ? 3 : 4);

    std::vector<double> x(1, 0.0);  // x[j]: left line of column j; x[columns] = the width
    for (const double w : settings.widths) {
        x.push_back(x.back() + w);
    }
    const double width = x[columns];
    const double labelX = x[columns - 1] - h / 2;
    const double valueX = width - h / 2;

    TableLayout layout;
    layout.lines.reserve(static_cast<std::size_t>(rows + 1 + columns + 1));
    for (int k = 0; k <= rows; ++k) {
        layout.lines.push_back({{0, -k * h, 0}, {width, -k * h, 0}});
    }
    for (int j = 0; j <= columns; ++j) {
        // Inner column lines stop at the last triangle row: the summary rows merge those cells.
        const bool full = j == 0 || j == columns - 1 || j == columns;
        const double bottom = full ? -rows * h : -(triangles + 1) * h;
        layout.lines.push_back({{x[j], 0, 0}, {x[j], bottom, 0}});
    }

    layout.texts.reserve(static_cast<std::size_t>(columns) * (triangles + 1) + 6);
    for (int j = 0; j < columns; ++j) {
        layout.texts.push_back(
            {names[j], {x[j] + settings.widths[j] / 2, -0.5 * h, 0}, cad::acAlignmentMiddleCenter});
    }

    layout.cells.reserve(static_cast<std::size_t>(rows));
    layout.cells.push_back(names);

    double total = 0.0;
    std::vector<std::string> fields;
    std::string number;
    for (int r = 0; r < triangles; ++r) {
        Row row = AreaRow(settings, lines[r], fields, number);
        total += ValueOf(row.cells.back());
        const double y = -(r + 1.5) * h;
        for (int j = 0; j < columns; ++j) {
            layout.texts.push_back(
                {row.cells[j], {x[j + 1] - h / 2, y, 0}, cad::acAlignmentMiddleRight});
        }
        layout.cells.push_back(std::move(row.cells));
    }

    const auto summary = [&](int row, const char* label, std::string value) {
        const double y = -(row + 0.5) * h;
        layout.texts.push_back({label, {labelX, y, 0}, cad::acAlignmentMiddleRight});
        std::vector<std::string>& cells = layout.cells.emplace_back(names.size());
        cells[names.size() - 2] = label;
        cells[names.size() - 1] = value;
        layout.texts.push_back({std::move(value), {valueX, y, 0}, cad::acAlignmentMiddleRight});
    };
    summary(triangles + 1, kTotalLabel, Written(settings.area, total));
    if (heron) {
        summary(triangles + 2, kAreaLabel, FinalText(settings, total));
    } else {
        summary(triangles + 2, kHalfLabel, Written(settings.area, total / 2));
        summary(triangles + 3, kAreaLabel, FinalText(settings, total / 2));
    }
    return layout;
}

std::string TableAreaText(const std::vector<std::string>& lines, const TableSettings& settings) {
    double total = 0.0;
    std::vector<std::string> fields;
    std::string number;
    for (const std::string& line : lines) {
        total += ValueOf(AreaRow(settings, line, fields, number).cells.back());
    }
    return Written(settings.area, settings.method == AreaMethod::Heron ? total : total / 2);
}

}  // namespace table
