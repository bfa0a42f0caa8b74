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
// hash of the start points' grid cells instead of a scan. Cells are many tolerances wide, so a
// look-up mostly probes one cell per end.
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
    using Cell = CellKey;

    // False for a coordinate too large (or not finite) to have a cell.
    bool CellOf(geom::TAcadPoint p, Cell& cell) const;
    bool Spans(geom::TAcadPoint p, CellSpan& x, CellSpan& y) const;
    bool Joins(const geom::TAcadLine& side, geom::TAcadPoint a, geom::TAcadPoint b) const;

    double tolerance_;
    long double cellSize_;
    long double reach_;  // the tolerance in cells, with a margin for the quotient's rounding
    std::vector<geom::TAcadLine> sides_;
    // The latest side starting in each cell; next_ links each side to the one before in its cell.
    CellMap<int> byStart_;
    std::vector<int> next_;
    std::vector<int> unindexed_;  // sides whose start has no cell, tried on every look-up
};

}  // namespace division
