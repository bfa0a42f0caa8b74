// The region commands.
#include "division/region_commands.h"

#include "annotate/target.h"
#include "cad/command_line_text.h"
#include "cad/document_helpers.h"
#include "cad/operation_frame.h"
#include "cad/wait.h"
#include "division/area_check.h"
#include "division/divided_triangle.h"
#include "division/division_texts.h"
#include "division/triangulate.h"
#include "table/table_layout.h"

namespace division {
namespace {

// The CAD program needs a moment to start the command line; it is then polled this often.
constexpr int kPollMilliseconds = 100;

}  // namespace

// Each \r acts as Enter; the point is written with four decimals, its long double coordinates
// narrowed to double first.
std::string BoundaryCommandLine(const geom::TAcadPoint& point) {
    // A full stop whatever the locale: a decimal comma would split the point.
    return "_-BOUNDARY A O P \r" + cad::CommandLineNumber(static_cast<double>(point.x), 4) + "," +
           cad::CommandLineNumber(static_cast<double>(point.y), 4) + "\r\r";
}

std::vector<geom::TAcadPoint> TakeBoundaryPolygon(cad::Document& document, cad::ObjectId id) {
    const auto entity = cad::As<cad::Entity>(document.ObjectIdToObject(id));
    // Any other entity is left in the drawing and the empty result stops the division.
    if (entity->EntityName() != "AcDbPolyline") {
        return {};
    }
    const auto polyline = cad::As<cad::LWPolyline>(entity);
    const std::vector<double> coordinates = polyline->Coordinates();
    std::vector<geom::TAcadPoint> polygon;
    polygon.reserve(coordinates.size() / 2);
    // Pairs of x, y; an odd last number is dropped and z is 0.
    for (std::size_t i = 0; i + 1 < coordinates.size(); i += 2) {
        polygon.push_back({coordinates[i], coordinates[i + 1], 0.0L});
    }
    // The boundary is only a means to find the polygon, so it is erased once read.
    polyline->Erase();
    return polygon;
}

void DivideRegion(cad::CadSession& session, cad::Palette& palette, cad::Application& app,
                  const geom::TAcadPoint& point, bool annotate) {
    const double textHeight = palette.SideTextHeight();
    const double scale = palette.ScaleFactor();
    if (!cad::IsCadRunning(session)) {
        return;
    }
    const std::shared_ptr<cad::Document> document = app.ActiveDocument();
    const DivisionStyle style = PrepareDivision(*document, palette, textHeight, scale);
    // VIEWSIZE is read before BOUNDARY runs and is passed to the triangulation.
    const double viewSize = cad::VariantToDouble(document->GetVariable("VIEWSIZE"));

    // If the last entity is the same after the command, BOUNDARY made nothing.
    const cad::ObjectId before = cad::LastEntityId(*document);
    document->SendCommand(BoundaryCommandLine(point));
    // The new entity can only be read once the command has finished, so this waits before reading
    // the last entity again.
    cad::WaitForQuiescent(app, palette, kPollMilliseconds);
    const cad::ObjectId after = cad::LastEntityId(*document);

    std::vector<geom::TAcadPoint> polygon;
    if (after == before) {
        palette.ShowMessage(kAcadCaption, kNoBoundary);
        cad::BringCadToFront(session);
    } else {
        polygon = TakeBoundaryPolygon(*document, after);
    }

    if (!polygon.empty()) {
        const auto modelSpace = document->ModelSpace();
        // Diagonals are drawn from the callback as they are found; when the division fails, those
        // already drawn are not removed here.
        const Triangulation division =
            TriangulatePolygon(polygon, static_cast<int>(polygon.size()), viewSize,
                               [&](const geom::TAcadPoint& from, const geom::TAcadPoint& to) {
                                   const auto line = modelSpace->AddLine(annotate::ToPoint3(from),
                                                                         annotate::ToPoint3(to));
                                   line->Layer(style.sideLayer);
                                   line->Update();
                               });
        if (!division.ok) {
            palette.ShowMessage(kIjCaption, kDivisionFailed);
            cad::BringCadToFront(session);
        } else if (annotate) {
            const annotate::Target target{*document, palette, session};
            // One record per division, so a side two triangles share is written once.
            WrittenSides writtenSides;
            for (const geom::TAcadTriangle& triangle : division.triangles) {
                AnnotateDividedTriangle(target, triangle, writtenSides, style);
                palette.SetCounter(palette.Counter() + 1);
            }
            // No line is printed when AreaCheckLine returns nothing.
            if (const auto check =
                    AreaCheckLine(polygon, division.triangles, table::ReadAreaSettings(palette))) {
                document->Utility()->Prompt("\r\n" + *check + "\r\n");
            }
        }
    }
    cad::BringCadToFront(session);
}

void Button10Click(cad::CadSession& session, cad::Palette& palette, bool annotate) {
    cad::CadOperationFrame(session, palette, cad::kButton10ClickFrame,
                           [&](cad::Document& document) {
                               // The pick is made inside the frame, whose error handling covers
                               // both the pick and DivideRegion.
                               const cad::Point3 picked =
                                   document.Utility()->GetPoint(std::nullopt, kRegionPointPrompt);
                               document.Utility()->Prompt(kPointGivenNote);
                               DivideRegion(session, palette, *session.CadApp,
                                            annotate::ToAcadPoint(picked), annotate);
                           });
}

}  // namespace division
