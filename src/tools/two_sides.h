// Two-side designation (２辺指示): two picked sides meeting at a common vertex get their third
// side, their lengths and a number mark.
#pragma once

#include "annotate/target.h"
#include "cad/palette.h"
#include "cad/session.h"
#include "geom/acad_types.h"

namespace tools {

// How far a side's end may lie from the crossing of the two sides' lines and still meet it.
inline constexpr double kSideConnectTolerance = 0.01;

// Picks two sides with SNAPMODE off (a failed first pick skips the second), then builds the
// triangle; the picks end silently on an error, the construction's errors reach the error box.
void Button8Click(cad::CadSession& session, cad::Palette& palette);

// Completes the triangle whose sides are s1-e1 and s2-e2: their lines' crossing is the common
// vertex, each side's end farther from it a far corner. Refuses sides that do not both end at the
// crossing with a message. Draws the third side where missing, annotates in the palette's area
// mode and advances the counter.
void TriangleFromTwoSides(const annotate::Target& target, const geom::TAcadPoint& s1,
                          const geom::TAcadPoint& e1, const geom::TAcadPoint& s2,
                          const geom::TAcadPoint& e2);

}  // namespace tools
