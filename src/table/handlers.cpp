// The area-table commands of the palette.
#include "table/handlers.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "cad/operation_frame.h"
#include "table/area_lines.h"
#include "table/area_table.h"
#include "table/table_texts.h"

namespace table {

// The lines are sorted before drawing, and session.LastAreaTable changes only when the user places
// the table.
void Button3Click(cad::CadSession& session, cad::Palette& palette) {
    cad::CadOperationFrame(session, palette, cad::kButton3ClickFrame, [&](cad::Document& document) {
        AreaCollection collected = CollectAreaLines(document, palette.AllData());
        // Nothing selected, as when the selection is cancelled: returns without a message.
        if (collected.selected == 0) {
            return;
        }
        // Texts were selected but none holds a record: the message is shown and the CAD window
        // brought to the front.
        if (collected.lines.empty()) {
            palette.ShowMessage(kMessageCaption, kNoAreaData);
            cad::BringCadToFront(session);
            return;
        }
        SortAreaLines(collected.lines);
        if (auto cells = DrawAreaTable(*session.CadApp, document, palette, collected.lines)) {
            session.LastAreaTable = std::move(*cells);
        }
    });
}

void Button4Click(cad::CadSession& session, cad::Palette& palette) {
    // Set before the frame, so the counter stays 1 when the drawing has no area lines.
    palette.SetCounter(1);
    cad::CadOperationFrame(session, palette, cad::kButton4ClickFrame, [&](cad::Document& document) {
        const AreaCollection collected = CollectAreaLines(document, true);
        if (collected.lines.empty()) {
            return;
        }
        // The sorted list's last line carries the highest key, so one pass finds it. Its
        // text is empty only when that key is 0, and then key + 1 is the 1 already set.
        std::int64_t highest = std::numeric_limits<std::int64_t>::min();
        for (const std::string& line : collected.lines) {
            highest = std::max<std::int64_t>(highest, AreaLineKey(line));
        }
        // Kept in 64 bits and clamped, so a highest key of the largest int stays the largest int
        // rather than overflowing; keys 3, 12 and 7 give 13.
        palette.SetCounter(static_cast<int>(std::clamp<std::int64_t>(
            highest + 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    });
}

std::span<const cad::ButtonHandler> Handlers() {
    // Static, so the returned span stays valid after the call.
    static constexpr cad::ButtonHandler kHandlers[] = {{"Button3", &Button3Click},
                                                       {"Button4", &Button4Click}};
    return kHandlers;
}

}  // namespace table
