// The base-line triangle tool (基準線): a triangle with the palette's sides a and b built on a
// picked line, side a starting at the base end nearer the pick; and its a-b flip (a-b反転), which
// rebuilds the last such triangle with a and b exchanged.
#pragma once

#include "annotate/target.h"
#include "cad/palette.h"
#include "cad/session.h"
#include "geom/acad_types.h"

namespace tools {

// Picks the base line (a line or a polyline segment) with SNAPMODE off, then builds the triangle.
// No error reaches the error box.
void Button1Click(cad::CadSession& session, cad::Palette& palette);

// Builds and annotates the triangle on the base a-b picked at p, records its entities for the
// flip and enables the flip button. Refuses lengths that make no triangle with a message. Sets
// the current layer back through the command line when it ends without an error.
void BuildBaseLineTriangle(const annotate::Target& target, const geom::TAcadPoint& p,
                           const geom::TAcadPoint& a, const geom::TAcadPoint& b);

// Erases the last triangle's recorded entities and builds it again with a and b exchanged, under
// the same number. Errors other than a failed erasure reach the error box.
void Button9Click(cad::CadSession& session, cad::Palette& palette);

}  // namespace tools
