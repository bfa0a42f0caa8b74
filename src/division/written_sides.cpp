// The sides whose length a division has written, found again by their end points.
#include "division/written_sides.h"

#include <cmath>

#include "geom/geometry.h"

namespace division {
namespace {

// Cells are twice the tolerance wide, so points that match lie in the same or neighbouring cells
// whatever the rounding of the division by the cell size. Beyond this a cell's number would not
// fit its integer.
constexpr long double kMaxCell = 1e18L;

}  // namespace

WrittenSides::WrittenSides(double tolerance)
    : tolerance_(tolerance), cellSize_(2 * static_cast<long double>(tolerance)) {}

bool WrittenSides::CellOf(geom::TAcadPoint p, Cell& cell) const {
    if (!(cellSize_ > 0)) {
        return false;
    }
    const long double x = std::floor(p.x / cellSize_);
    const long double y = std::floor(p.y / cellSize_);
    // Also false for NaN, which matches nothing.
    if (!(std::fabs(x) < kMaxCell && std::fabs(y) < kMaxCell)) {
        return false;
    }
    cell = {static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)};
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
        Cell centre;
        if (!CellOf(end, centre)) {
            continue;
        }
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = byStart_.find({centre.x + dx, centre.y + dy});
                if (it == byStart_.end()) {
                    continue;
                }
                for (const int i : it->second) {
                    if (Joins(sides_[i], a, b)) {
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
    Cell cell;
    if (CellOf(st, cell)) {
        byStart_[cell].push_back(index);
    } else {
        unindexed_.push_back(index);
    }
}

}  // namespace division
