// The uniform hash grid.
#include "host/model/spatial_index.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// Cell coordinates are clamped to ±2^30 so that conversion never overflows; far-away entities
// then share border cells, which costs time, never correctness.
std::int64_t CellOf(double coordinate, double cellSize) {
    const double c = std::floor(coordinate / cellSize);
    if (!(c > -1073741824.0)) {
        return -1073741824;
    }
    if (!(c < 1073741824.0)) {
        return 1073741824;
    }
    return static_cast<std::int64_t>(c);
}

template <typename T, typename IdOf>
void RemoveId(std::vector<T>& items, ObjectId id, IdOf idOf) {
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const T& item) { return idOf(item) == id; });
    if (it != items.end()) {
        *it = items.back();
        items.pop_back();
    }
}

}  // namespace

SpatialIndex::SpatialIndex(double cellSize) : cellSize_(cellSize > 0.0 ? cellSize : 1.0) {}

std::uint64_t SpatialIndex::Key(std::int64_t x, std::int64_t y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) |
           static_cast<std::uint32_t>(y);
}

SpatialIndex::CellRange SpatialIndex::RangeOf(const Box2& box) const {
    return {CellOf(box.min.x, cellSize_), CellOf(box.min.y, cellSize_),
            CellOf(box.max.x, cellSize_), CellOf(box.max.y, cellSize_)};
}

void SpatialIndex::Insert(ObjectId id, const Box2& box) {
    Remove(id);
    if (box.IsEmpty()) {
        return;
    }
    boxes_.emplace(id, box);
    const CellRange r = RangeOf(box);
    if (r.Count() > kMaxCells || !std::isfinite(box.min.x) || !std::isfinite(box.max.x) ||
        !std::isfinite(box.min.y) || !std::isfinite(box.max.y)) {
        large_.push_back(id);
        return;
    }
    for (std::int64_t x = r.x0; x <= r.x1; ++x) {
        for (std::int64_t y = r.y0; y <= r.y1; ++y) {
            cells_[Key(x, y)].push_back({id, box, x == r.x0, y == r.y0});
        }
    }
}

void SpatialIndex::Remove(ObjectId id) {
    const auto it = boxes_.find(id);
    if (it == boxes_.end()) {
        return;
    }
    const Box2 box = it->second;
    boxes_.erase(it);
    const CellRange r = RangeOf(box);
    if (r.Count() > kMaxCells || !std::isfinite(box.min.x) || !std::isfinite(box.max.x) ||
        !std::isfinite(box.min.y) || !std::isfinite(box.max.y)) {
        RemoveId(large_, id, [](ObjectId item) { return item; });
        return;
    }
    for (std::int64_t x = r.x0; x <= r.x1; ++x) {
        for (std::int64_t y = r.y0; y <= r.y1; ++y) {
            const auto cell = cells_.find(Key(x, y));
            if (cell != cells_.end()) {
                RemoveId(cell->second, id, [](const Entry& item) { return item.id; });
                if (cell->second.empty()) {
                    cells_.erase(cell);
                }
            }
        }
    }
}

std::vector<ObjectId> SpatialIndex::Query(const Box2& box) const {
    std::vector<ObjectId> found;
    if (box.IsEmpty()) {
        return found;
    }
    const auto consider = [&](ObjectId id) {
        if (boxes_.at(id).Intersects(box)) {
            found.push_back(id);
        }
    };
    const CellRange r = RangeOf(box);
    // An entity spanning several cells is taken only in the cell holding the lower left corner
    // of its overlap with the query box, so it is found once.
    const auto scan = [&](std::int64_t x, std::int64_t y, const std::vector<Entry>& entries) {
        const bool leftmost = x == r.x0;
        const bool lowest = y == r.y0;
        for (const Entry& entry : entries) {
            // Both boxes are known not empty here; the plain comparisons are inlined.
            if (entry.box.min.x > box.max.x || box.min.x > entry.box.max.x ||
                entry.box.min.y > box.max.y || box.min.y > entry.box.max.y) {
                continue;
            }
            if ((leftmost || entry.firstColumn) && (lowest || entry.firstRow)) {
                found.push_back(entry.id);
            }
        }
    };
    if (r.Count() > static_cast<std::int64_t>(cells_.size())) {
        // Fewer cells than the box covers: every entity is looked at once.
        for (const auto& [id, entityBox] : boxes_) {
            if (entityBox.Intersects(box)) {
                found.push_back(id);
            }
        }
    } else {
        for (std::int64_t x = r.x0; x <= r.x1; ++x) {
            for (std::int64_t y = r.y0; y <= r.y1; ++y) {
                const auto cell = cells_.find(Key(x, y));
                if (cell != cells_.end()) {
                    scan(x, y, cell->second);
                }
            }
        }
        for (ObjectId id : large_) {
            consider(id);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace host
