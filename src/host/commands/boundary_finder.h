// The hook BOUNDARY runs: the search for the closed boundary around a point. The finder itself
// lives apart and is installed into the editor; without one, BOUNDARY fails with a clear error.
#pragma once

#include <vector>

#include "host/model/drawing.h"

namespace host {

struct BoundaryOptions {
    bool islandDetection = true;
};

class BoundaryFinder {
  public:
    virtual ~BoundaryFinder() = default;
    // The closed boundaries around the internal point, in model space: the outer one first, then
    // islands when detection is on. Empty when the point lies in no closed area. A finder may
    // cache its work per Drawing::GeometryRevision().
    virtual std::vector<LwPolylineData> FindBoundaries(const Drawing& drawing,
                                                       const Point3& internalPoint,
                                                       const BoundaryOptions& options) = 0;
};

}  // namespace host
