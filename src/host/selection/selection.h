// The selection engine: which entities a window, a crossing window, a fence, a polygon or a pick
// takes, with the filters of the automation interface.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/model/drawing.h"
#include "host/selection/wildcard.h"

namespace host {

// A selection filter: group code 0 (entity type), 8 (layer) or 2 (block name of a reference),
// each a wildcard pattern list (wildcard.h) matched ignoring ASCII case. All tests must pass.
class EntityFilter {
  public:
    EntityFilter() = default;  // takes every entity
    // Throws cad::AutomationError for other group codes or values that are not texts.
    explicit EntityFilter(const cad::GroupData& filter);
    bool Accepts(const Entity& entity) const;

  private:
    std::vector<std::pair<int, WildcardPattern>> tests_;
};

// Spatial selections look at model space; results are ids in drawing order.
// Window: entities wholly inside. Crossing: entities inside or crossing the boundary.
std::vector<ObjectId> SelectWindow(const Drawing& drawing, const Point3& corner1,
                                   const Point3& corner2, const EntityFilter& filter);
std::vector<ObjectId> SelectCrossing(const Drawing& drawing, const Point3& corner1,
                                     const Point3& corner2, const EntityFilter& filter);
std::vector<ObjectId> SelectWindowPolygon(const Drawing& drawing,
                                          const std::vector<Point3>& polygon,
                                          const EntityFilter& filter);
std::vector<ObjectId> SelectCrossingPolygon(const Drawing& drawing,
                                            const std::vector<Point3>& polygon,
                                            const EntityFilter& filter);
// Entities the open path through the points meets.
std::vector<ObjectId> SelectFence(const Drawing& drawing, const std::vector<Point3>& fence,
                                  const EntityFilter& filter);
// Every live entity of model and paper space.
std::vector<ObjectId> SelectAll(const Drawing& drawing, const EntityFilter& filter);
// The last entity (Drawing::LastEntity) when the filter takes it; 0 otherwise.
ObjectId SelectLast(const Drawing& drawing, const EntityFilter& filter);

// The pick box: half its side is PICKBOX pixels at the view's scale, VIEWSIZE drawing units over
// SCREENSIZE's height in pixels (3 × 297 / 800 in a new drawing).
double PickAperture(const Drawing& drawing);
// The entity a pick at the point takes: among those meeting the square of half side aperture
// around it, the nearest; of equally near ones the newest, a hatch behind all others. 0 when
// none.
ObjectId PickAt(const Drawing& drawing, const Point3& point, double aperture,
                const EntityFilter& filter);

// Appends the ids the list does not hold yet, in their order. Linear in both: a selection of a
// whole map adds tens of thousands of ids at once.
void AppendUnique(std::vector<ObjectId>& into, const std::vector<ObjectId>& ids);

}  // namespace host
