// 群選択.
#include "division/group_selection.h"

#include <vector>

#include "annotate/target.h"
#include "cad/document_helpers.h"
#include "cad/operation_frame.h"
#include "division/divided_triangle.h"
#include "division/division_texts.h"
#include "division/segment_triangles.h"

namespace division {

// A fresh store per call keeps nothing between commands.
void Button13Click(cad::CadSession& session, cad::Palette& palette) {
    EntityStore store;
    Button13Click(session, palette, store);
}

void Button13Click(cad::CadSession& session, cad::Palette& palette, EntityStore& store) {
    cad::CadOperationFrame(
        session, palette, cad::kButton13ClickFrame, [&](cad::Document& document) {
            cad::SelectionSetGuard set = cad::NewTempSelectionSet(document);
            set->SelectOnScreen(cad::GroupData{});
            const int count = set->Count();
            // An empty selection deletes the set and returns without clearing the store.
            if (count == 0) {
                set.Delete();
                return;
            }
            // Cleared only once something was selected, so a reused store then holds this
            // selection alone.
            store.Clear();
            // Each entity adds at most one line directly; polyline segments come later, from
            // ExplodePolylines.
            store.lines.reserve(static_cast<std::size_t>(count));
            bool kept = false;
            for (int i = 0; i < count; ++i) {
                const std::shared_ptr<cad::Entity> entity = set->Item(i);
                const std::string name = entity->EntityName();
                if (name == "AcDbLine") {
                    const auto line = cad::As<cad::Line>(entity);
                    store.AddLine(line->StartPoint(), line->EndPoint());
                    kept = true;
                } else if (name == "AcDbPolyline") {
                    const auto polyline = cad::As<cad::LWPolyline>(entity);
                    // The selection index i is the polyline's key; distinct per entity, so the
                    // vertices of two polylines never share one.
                    store.AddPolyline(i, polyline->Closed(), polyline->Coordinates());
                    kept = true;
                }
            }
            // With no line or polyline selected, nothing is annotated and no message is shown.
            if (kept) {
                TrianglesFromSegments(session, palette, *session.CadApp, store);
            }
            set.Delete();
        });
}

void TrianglesFromSegments(cad::CadSession& session, cad::Palette& palette, cad::Application& app,
                           EntityStore& store) {
    // Text height and scale are read from the palette before the CAD program is looked for, as
    // PrepareDivision takes them.
    const double textHeight = palette.SideTextHeight();
    const double scale = palette.ScaleFactor();
    if (!cad::IsCadRunning(session)) {
        return;
    }
    const std::shared_ptr<cad::Document> document = app.ActiveDocument();
    // The layers are prepared before any check on the segments, so they exist even when the
    // command then stops.
    const DivisionStyle style = PrepareDivision(*document, palette, textHeight, scale);
    if (!store.polylines.empty()) {
        ExplodePolylines(store);
    }
    if (store.lines.empty()) {
        palette.ShowMessage(kIjCaption, kNoSegments);
        cad::BringCadToFront(session);
        return;
    }
    // One or two segments cannot close a triangle: nothing is shown.
    if (store.lines.size() < 3) {
        return;
    }
    std::vector<geom::TAcadLine> segments;
    segments.reserve(store.lines.size());
    for (const TAcadLineBlk& line : store.lines) {
        // Only the ends go to the search; layer and colour are not used past here.
        segments.push_back({line.st, line.ed});
    }
    const std::vector<geom::TAcadTriangle> triangles = FindSegmentTriangles(segments);
    if (triangles.empty()) {
        return;
    }
    const annotate::Target target{*document, palette, session};
    WrittenSides writtenSides;
    // Three sides per triangle bound what can be written.
    writtenSides.Reserve(3 * triangles.size());
    // Triangles come in no spatial order, so each look-up of a written side would wait on
    // memory: they are readied two triangles ahead.
    constexpr std::size_t kAhead = 2;
    // The first two triangles are readied before the loop; within it, triangle t + 2 is readied
    // while t is annotated.
    for (std::size_t t = 0; t < kAhead && t < triangles.size(); ++t) {
        ExpectDividedTriangle(triangles[t], writtenSides, style);
    }
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (t + kAhead < triangles.size()) {
            ExpectDividedTriangle(triangles[t + kAhead], writtenSides, style);
        }
        AnnotateDividedTriangle(target, triangles[t], writtenSides, style);
        // The mark's number is read from the counter, so it is advanced after each triangle.
        palette.SetCounter(palette.Counter() + 1);
    }
    cad::BringCadToFront(session);
}

}  // namespace division
