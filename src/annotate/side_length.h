// Side length labels: the rounded length of a side as a text standing on the side's midpoint,
// turned to read left to right or bottom to top, written once where neighbours share a side.
#pragma once

#include <array>
#include <string>

#include "annotate/target.h"
#include "cad/document_helpers.h"
#include "geom/acad_types.h"

namespace annotate {

// How length labels are written. The digits and rounding mode come from the palette (Keta1,
// Marume1) when a label is written.
struct LengthStyle {
    double textHeight = 0.0;  // drawing units
    double scale = 1.0;       // written length = drawing length / scale
    cad::AngleSettings angles;
    std::string layer;
};

// Where a side's label goes and the two windows that look for a label already standing there.
struct SideLabel {
    cad::Point3 midPoint;   // bottom-centre alignment point of the text
    double angle = 0.0;     // the side's direction turned into (-pi/2, pi/2]
    double rotation = 0.0;  // the text's rotation under the drawing's angle base and direction
    double length = 0.0;    // plan length in drawing units
    std::array<cad::Point3, 2> leftWindow;   // corners, half a height on the label's side
    std::array<cad::Point3, 2> rightWindow;  // corners, half a height on the other side
};

SideLabel PlaceSideLabel(const geom::TAcadPoint& p1, const geom::TAcadPoint& p2, double textHeight,
                         const cad::AngleSettings& angles);

// Writes the length of p1-p2 as a bottom-centred text on its midpoint. With checkExisting,
// writes nothing when any single-line text crosses either check window.
void WriteSideLength(const Target& target, const geom::TAcadPoint& p1, const geom::TAcadPoint& p2,
                     const LengthStyle& style, bool checkExisting);

// The sides p1-p2, p2-p3, p3-p1 in that order, each with checkExisting.
void WriteTriangleLengths(const Target& target, const geom::TAcadTriangle& triangle,
                          const LengthStyle& style);

}  // namespace annotate
