// The uniform hash grid.
#include "host/model/spatial_index.h"

#include <algorithm>
#include <bit>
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

// Ascending; many ids within a narrow range (a view over most of a drawing) are put in order by
// marking them in a bitmap of the range, in linear time.
void SortIds(std::vector<ObjectId>& ids) {
    if (ids.size() < 1024) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
    const ObjectId first = *low;
    const auto span = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(first);
    if (span / 16 > ids.size()) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    std::vector<std::uint64_t> marks(span / 64 + 1, 0);
    for (const ObjectId id : ids) {
        const auto offset = static_cast<std::uint64_t>(id) - static_cast<std::uint64_t>(first);
        marks[offset / 64] |= std::uint64_t{1} << (offset % 64);
    }
    std::size_t out = 0;
    for (std::size_t word = 0; word < marks.size(); ++word) {
        for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1) {
            ids[out++] = first + static_cast<ObjectId>(
                                     word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }
    ids.resize(out);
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

bool SpatialIndex::IsLarge(const Box2& box, const CellRange& range) const {
    return range.Count() > kMaxCells || !std::isfinite(box.min.x) || !std::isfinite(box.max.x) ||
           !std::isfinite(box.min.y) || !std::isfinite(box.max.y);
}

void SpatialIndex::PutInCells(ObjectId id, const Box2& box, const CellRange& r) const {
    for (std::int64_t x = r.x0; x <= r.x1; ++x) {
        for (std::int64_t y = r.y0; y <= r.y1; ++y) {
            cells_[Key(x, y)].push_back({id, box, x == r.x0, y == r.y0});
        }
    }
}

void SpatialIndex::BuildCells() const {
    cells_.reserve(boxes_.size());
    for (const Held& held : boxes_) {
        const CellRange r = RangeOf(held.box);
        if (!IsLarge(held.box, r)) {
            PutInCells(held.id, held.box, r);
        }
    }
    cellsBuilt_ = true;
}

void SpatialIndex::Insert(ObjectId id, const Box2& box) {
    Remove(id);
    if (box.IsEmpty()) {
        return;
    }
    const auto at = static_cast<std::size_t>(id);
    if (at >= slots_.size()) {
        slots_.resize(std::max(at + 1, 2 * slots_.size()), 0);
    }
    boxes_.push_back({id, box});
    slots_[at] = static_cast<std::uint32_t>(boxes_.size());
    const CellRange r = RangeOf(box);
    if (IsLarge(box, r)) {
        large_.push_back(id);
    } else if (cellsBuilt_) {
        PutInCells(id, box, r);
    }
}

void SpatialIndex::Reserve(std::size_t count, ObjectId largestId) {
    boxes_.reserve(count);
    if (largestId > 0 && static_cast<std::size_t>(largestId) >= slots_.size()) {
        slots_.resize(static_cast<std::size_t>(largestId) + 1, 0);
    }
}

void SpatialIndex::Remove(ObjectId id) {
    const std::uint32_t held = SlotOf(id);
    if (held == 0) {
        return;
    }
    const std::size_t slot = held - 1;
    const Box2 box = boxes_[slot].box;
    slots_[static_cast<std::size_t>(id)] = 0;
    if (slot + 1 != boxes_.size()) {
        boxes_[slot] = boxes_.back();
        slots_[static_cast<std::size_t>(boxes_[slot].id)] = held;
    }
    boxes_.pop_back();
    const CellRange r = RangeOf(box);
    if (IsLarge(box, r)) {
        RemoveId(large_, id, [](ObjectId item) { return item; });
        return;
    }
    if (!cellsBuilt_) {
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
        if (BoxOf(id).Intersects(box)) {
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
    // Cells not filled yet are about as many as the boxes, which a fresh index is sized for.
    const std::size_t cellCount = cellsBuilt_ ? cells_.size() : boxes_.size();
    if (r.Count() > static_cast<std::int64_t>(cellCount / 8)) {
        // The box covers much of the grid: reading every box in a row is quicker than finding
        // the cells and reading the boxes they share.
        for (const Held& held : boxes_) {
            if (held.box.min.x <= box.max.x && box.min.x <= held.box.max.x &&
                held.box.min.y <= box.max.y && box.min.y <= held.box.max.y) {
                found.push_back(held.id);
            }
        }
    } else {
        if (!cellsBuilt_) {
            BuildCells();
        }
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
    SortIds(found);
    return found;
}

}  // namespace host
