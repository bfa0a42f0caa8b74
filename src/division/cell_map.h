// A hash of grid cells to values, open-addressed: a look-up reads one slot (mostly one cache
// line) where a node-based map chases a bucket and then its nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace division {

// Not packed into one word: clamped cell numbers may use all 64 bits.
struct CellKey {
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const CellKey&, const CellKey&) = default;
};

// A coordinate's cell along one axis, and the neighbours (-1 to 1) that a point within `reach`
// cells of it may lie in: the left one only near the cell's left edge, the right one only near
// its right edge.
struct CellSpan {
    std::int64_t cell = 0;
    int first = 0;
    int last = 0;
};

// 1.5 times the power of two whose unit in the last place is 1: added to a number of smaller
// magnitude and taken away again, it rounds the number to an integer.
constexpr long double RoundingShift() {
    long double shift = 1.5L;
    for (int d = 1; d < std::numeric_limits<long double>::digits; ++d) {
        shift *= 2;
    }
    return shift;
}

// What a span's reach adds to the tolerance in cells. Below 1e15 cells an extended-precision
// quotient, taken as a product with the cell size's reciprocal, is off by less than
// 1e15 * 2^-63 < 1.1e-4 cells, so two points within the tolerance have quotients less than the
// tolerance plus 2.2e-4 cells apart, however each was computed; a wider margin only makes more
// points look in their neighbours.
inline constexpr long double kCellRoundingMargin = 0.001L;

// Empty from cell number 1e15 on (and for NaN), where the quotient's rounding says little about
// where in its cell the coordinate lies. A product, not a quotient: a division takes several
// times as long.
inline std::optional<CellSpan> CellSpanOf(long double coordinate, long double cellsPerUnit,
                                          long double reach) {
    const long double quotient = coordinate * cellsPerUnit;
    // Where the floor lies within +-1e15 exclusive.
    if (!(quotient >= -999'999'999'999'999.0L && quotient < 1.0e15L)) {
        return std::nullopt;
    }
    // The floor without std::floor, which switches the x87 rounding mode there and back at a
    // cost of many divisions; the integer goes through double, exact below 2^53, for the same
    // reason.
    constexpr long double kShift = RoundingShift();
    long double floor = (quotient + kShift) - kShift;
    if (floor > quotient) {
        floor -= 1;
    }
    const long double fraction = quotient - floor;
    return CellSpan{static_cast<std::int64_t>(static_cast<double>(floor)),
                    fraction < reach ? -1 : 0, fraction > 1 - reach ? 1 : 0};
}

template <class Value>
class CellMap {
  public:
    // Room for `count` cells without growing.
    void Reserve(std::size_t count) {
        std::size_t capacity = 16;
        while (capacity < 2 * count) {
            capacity *= 2;
        }
        if (capacity > slots_.size()) {
            Rehash(capacity);
        }
    }

    const Value* Find(const CellKey& key) const {
        if (slots_.empty()) {
            return nullptr;
        }
        for (std::size_t i = Hash(key) & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (!slot.used) {
                return nullptr;
            }
            if (slot.key == key) {
                return &slot.value;
            }
        }
    }

    // Starts fetching the slot where a look-up of the cell begins.
    void Prefetch(const CellKey& key) const {
        if (!slots_.empty()) {
            __builtin_prefetch(&slots_[Hash(key) & mask_]);
        }
    }

    // The cell's value, `value` put in first when the cell had none; and whether it was put in.
    std::pair<Value*, bool> TryEmplace(const CellKey& key, const Value& value) {
        if (2 * (size_ + 1) > slots_.size()) {
            Rehash(slots_.empty() ? 16 : 2 * slots_.size());
        }
        for (std::size_t i = Hash(key) & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (!slot.used) {
                slot = {key, value, true};
                ++size_;
                return {&slot.value, true};
            }
            if (slot.key == key) {
                return {&slot.value, false};
            }
        }
    }

    std::size_t Size() const { return size_; }

  private:
    struct Slot {
        CellKey key;
        Value value{};
        bool used = false;
    };

    static std::size_t Hash(const CellKey& key) {
        std::uint64_t h = static_cast<std::uint64_t>(key.x) * 0x9E3779B97F4A7C15ULL;
        h ^= (static_cast<std::uint64_t>(key.y) + 0x7F4A7C159E3779B9ULL) * 0xC2B2AE3D27D4EB4FULL;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }

    void Rehash(std::size_t capacity) {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
        mask_ = capacity - 1;
        size_ = 0;
        for (const Slot& slot : old) {
            if (slot.used) {
                TryEmplace(slot.key, slot.value);
            }
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace division
