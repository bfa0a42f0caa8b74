// Annotation of one triangle: its missing side lines, its lengths (or base and height with the
// height line) and its number mark, in the palette's area mode; and the side line drawn only where
// the drawing has none.
#pragma once

#include <string>

#include "annotate/target.h"
#include "cad/document_helpers.h"
#include "geom/acad_types.h"

namespace annotate {

// Adds the line p1-p2 on layer. With checkExisting, adds nothing when a line or polyline already
// passes through the midpoint.
void DrawSideLine(const Target& target, const geom::TAcadPoint& p1, const geom::TAcadPoint& p2,
                  bool checkExisting, const std::string& layer);

// Draws the sides p1-p3 and p2-p3 where missing (p1-p2 is the caller's base line), then with
// threeSideMode (ﾍﾛﾝ) the three lengths and the number mark at the incentre, otherwise (三斜) the
// base and height lengths, the height line and the number mark in the larger part. Layers, mark
// sizes and the number come from the palette when needed; the counter advances by one only when
// everything was written.
void AnnotateTriangle(const Target& target, const geom::TAcadTriangle& triangle, bool threeSideMode,
                      const cad::AngleSettings& angles, double scale, double textHeight);

}  // namespace annotate
