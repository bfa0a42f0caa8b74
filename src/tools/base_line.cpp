// The base-line triangle tool and its a-b flip.
#include "tools/base_line.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "annotate/triangle.h"
#include "cad/command_line_text.h"
#include "cad/document_helpers.h"
#include "cad/guards.h"
#include "cad/operation_frame.h"
#include "geom/geometry.h"
#include "tools/picked_segment.h"
#include "tools/texts.h"

namespace tools {

namespace {

using annotate::Target;
using geom::TAcadPoint;

// How far the side probes reach, in view sizes: well past anything visible.
constexpr double kProbeReachPerViewSize = 5000.0;
// How far the near end of a probe reaches across the base line.
constexpr double kProbeOvershoot = 0.1;

struct BaseLine {
    TAcadPoint at;  // where the base was picked, moved onto it
    TAcadPoint start;
    TAcadPoint end;
};

std::optional<BaseLine> PickBaseLine(cad::Document& document) {
    const std::optional<PickedSegment> segment = PickSegment(document, kPromptBaseLine);
    if (!segment) {
        return std::nullopt;
    }
    BaseLine base{segment->pickPoint, segment->start, segment->end};
    if (segment->polylineFoot) {
        base.at = *segment->polylineFoot;
    } else if (TAcadPoint foot; geom::PerpendicularFoot(segment->pickPoint, segment->start,
                                                        segment->end, true, foot)) {
        base.at = foot;
    }
    return base;
}

std::string WithoutDoubleQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

// Lines a fence from far to just across the base line meets; one means the base line alone.
int LinesAlong(cad::SelectionSet& set, const TAcadPoint& from, const TAcadPoint& to) {
    set.Clear();
    set.SelectByPolygon(cad::SelectMode::Fence, {annotate::ToPoint3(from), annotate::ToPoint3(to)},
                        cad::GroupData{{0}, {std::string("LINE")}});
    return set.Count();
}

// The point on the side where the apex goes: the side whose probe meets only the base line when
// exactly one does, otherwise the user's answer. None when the user cancels.
std::optional<TAcadPoint> ApexSide(const Target& target, const TAcadPoint& at, double baseAngle,
                                   double reach) {
    const double across = baseAngle + static_cast<double>(geom::kPi / 2);
    const TAcadPoint farLeft = geom::PolarPoint(at, across, reach);
    const TAcadPoint nearRight = geom::PolarPoint(at, across, -kProbeOvershoot);
    const TAcadPoint farRight = geom::PolarPoint(at, across, -reach);
    const TAcadPoint nearLeft = geom::PolarPoint(at, across, kProbeOvershoot);

    int left = 0;
    int right = 0;
    if (target.palette.AutoSide()) {
        cad::SelectionSetGuard set = cad::NewTempSelectionSet(target.document);
        left = LinesAlong(*set, farLeft, nearRight);
        right = LinesAlong(*set, farRight, nearLeft);
        set.Delete();
    }
    if ((left == 1) != (right == 1)) {
        return left == 1 ? farLeft : farRight;
    }
    try {
        return annotate::ToAcadPoint(
            target.document.Utility()->GetPoint(std::nullopt, kPromptApexSide));
    } catch (const cad::Cancelled&) {
        return std::nullopt;
    }
}

// Everything between reading the current layer and setting it back; returns normally on the
// refusals after which the layer is still set back.
void BuildOnBase(const Target& target, const TAcadPoint& at, const TAcadPoint& start,
                 const TAcadPoint& end, double reach, double textHeight, double scale,
                 double multiplier) {
    cad::Palette& palette = target.palette;
    const double baseAngle = static_cast<double>(geom::PointAngle(start, end));
    const double baseLength = static_cast<double>(geom::PointDistance(start, end));
    double sideA = palette.SideA() * multiplier;
    double sideB = palette.SideB() * multiplier;
    if (geom::PointDistance(at, end) < geom::PointDistance(at, start)) {
        std::swap(sideA, sideB);  // side a starts at the end nearer the pick
    }
    if (geom::AreaFromSides(baseLength, sideA, sideB) <= 0) {
        palette.ShowMessage(kMessageCaption, kMessageNoTriangle);
        cad::BringCadToFront(target.session);
        return;
    }

    const std::optional<TAcadPoint> side = ApexSide(target, at, baseAngle, reach);
    if (!side) {
        return;
    }
    TAcadPoint left;
    TAcadPoint right;
    if (geom::ApexFromSides(start, end, left, sideA, sideB, right) != 2) {
        return;  // too flat to build, though the lengths passed the area test
    }
    const TAcadPoint apex =
        geom::PointDistance(right, *side) < geom::PointDistance(left, *side) ? right : left;

    const geom::TAcadTriangle triangle{start, end, apex};
    palette.SetLastBaseTriangle(triangle);
    const cad::AngleSettings angles = cad::ReadAngleSettings(target.document);
    target.session.LastTriangleIds.clear();
    target.session.LastTriangleRecording = true;
    palette.SetButton9Enabled(true);
    annotate::AnnotateTriangle(target, triangle, palette.AreaMethod() == 0, angles, scale,
                               textHeight);
}

// The flip's apex: the mirror of the last apex across the perpendicular bisector of the base, on
// the same side of the base. None when either rebuild fails.
std::optional<TAcadPoint> FlippedApex(const geom::TAcadTriangle& last) {
    const double a0 = static_cast<double>(geom::PointDistance(last.p1, last.p3));
    const double b0 = static_cast<double>(geom::PointDistance(last.p2, last.p3));
    const auto nearerLast = [&](const TAcadPoint& first, const TAcadPoint& second) {
        return geom::PointDistance(second, last.p3) < geom::PointDistance(first, last.p3) ? second
                                                                                          : first;
    };
    TAcadPoint x1, x2, y1, y2;
    const int rebuilt = geom::ApexFromSides(last.p1, last.p2, x1, a0, b0, x2);
    const int exchanged = geom::ApexFromSides(last.p1, last.p2, y1, b0, a0, y2);
    if (rebuilt != 2 || exchanged != 2) {
        return std::nullopt;
    }
    const TAcadPoint current = nearerLast(x1, x2);
    const TAcadPoint flipped = nearerLast(y1, y2);
    return geom::PointDistance(current, last.p3) <= geom::PointDistance(flipped, last.p3) ? flipped
                                                                                          : current;
}

void FlipLastTriangle(cad::CadSession& session, cad::Palette& palette, cad::Document& document) {
    const double textHeight = palette.SideTextHeight();
    const double scale = palette.ScaleFactor();
    const bool threeSideMode = palette.AreaMethod() == 0;
    const cad::AngleSettings angles = cad::ReadAngleSettings(document);

    geom::TAcadTriangle triangle = palette.LastBaseTriangle();
    const std::optional<TAcadPoint> apex = FlippedApex(triangle);
    if (!apex) {
        return;
    }
    triangle.p3 = *apex;
    palette.SetLastBaseTriangle(triangle);
    palette.SetCounter(palette.Counter() - 1);  // the rebuilt triangle keeps its number

    bool erasedAll = true;
    if (session.LastTriangleRecording && !session.LastTriangleIds.empty()) {
        for (const cad::ObjectId id : session.LastTriangleIds) {
            try {
                const std::shared_ptr<cad::Object> made = document.ObjectIdToObject(id);
                if (!made) {
                    throw cad::AutomationError("no object has that id");
                }
                made->Delete();
            } catch (const std::exception&) {
                erasedAll = false;  // erased by the user meanwhile; the rest still go
            }
        }
    }
    // Entities that could not be erased would be left behind by a further flip: stop recording.
    session.LastTriangleRecording = erasedAll;
    session.LastTriangleIds.clear();
    annotate::AnnotateTriangle({document, palette, session}, triangle, threeSideMode, angles, scale,
                               textHeight);
}

}  // namespace

void BuildBaseLineTriangle(const Target& target, const TAcadPoint& p, const TAcadPoint& a,
                           const TAcadPoint& b) {
    const double textHeight = target.palette.SideTextHeight();
    const double scale = target.palette.ScaleFactor();
    const double multiplier = target.palette.SideMultiplier();
    if (!cad::IsCadRunning(target.session)) {
        return;
    }
    const double reach =
        cad::VariantToDouble(target.document.GetVariable("VIEWSIZE")) * kProbeReachPerViewSize;
    const std::string currentLayer =
        WithoutDoubleQuotes(cad::VariantToString(target.document.GetVariable("CLAYER")));

    BuildOnBase(target, p, a, b, reach, textHeight, scale, multiplier);

    // A name that cannot be typed safely is not typed at all, so no part of it becomes a command.
    if (const std::optional<std::string> typed = cad::LayerRestoreText(currentLayer)) {
        target.session.Channel().TypeToCommandLine(*typed);
    }
}

void Button1Click(cad::CadSession& session, cad::Palette& palette) {
    std::optional<BaseLine> base;
    cad::CadOperationFrame(
        session, palette, cad::kButton1ClickFrame,
        [&](cad::Document& document) { base = PickBaseLine(document); },
        [&](cad::Document& document) {
            if (base) {
                BuildBaseLineTriangle({document, palette, session}, base->at, base->start,
                                      base->end);
            }
        });
}

void Button9Click(cad::CadSession& session, cad::Palette& palette) {
    cad::CadOperationFrame(session, palette, cad::kButton9ClickFrame, [&](cad::Document& document) {
        FlipLastTriangle(session, palette, document);
    });
}

}  // namespace tools
