// The embedded host's boundary finder: the closed region around a point, bounded by the
// drawing's lines, polyline segments, circles and arcs, as one closed polyline.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/boundary/faces.h"
#include "host/boundary/noding.h"
#include "host/boundary/plan_segments.h"
#include "host/commands/boundary_finder.h"
#include "host/input/editor.h"

namespace host::boundary {

// The faces of one state of a drawing, ready for any number of picks.
class Arrangement {
  public:
    explicit Arrangement(const std::vector<Segment>& segments);
    explicit Arrangement(const PlanCurves& pieces);

    // The outer boundary of the smallest face holding the point, counter-clockwise from its
    // lowest (then leftmost) vertex, without repeated vertices or vertices on a straight run;
    // each stretch along one arc is one bulged segment. None when the point lies in no bounded
    // face.
    std::optional<LwPolylineData> OuterBoundaryAround(Vec2 point) const;

    const PlanarGraph& Graph() const { return graph_; }
    const std::vector<FaceRing>& Faces() const { return faces_; }
    const FaceDiagnostics& Diagnostics() const { return diagnostics_; }

  private:
    std::vector<int> SimpleLoopAround(const FaceRing& face, Vec2 point) const;
    std::vector<LwVertex> Vertices(const std::vector<int>& loop) const;

    std::vector<Arc> arcs_;  // relative to the graph's origin
    PlanarGraph graph_;
    FaceDiagnostics diagnostics_;  // filled while the faces are found, so declared before them
    std::vector<FaceRing> faces_;
};

// Builds the arrangement of a drawing once per geometry revision (and layer visibility) and
// answers picks from it. The cache knows a drawing by its address: install one finder per editor.
// Only the region's outer boundary is returned, whatever the island option: the palette takes the
// drawing's last entity as the region, so an island's polyline after it would be taken for the
// area.
class RegionBoundaryFinder : public BoundaryFinder {
  public:
    std::vector<LwPolylineData> FindBoundaries(const Drawing& drawing, const Point3& internalPoint,
                                               const BoundaryOptions& options) override;

    // The arrangement of the drawing's current state, built now or taken from the cache.
    std::shared_ptr<const Arrangement> ArrangementOf(const Drawing& drawing);
    // How many arrangements were built: the cache's misses.
    int Builds() const { return builds_; }

  private:
    struct Key {
        const Drawing* drawing = nullptr;
        std::uint64_t geometryRevision = 0;
        std::uint64_t layers = 0;
        ObjectId maxId = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    Key key_;
    std::shared_ptr<const Arrangement> cached_;
    int builds_ = 0;
};

// Installs a new finder into the editor, so that its BOUNDARY command works; returns it.
std::shared_ptr<RegionBoundaryFinder> InstallBoundaryFinder(Editor& editor);

}  // namespace host::boundary
