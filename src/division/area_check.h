// The check of a division (検算): the region's area by coordinates against the sum of its
// triangles as the area table computes it, so that rounding the sides shows before the table.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "geom/acad_types.h"
#include "table/table_layout.h"

namespace division {

// "検算: 座標面積 A / 三角形計 B / 差 D": A the shoelace area of the boundary, B what the table
// of the triangles' records (their plan side lengths) totals by the method of settings (the 1/2
// row for 三斜), D = B − A signed ("+0.4013", "-0.0021", "0.0000"); all in the table's units (the
// scale of settings) with its area digits, D taken from A and B as written. None when the
// triangles make no table (a side that is not a finite number).
std::optional<std::string> AreaCheckLine(std::span<const geom::TAcadPoint> boundary,
                                         std::span<const geom::TAcadTriangle> triangles,
                                         const table::TableSettings& settings);

}  // namespace division
