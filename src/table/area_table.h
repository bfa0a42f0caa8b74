// Drawing the area table: built as a temporary block, placed by the user through the CAD
// program's INSERT command, exploded into plain lines and texts, the block deleted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/automation.h"
#include "cad/palette.h"
#include "table/table_layout.h"

namespace table {

// Milliseconds between the polls of the CAD program's idle state while the user places the table.
inline constexpr int kInsertPollMs = 200;

// The command line that lets the user place the block at scale 1 and rotation 0. Throws
// TableError for a name that would leave its quotes (a double quote, a backslash, a control
// character): the name must not be able to change what the line does.
std::string InsertCommandLine(std::string_view blockName);

// Draws the table of the sorted area lines with the palette's settings, lets the user place its
// upper-left corner, explodes the placed table and deletes the temporary block, placed or not.
// Settings and lines that cannot make a table are refused before the block is made; a failure
// after that removes the block on its way out. Errors propagate. The texts of the placed table on
// its grid; none when the placement was cancelled.
std::optional<TableCells> DrawAreaTable(cad::Application& application, cad::Document& document,
                                        cad::Palette& palette,
                                        const std::vector<std::string>& lines);

}  // namespace table
