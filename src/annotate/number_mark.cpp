// Number marks and their record.
#include "annotate/number_mark.h"

#include <string>
#include <utility>

#include "geom/geometry.h"

namespace annotate {

namespace {

// PointDistance's result is narrowed to double, the type the record and the mark placement use.
double Distance(const geom::TAcadPoint& a, const geom::TAcadPoint& b) {
    return static_cast<double>(geom::PointDistance(a, b));
}

// Shared body of both mark kinds: the circle is added first, then the text, and each is recorded
// in that order.
void WriteMark(const Target& target, const geom::TAcadTriangle& triangle, int number,
               const MarkStyle& style, const geom::TAcadPoint& at) {
    // The record is built before anything is added and is moved into the text's xdata, so only the
    // number text carries it.
    cad::GroupData record = SideLengthRecord(triangle);
    const cad::Point3 centre = ToPoint3(at);
    const std::string layer = target.palette.TextLayer();
    cad::EnsureLayer(target.document, layer, false);

    const auto modelSpace = target.document.ModelSpace();
    const auto circle = modelSpace->AddCircleOn(centre, style.radius, layer);
    target.Record(*circle);

    cad::PlacedText placed;
    placed.text = std::to_string(number);
    placed.insertion = centre;
    placed.height = style.numberHeight;
    // With angleDirection 1 the text turns by angleBase itself, otherwise by its negative; for
    // example, angleBase 0.5 gives -0.5.
    placed.rotation =
        style.angles.angleDirection == 1 ? style.angles.angleBase : -style.angles.angleBase;
    // Middle-centre alignment on the circle's centre puts the number in the middle of the circle.
    placed.alignment = cad::acAlignmentMiddleCenter;
    placed.alignmentPoint = centre;
    placed.layer = layer;
    placed.xdata = std::move(record);
    const auto text = modelSpace->AddPlacedText(placed);
    target.Record(*text);
}

}  // namespace

cad::GroupData SideLengthRecord(const geom::TAcadTriangle& triangle) {
    // For example, the triangle (0,0), (3,0), (0,4) gives lengths (3, 5, 4).
    const cad::Point3 lengths{Distance(triangle.p1, triangle.p2),
                              Distance(triangle.p2, triangle.p3),
                              Distance(triangle.p3, triangle.p1)};
    // Code 1001 pairs with the application name and code 1010 with the point of lengths.
    return cad::GroupData{{kRecordAppCode, kRecordLengthsCode},
                          {std::string(kRecordAppName), lengths}};
}

BaseHeight SplitByHeight(const geom::TAcadTriangle& triangle) {
    BaseHeight parts;
    geom::BaseAndHeight(triangle, parts.baseSt, parts.baseEd, parts.apex, parts.foot);
    return parts;
}

geom::TAcadPoint BaseHeightMarkPoint(const BaseHeight& parts) {
    // Each part is the right triangle of the height, one base end and the foot, passed to
    // AreaFromSides by its three side lengths.
    const double height = Distance(parts.apex, parts.foot);
    const double startPart = geom::AreaFromSides(height, Distance(parts.baseSt, parts.apex),
                                                 Distance(parts.baseSt, parts.foot));
    const double endPart = geom::AreaFromSides(height, Distance(parts.baseEd, parts.apex),
                                               Distance(parts.baseEd, parts.foot));
    // The comparison is strict, so a tie goes to the base-end part. For example, base (0,0)-(10,0)
    // with apex (2,3) has its foot at (2,0); the end part, with legs 8 and 3, is larger than the
    // start part, with legs 2 and 3.
    return startPart > endPart ? geom::Incenter(parts.baseSt, parts.apex, parts.foot)
                               : geom::Incenter(parts.baseEd, parts.apex, parts.foot);
}

void WriteNumberMark(const Target& target, const geom::TAcadTriangle& triangle, int number,
                     const MarkStyle& style) {
    WriteMark(target, triangle, number, style,
              geom::Incenter(triangle.p1, triangle.p2, triangle.p3));
}

void WriteBaseHeightMark(const Target& target, const geom::TAcadTriangle& triangle, int number,
                         const MarkStyle& style, const BaseHeight& parts) {
    WriteMark(target, triangle, number, style, BaseHeightMarkPoint(parts));
}

}  // namespace annotate
