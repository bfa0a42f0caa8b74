// The segment of a pick.
#include "tools/picked_segment.h"

#include "annotate/target.h"
#include "cad/polyline_segment.h"

namespace tools {

// Branches on the entity's class name: a line gives its own two ends and no foot, a lightweight
// polyline gives the segment found near the pick point with its foot, and anything else gives
// none.
std::optional<PickedSegment> SegmentOfPick(cad::Document& document, const cad::PickedEntity& pick) {
    // An empty pick becomes cad::Cancelled rather than an empty result, so it leaves the caller
    // instead of looking like a wrong entity.
    if (!pick.entity) {
        throw cad::Cancelled("nothing was picked");
    }
    if (pick.entity->EntityName() == "AcDbLine") {
        const auto line = cad::As<cad::Line>(pick.entity);
        return PickedSegment{annotate::ToAcadPoint(line->StartPoint()),
                             annotate::ToAcadPoint(line->EndPoint()),
                             annotate::ToAcadPoint(pick.pickPoint), std::nullopt};
    }
    if (pick.entity->EntityName() == "AcDbPolyline") {
        const auto polyline = cad::As<cad::LWPolyline>(pick.entity);
        const auto segment = cad::PickedPolylineSegment(document, *polyline, pick.pickPoint);
        if (!segment) {
            return std::nullopt;
        }
        return PickedSegment{segment->segSt, segment->segEd, annotate::ToAcadPoint(pick.pickPoint),
                             segment->foot};
    }
    return std::nullopt;
}

std::optional<PickedSegment> PickSegment(cad::Document& document, const char* prompt) {
    const cad::PickedEntity pick = document.Utility()->GetEntity(prompt);
    return SegmentOfPick(document, pick);
}

}  // namespace tools
