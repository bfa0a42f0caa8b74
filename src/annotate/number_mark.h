// Number marks: a circle with the triangle's number centred in it, the number text carrying the
// "LT_KORVO" record of the triangle's three side lengths that the area table reads back.
#pragma once

#include <array>

#include "annotate/target.h"
#include "cad/automation.h"
#include "cad/document_helpers.h"
#include "geom/acad_types.h"

namespace annotate {

// The record's application name and group codes. Drawings annotated earlier carry the same record,
// so none of this may change.
inline constexpr char kRecordAppName[] = "LT_KORVO";
inline constexpr std::int16_t kRecordAppCode = 1001;
inline constexpr std::int16_t kRecordLengthsCode = 1010;

// The record of a triangle: the plan lengths p1-p2, p2-p3, p3-p1 in drawing units, unscaled and
// unrounded, as the x, y and z of one point.
cad::GroupData SideLengthRecord(const geom::TAcadTriangle& triangle);

struct MarkStyle {
    double radius = 0.0;        // circle
    double numberHeight = 0.0;  // text
    cad::AngleSettings angles;
};

// The parts of a triangle split by its height, as geom::BaseAndHeight gives them: the longest side
// is the base.
struct BaseHeight {
    geom::TAcadPoint baseSt;
    geom::TAcadPoint baseEd;
    geom::TAcadPoint apex;
    geom::TAcadPoint foot;
};
BaseHeight SplitByHeight(const geom::TAcadTriangle& triangle);

// The mark's centre in base-times-height mode: the incentre of the larger of the two parts the
// height cuts off, the base-end part on a tie.
geom::TAcadPoint BaseHeightMarkPoint(const BaseHeight& parts);

// Both add a circle and the number text on the palette's text layer (made sure to exist, not made
// current). WriteNumberMark centres the mark on the incentre; WriteBaseHeightMark on
// BaseHeightMarkPoint. The caller advances the counter.
void WriteNumberMark(const Target& target, const geom::TAcadTriangle& triangle, int number,
                     const MarkStyle& style);
void WriteBaseHeightMark(const Target& target, const geom::TAcadTriangle& triangle, int number,
                         const MarkStyle& style, const BaseHeight& parts);

}  // namespace annotate
