// The annotation of the triangles of a division: each side's length once, or base and height with
// the height line, and the triangle's number mark, in the palette's area mode.
#pragma once

#include <string>

#include "annotate/side_length.h"
#include "annotate/target.h"
#include "cad/automation.h"
#include "cad/palette.h"
#include "division/written_sides.h"
#include "geom/acad_types.h"

namespace division {

// What a division reads from the palette and the drawing before it annotates.
struct DivisionStyle {
    annotate::LengthStyle lengths;  // Edit3, Edit8, the angle settings, Edit12
    std::string sideLayer;          // Edit15
    std::string heightLayer;        // Edit19
    int areaMethod = 0;             // RadioGroup1: 1 三斜, anything else ﾍﾛﾝ
};

// Makes sure the text, side-line and height layers exist (none made current), in that order,
// then reads the angle settings and the area mode. textHeight and scale were read by the caller
// before it looked for the CAD program.
DivisionStyle PrepareDivision(cad::Document& document, cad::Palette& palette, double textHeight,
                              double scale);

// Annotates one triangle of a division. ﾍﾛﾝ: the sides p1-p2, p2-p3, p3-p1 not yet written, then
// the number mark at the incentre. 三斜: the base (the longest side) when not yet written, the
// height's length always, the height line, then the number mark in the larger part. Written sides
// are matched in either direction within 0.001. The number, circle radius and number height are
// read from the palette when the mark is written; the caller advances the counter.
void AnnotateDividedTriangle(const annotate::Target& target, const geom::TAcadTriangle& triangle,
                             WrittenSides& writtenSides, const DivisionStyle& style);

// Readies the look-ups of written sides that AnnotateDividedTriangle makes for the triangle
// (ﾍﾛﾝ's three sides), so that a caller annotating many can start them a few triangles early.
void ExpectDividedTriangle(const geom::TAcadTriangle& triangle, const WrittenSides& writtenSides,
                           const DivisionStyle& style);

}  // namespace division
