// The region commands: 自動 and １点指示 divide the closed area around a picked point into
// triangles and annotate them; 分割 only divides. The CAD program's BOUNDARY finds the area.
#pragma once

#include <string>
#include <vector>

#include "cad/automation.h"
#include "cad/palette.h"
#include "cad/session.h"
#include "geom/acad_types.h"

namespace division {

// The handler of Button10 (自動), Button6 (１点指示) and, with annotate false, Button12 (分割):
// the operation frame without the SNAPMODE guard, every error of the pick and the division
// swallowed.
void Button10Click(cad::CadSession& session, cad::Palette& palette, bool annotate);

// The work after the pick: BOUNDARY around the point, the boundary polyline read and erased, the
// polygon divided with each diagonal drawn on the side-line layer at once, and with annotate each
// triangle annotated and numbered from the counter. Errors reach the caller.
void DivideRegion(cad::CadSession& session, cad::Palette& palette, cad::Application& app,
                  const geom::TAcadPoint& point, bool annotate);

// "_-BOUNDARY A O P \r" + "x,y" with four decimals each + "\r\r": a polyline boundary around the
// internal point.
std::string BoundaryCommandLine(const geom::TAcadPoint& point);

// The vertices of the polyline the boundary command made, which is then erased. Empty, with the
// entity left alone, when the entity is not a lightweight polyline.
std::vector<geom::TAcadPoint> TakeBoundaryPolygon(cad::Document& document, cad::ObjectId id);

}  // namespace division
