// The annotation of the triangles of a division.
#include "division/divided_triangle.h"

#include "annotate/number_mark.h"
#include "annotate/triangle.h"
#include "cad/document_helpers.h"

namespace division {
namespace {

// Writes the side's length unless a written side joins the same two points; records it.
void WriteSideOnce(const annotate::Target& target, const geom::TAcadPoint& from,
                   const geom::TAcadPoint& to, WrittenSides& writtenSides,
                   const DivisionStyle& style) {
    // Has is asked before writing and Add only after, so a side shared by two triangles of the
    // division gets its length written by the first of them only.
    if (writtenSides.Has(from, to)) {
        return;
    }
    annotate::WriteSideLength(target, from, to, style.lengths, false);
    writtenSides.Add(from, to);
}

annotate::MarkStyle ReadMarkStyle(const cad::Palette& palette, const DivisionStyle& style) {
    // Radius and height are read afresh from the palette on every call; the angle settings come
    // from the style prepared earlier.
    const double radius = palette.NumberRadius();
    const double height = palette.NumberTextHeight();
    return {radius, height, style.lengths.angles};
}

}  // namespace

DivisionStyle PrepareDivision(cad::Document& document, cad::Palette& palette, double textHeight,
                              double scale) {
    DivisionStyle style;
    style.lengths.textHeight = textHeight;
    style.lengths.scale = scale;
    style.lengths.layer = palette.TextLayer();
    style.sideLayer = palette.SideLayer();
    style.heightLayer = palette.HeightLayer();
    // Each of the three layers is ensured before anything is drawn on it; the angle settings are
    // read from the document once here and reused for every triangle.
    cad::EnsureLayer(document, style.lengths.layer, false);
    cad::EnsureLayer(document, style.sideLayer, false);
    cad::EnsureLayer(document, style.heightLayer, false);
    style.lengths.angles = cad::ReadAngleSettings(document);
    style.areaMethod = palette.AreaMethod();
    return style;
}

void AnnotateDividedTriangle(const annotate::Target& target, const geom::TAcadTriangle& triangle,
                             WrittenSides& writtenSides, const DivisionStyle& style) {
    cad::Palette& palette = target.palette;
    // Any method other than 1 writes all three sides and a number mark; method 1 splits the
    // triangle into a base and its height instead.
    if (style.areaMethod != 1) {
        WriteSideOnce(target, triangle.p1, triangle.p2, writtenSides, style);
        WriteSideOnce(target, triangle.p2, triangle.p3, writtenSides, style);
        WriteSideOnce(target, triangle.p3, triangle.p1, writtenSides, style);
        const int number = palette.Counter();
        annotate::WriteNumberMark(target, triangle, number, ReadMarkStyle(palette, style));
        return;
    }
    // SplitByHeight gives the base's two ends, the apex and the foot of the height; only the base
    // goes through WriteSideOnce.
    const annotate::BaseHeight parts = annotate::SplitByHeight(triangle);
    WriteSideOnce(target, parts.baseSt, parts.baseEd, writtenSides, style);
    // Heights belong to one triangle each, so they are always written and never recorded.
    annotate::WriteSideLength(target, parts.apex, parts.foot, style.lengths, false);
    // The height line goes on the style's height layer; no line for the base is drawn here.
    annotate::DrawSideLine(target, parts.apex, parts.foot, false, style.heightLayer);
    const int number = palette.Counter();
    annotate::WriteBaseHeightMark(target, triangle, number, ReadMarkStyle(palette, style), parts);
}

void ExpectDividedTriangle(const geom::TAcadTriangle& triangle, const WrittenSides& writtenSides,
                           const DivisionStyle& style) {
    // Passes the same three side pairs, in the same order, that AnnotateDividedTriangle hands to
    // WriteSideOnce for these methods; for method 1 nothing is passed.
    if (style.areaMethod != 1) {
        writtenSides.Expect(triangle.p1, triangle.p2);
        writtenSides.Expect(triangle.p2, triangle.p3);
        writtenSides.Expect(triangle.p3, triangle.p1);
    }
}

}  // namespace division
