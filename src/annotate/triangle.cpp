// Side lines and the annotation of one triangle.
#include "annotate/triangle.h"

#include "annotate/number_mark.h"
#include "annotate/side_length.h"
#include "cad/guards.h"
#include "geom/geometry.h"

namespace annotate {

void DrawSideLine(const Target& target, const geom::TAcadPoint& p1, const geom::TAcadPoint& p2,
                  bool checkExisting, const std::string& layer) {
    if (checkExisting) {
        cad::SelectionSetGuard set = cad::NewTempSelectionSet(target.document);
        set->Clear();
        // Any entity type ending in LINE: lines and polylines alike carry a side.
        set->SelectAtPoint(ToPoint3(geom::MidPoint(p1, p2)), cad::GroupData{{0}, {"*LINE"}});
        const int found = set->Count();
        set->Clear();
        set.Delete();
        if (found != 0) {
            return;
        }
    }
    const auto line = target.document.ModelSpace()->AddLine(ToPoint3(p1), ToPoint3(p2));
    line->Layer(layer);
    line->Update();
    target.Record(*line);
}

void AnnotateTriangle(const Target& target, const geom::TAcadTriangle& triangle, bool threeSideMode,
                      const cad::AngleSettings& angles, double scale, double textHeight) {
    cad::Palette& palette = target.palette;
    const std::string sideLayer = palette.SideLayer();
    cad::EnsureLayer(target.document, sideLayer, false);
    DrawSideLine(target, triangle.p1, triangle.p3, true, sideLayer);
    DrawSideLine(target, triangle.p2, triangle.p3, true, sideLayer);

    // The labels get the text layer before the number mark would make it; a CAD program refuses a
    // layer that does not exist, so it is made sure of here.
    const LengthStyle lengths{textHeight, scale, angles, palette.TextLayer()};
    cad::EnsureLayer(target.document, lengths.layer, false);
    if (threeSideMode) {
        WriteTriangleLengths(target, triangle, lengths);
        const int number = palette.Counter();
        WriteNumberMark(target, triangle, number,
                        MarkStyle{palette.NumberRadius(), palette.NumberTextHeight(), angles});
    } else {
        const BaseHeight parts = SplitByHeight(triangle);
        WriteSideLength(target, parts.baseSt, parts.baseEd, lengths, true);
        WriteSideLength(target, parts.apex, parts.foot, lengths, true);
        const std::string heightLayer = palette.HeightLayer();
        cad::EnsureLayer(target.document, heightLayer, false);
        DrawSideLine(target, parts.apex, parts.foot, false, heightLayer);
        const int number = palette.Counter();
        WriteBaseHeightMark(target, triangle, number,
                            MarkStyle{palette.NumberRadius(), palette.NumberTextHeight(), angles},
                            parts);
    }
    palette.SetCounter(palette.Counter() + 1);
}

}  // namespace annotate
