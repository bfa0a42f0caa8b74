// The area table as a spreadsheet reads it: CSV text of the table's cells.
#pragma once

#include <string>
#include <string_view>

#include "table/table_layout.h"

namespace table {

// UTF-8 with a byte order mark, one line per row ended by CRLF, cells separated by commas. Each
// cell is its text without the blanks around it (the drawing pads numbers to align them); a cell
// holding a comma, a quote or a line break is quoted, its quotes doubled.
std::string AreaTableCsv(const TableCells& cells);

}  // namespace table
