// Area lines: one text per numbered triangle of the drawing ("number,a,b,c"), read from the
// number texts' data record, and their order by number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/automation.h"
#include "cad/guards.h"

namespace table {

// The line of one number text: its text as it stands, then the record's three side lengths with
// exactly 8 decimals and a full stop ("12,31.62277660,20.00000000,25.49509757").
std::string FormatAreaLine(std::string_view numberText, const cad::Point3& sides);

// The three side lengths of a data record of the shape the number marks write: a value array
// whose item 1 is a three-number point. None for anything else.
std::optional<cad::Point3> RecordSides(const cad::GroupData& record);

// The number before the line's first comma: a plain decimal integer with an optional sign that
// fits 32 bits; 0 for anything else, an empty text included.
std::int32_t AreaLineKey(std::string_view line);

struct AreaCollection {
    int selected = 0;                // texts in the selection, with or without a record
    std::vector<std::string> lines;  // in the selection's order
    // The selection the lines came from; deleted when the caller's command ends.
    cad::SelectionSetGuard selectionSet;
};

// The area lines of the drawing's single-line texts (selectAll) or of those the user selects
// on screen. Texts without a record or with one of another shape are skipped silently.
AreaCollection CollectAreaLines(cad::Document& document, bool selectAll);

// Orders the lines by key, ascending, with an exchange sort: equal keys end in exactly the order
// that sort leaves them in (a swap with a smaller key can carry a line past its equals).
void SortAreaLines(std::vector<std::string>& lines);

}  // namespace table
