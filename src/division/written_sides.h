// The sides whose length a division has written, found again by their end points.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "division/cell_map.h"
#include "geom/acad_types.h"

namespace division {

// Written sides are matched in either direction, each end within this on x and on y.
inline constexpr double kSideTolerance = 0.001;

// Sides in the order written. Has answers as geom::HasSegment over all of them would, through a
// hash of the pair of grid cells a side's ends lie in instead of a scan. Cells are many
// tolerances wide, so a look-up mostly probes one pair each way and meets only sides that join
// both ends' cells.
class WrittenSides {
  public:
    explicit WrittenSides(double tolerance = kSideTolerance);

    // Whether a written side joins a and b, in either direction.
    bool Has(geom::TAcadPoint a, geom::TAcadPoint b) const;
    void Add(geom::TAcadPoint st, geom::TAcadPoint ed);
    // Room for `count` sides without moving the ones written.
    void Reserve(std::size_t count) {
        sides_.reserve(count);
        next_.reserve(count);
    }
    std::span<const geom::TAcadLine> Sides() const { return sides_; }

  private:
    // False for a coordinate too large (or not finite) to have a cell.
    bool Spans(const geom::TAcadPoint& p, CellSpan& x, CellSpan& y) const;
    bool Joins(const geom::TAcadLine& side, const geom::TAcadPoint& a,
               const geom::TAcadPoint& b) const;
    // Whether a side from `from`'s cells to `to`'s cells joins a and b.
    bool Probe(const CellSpan (&from)[2], const CellSpan (&to)[2], const geom::TAcadPoint& a,
               const geom::TAcadPoint& b) const;

    double tolerance_;
    long double cellSize_;
    long double reach_;  // the tolerance in cells, with a margin for the quotient's rounding
    std::vector<geom::TAcadLine> sides_;
    // The latest side from each cell to each cell; next_ links each side to the one before with
    // the same cells.
    CellMap<int, CellPairKey> byCells_;
    std::vector<int> next_;
    std::vector<int> unindexed_;  // sides with an end near or past the cells' limit
};

}  // namespace division
