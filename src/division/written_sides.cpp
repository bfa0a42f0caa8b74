// The sides whose length a division has written, found again by their end points.
#include "division/written_sides.h"

#include <cmath>
#include <utility>

#include "geom/geometry.h"

namespace division {
namespace {

// Cells are this many tolerances wide: points that match lie in the same or neighbouring cells,
// and a neighbour is looked in only for a point within the tolerance of the cell's edge.
constexpr long double kCellTolerances = 64;
constexpr long double kMargin = 0.05L;

}  // namespace

WrittenSides::WrittenSides(double tolerance)
    : tolerance_(tolerance),
      cellSize_(kCellTolerances * static_cast<long double>(tolerance)),
      reach_(1 / kCellTolerances + kMargin) {}

bool WrittenSides::CellOf(geom::TAcadPoint p, Cell& cell) const {
    CellSpan x, y;
    if (!Spans(p, x, y)) {
        return false;
    }
    cell = {x.cell, y.cell};
    return true;
}

// A point's cell spans on both axes; false where either has none. The margin in reach_ covers
// the rounding of the quotient.
bool WrittenSides::Spans(geom::TAcadPoint p, CellSpan& x, CellSpan& y) const {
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

bool WrittenSides::Joins(const geom::TAcadLine& side, geom::TAcadPoint a,
                         geom::TAcadPoint b) const {
    return geom::HasSegment(a, b, std::span(&side, 1), 1, tolerance_);
}

bool WrittenSides::Has(geom::TAcadPoint a, geom::TAcadPoint b) const {
    for (const int i : unindexed_) {
        if (Joins(sides_[i], a, b)) {
            return true;
        }
    }
    // A side matching forwards starts near a, one matching backwards near b.
    for (const geom::TAcadPoint end : {a, b}) {
        CellSpan x, y;
        if (!Spans(end, x, y)) {
            continue;
        }
        for (int dx = x.first; dx <= x.last; ++dx) {
            for (int dy = y.first; dy <= y.last; ++dy) {
                const int* latest = byStart_.Find({x.cell + dx, y.cell + dy});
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
    return false;
}

void WrittenSides::Add(geom::TAcadPoint st, geom::TAcadPoint ed) {
    const int index = static_cast<int>(sides_.size());
    sides_.push_back({st, ed});
    next_.push_back(-1);
    Cell cell;
    if (CellOf(st, cell)) {
        const auto [latest, added] = byStart_.TryEmplace(cell, index);
        if (!added) {
            next_.back() = std::exchange(*latest, index);
        }
    } else {
        unindexed_.push_back(index);
    }
}

}  // namespace division
