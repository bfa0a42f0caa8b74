// The sides whose length a division has written, found again by their end points.
#include "division/written_sides.h"

#include <cmath>
#include <utility>

namespace division {
namespace {

// Cells are this many tolerances wide: points that match lie in the same or neighbouring cells,
// and a neighbour is looked in only for a point within the tolerance of the cell's edge.
constexpr long double kCellTolerances = 64;
constexpr long double kMargin = 0.05L;
// A side is indexed only with every end's cell well inside the cells' limit: a point past it has
// no cell, and the sides it may match, a fraction of a cell away, are then all unindexed.
constexpr std::int64_t kIndexedCells = 999'999'999'999'990;

bool Indexed(const CellSpan& span) {
    return span.cell < kIndexedCells && span.cell > -kIndexedCells;
}

bool Near(const geom::TAcadPoint& a, const geom::TAcadPoint& b, long double tolerance) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

}  // namespace

WrittenSides::WrittenSides(double tolerance)
    : tolerance_(tolerance),
      cellSize_(kCellTolerances * static_cast<long double>(tolerance)),
      reach_(1 / kCellTolerances + kMargin) {}

// A point's cell spans on both axes; false where either has none. The margin in reach_ covers
// the rounding of the quotient.
bool WrittenSides::Spans(const geom::TAcadPoint& p, CellSpan& x, CellSpan& y) const {
    if (!(cellSize_ > 0)) {
        return false;
    }
    const std::optional<CellSpan> sx = CellSpanOf(p.x, cellSize_, reach_);
    const std::optional<CellSpan> sy = CellSpanOf(p.y, cellSize_, reach_);
    if (!sx || !sy) {
        return false;
    }
    x = *sx;
    y = *sy;
    return true;
}

// As geom::HasSegment on the one side.
bool WrittenSides::Joins(const geom::TAcadLine& side, const geom::TAcadPoint& a,
                         const geom::TAcadPoint& b) const {
    const long double tolerance = tolerance_;
    return (Near(a, side.st, tolerance) && Near(b, side.ed, tolerance)) ||
           (Near(a, side.ed, tolerance) && Near(b, side.st, tolerance));
}

bool WrittenSides::Probe(const CellSpan (&from)[2], const CellSpan (&to)[2],
                         const geom::TAcadPoint& a, const geom::TAcadPoint& b) const {
    for (int fx = from[0].first; fx <= from[0].last; ++fx) {
        for (int fy = from[1].first; fy <= from[1].last; ++fy) {
            const CellKey start{from[0].cell + fx, from[1].cell + fy};
            for (int tx = to[0].first; tx <= to[0].last; ++tx) {
                for (int ty = to[1].first; ty <= to[1].last; ++ty) {
                    const int* latest = byCells_.Find({start, {to[0].cell + tx, to[1].cell + ty}});
                    if (latest == nullptr) {
                        continue;
                    }
                    for (int i = *latest; i >= 0; i = next_[static_cast<std::size_t>(i)]) {
                        if (Joins(sides_[static_cast<std::size_t>(i)], a, b)) {
                            return true;
                        }
                    }
                }
            }
        }
    }
    return false;
}

bool WrittenSides::Has(geom::TAcadPoint a, geom::TAcadPoint b) const {
    for (const int i : unindexed_) {
        if (Joins(sides_[static_cast<std::size_t>(i)], a, b)) {
            return true;
        }
    }
    // A point with no cell matches only unindexed sides.
    CellSpan sa[2], sb[2];
    if (byCells_.Size() == 0 || !Spans(a, sa[0], sa[1]) || !Spans(b, sb[0], sb[1])) {
        return false;
    }
    // A side matching forwards runs from a's cells to b's, one matching backwards the other way.
    return Probe(sa, sb, a, b) || Probe(sb, sa, a, b);
}

void WrittenSides::Add(geom::TAcadPoint st, geom::TAcadPoint ed) {
    const int index = static_cast<int>(sides_.size());
    sides_.push_back({st, ed});
    next_.push_back(-1);
    CellSpan s[2], e[2];
    if (Spans(st, s[0], s[1]) && Spans(ed, e[0], e[1]) && Indexed(s[0]) && Indexed(s[1]) &&
        Indexed(e[0]) && Indexed(e[1])) {
        const auto [latest, added] =
            byCells_.TryEmplace({{s[0].cell, s[1].cell}, {e[0].cell, e[1].cell}}, index);
        if (!added) {
            next_.back() = std::exchange(*latest, index);
        }
    } else {
        unindexed_.push_back(index);
    }
}

}  // namespace division
