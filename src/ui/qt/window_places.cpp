// Placing windows on the screens.
#include "ui/qt/window_places.h"

#include <algorithm>
#include <limits>

namespace qt {
namespace {

// This much of the title bar must be on a screen for the user to reach it with the mouse.
constexpr int kGripWidth = 48;
constexpr int kGripHeight = 16;

// QRect's right and bottom are inclusive, hence the +1. The max keeps a window larger than the
// area pinned to the area's left or top edge, instead of handing clamp an inverted range.
QPoint Clamped(QPoint at, const QSize& size, const QRect& area) {
    const int x =
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    const int y =
        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    return {x, y};
}

// This is the squared gap between the rectangles, taken along each axis and zero on an axis where
// they overlap. A frame 10 px right of an area and 20 px below it gives 100 + 400 = 500.
long long DistanceSquared(const QRect& frame, const QRect& area) {
    const auto gap = [](int low, int high, int from, int to) -> long long {
        return from > high ? from - high : low > to ? low - to : 0;
    };
    const long long dx = gap(area.left(), area.right(), frame.left(), frame.right());
    const long long dy = gap(area.top(), area.bottom(), frame.top(), frame.bottom());
    return dx * dx + dy * dy;
}

}  // namespace

// Example: an owner spanning x 0..799 puts the right candidate at 800, and a 200-wide window fits
// there if the area reaches x 999. Otherwise the left side is tried, and last the window is put
// flush inside owner's right edge. Every result is then clamped into the area.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& area) {
    const QPoint right(owner.right() + 1, owner.top());
    if (right.x() + size.width() <= area.right() + 1) {
        return Clamped(right, size, area);
    }
    const QPoint left(owner.left() - size.width(), owner.top());
    if (left.x() >= area.left()) {
        return Clamped(left, size, area);
    }
    return Clamped(QPoint(owner.right() + 1 - size.width(), owner.top()), size, area);
}

QRect OntoScreen(const QRect& frame, const QList<QRect>& areas) {
    // The grip is the frame's top-left corner, up to 48 by 16 px. It is smaller for a tiny frame
    // but never empty.
    const QRect grip(frame.topLeft(), QSize(std::min(kGripWidth, std::max(1, frame.width())),
                                            std::min(kGripHeight, std::max(1, frame.height()))));
    const QRect* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& area : areas) {
        // When the whole grip lies in one area, the frame comes back untouched, even if other
        // parts of it are off every screen.
        if (area.contains(grip)) {
            return frame;
        }
        // The strict less-than keeps the first of several equally near areas.
        if (const long long distance = DistanceSquared(frame, area); distance < best) {
            best = distance;
            nearest = &area;
        }
    }
    if (nearest == nullptr) {
        return frame;
    }
    // The frame is shrunk to the chosen area before its corner is clamped, so the result lies
    // wholly inside that area.
    const QSize size(std::min(frame.width(), nearest->width()),
                     std::min(frame.height(), nearest->height()));
    return {Clamped(frame.topLeft(), size, *nearest), size};
}

}  // namespace qt
