// CSV text of the area table.
#include "table/table_csv.h"

namespace table {
namespace {

// Strips spaces only, not tabs; an empty or all-space cell becomes an empty view, and "  12.5 "
// becomes "12.5".
std::string_view WithoutBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void AppendCell(std::string& out, std::string_view cell) {
    // Only a comma, quote, CR or LF forces quoting, so padded numbers and Japanese text go out
    // bare. For example, a"b is written as "a""b".
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (const char c : cell) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

}  // namespace

std::string AreaTableCsv(const TableCells& cells) {
    // Written once before any row, so an empty table yields this mark alone.
    std::string out = "\xEF\xBB\xBF";
    for (const std::vector<std::string>& row : cells) {
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (j > 0) {
                out += ',';
            }
            AppendCell(out, WithoutBlanks(row[j]));
        }
        // Every row ends with CRLF, the last one included, and a row with no cells is a bare line
        // break.
        out += "\r\n";
    }
    return out;
}

}  // namespace table
