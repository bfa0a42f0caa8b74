// View arithmetic: fitting, zooming about a point, panning.
#include "ui/qt/render/view_transform.h"

#include <algorithm>
#include <cmath>

namespace qt {
namespace {

// Far beyond any drawing's precision; keeps a runaway wheel from reaching zero or infinity.
constexpr double kMinScale = 1e-12;
constexpr double kMaxScale = 1e12;

// A non-finite scale, such as one from a NaN or infinite zoom factor, resets to 1 pixel per unit
// rather than being clamped to an end of the range.
double ClampScale(double scale) {
    if (!std::isfinite(scale)) {
        return 1.0;
    }
    return std::clamp(scale, kMinScale, kMaxScale);
}

// Keeps both sides at least one pixel, so a collapsed or zero-sized widget still has a positive
// height to divide by and a centre to map from.
QSizeF AtLeastOnePixel(QSizeF viewport) {
    return {std::max(1.0, viewport.width()), std::max(1.0, viewport.height())};
}

}  // namespace

ViewTransform::ViewTransform(host::Vec2 center, double pixelsPerUnit, QSizeF viewport)
    : center_(center), scale_(ClampScale(pixelsPerUnit)), viewport_(AtLeastOnePixel(viewport)) {}

// Pixels per unit is the viewport height over the drawing height shown: 600 px showing 50 units
// gives 12. A zero or negative height gives 1.
ViewTransform ViewTransform::FromViewSize(host::Vec2 center, double viewHeight, QSizeF viewport) {
    const QSizeF size = AtLeastOnePixel(viewport);
    return {center, viewHeight > 0.0 ? size.height() / viewHeight : 1.0, size};
}

ViewTransform ViewTransform::Fit(const host::Box2& box, QSizeF viewport, double margin) {
    const QSizeF size = AtLeastOnePixel(viewport);
    if (box.IsEmpty() || !std::isfinite(box.min.x) || !std::isfinite(box.max.x) ||
        !std::isfinite(box.min.y) || !std::isfinite(box.max.y)) {
        return {{0.0, 0.0}, 1.0, size};
    }
    const host::Vec2 center{(box.min.x + box.max.x) / 2.0, (box.min.y + box.max.y) / 2.0};
    // The margin is clamped to 0..0.45, so at least a tenth of each side stays usable.
    const double usable = std::max(0.0, 1.0 - 2.0 * std::clamp(margin, 0.0, 0.45));
    const double width = box.max.x - box.min.x;
    const double height = box.max.y - box.min.y;
    double scale = 0.0;
    if (width > 0.0) {
        scale = size.width() * usable / width;
    }
    // Example: a box 100 by 50 in an 800 by 600 viewport with margin 0.05 gives 720/100 = 7.2 by
    // width and 540/50 = 10.8 by height. The smaller, 7.2, wins so both sides fit. A side of zero
    // extent is skipped and does not limit the scale.
    if (height > 0.0) {
        const double byHeight = size.height() * usable / height;
        scale = scale > 0.0 ? std::min(scale, byHeight) : byHeight;
    }
    if (!(scale > 0.0)) {
        scale = std::min(size.width(), size.height()) * usable;  // one unit across
    }
    return {center, scale, size};
}

// The inverse of ToDevice. The y term is subtracted because device y grows downward while drawing
// y grows upward.
host::Vec2 ViewTransform::ToDrawing(QPointF p) const {
    return {center_.x + (p.x() - viewport_.width() / 2.0) / scale_,
            center_.y - (p.y() - viewport_.height() / 2.0) / scale_};
}

// The viewport's opposite corners, taken to drawing units, bound everything it shows.
host::Box2 ViewTransform::VisibleBox() const {
    host::Box2 box;
    box.Add(ToDrawing({0.0, 0.0}));
    box.Add(ToDrawing({viewport_.width(), viewport_.height()}));
    return box;
}

// Example: at 2 px per unit, a point 100 px right of the viewport centre is 50 units right of
// center_. Zooming by 2 gives 4 px per unit, and the new centre lies 25 units left of that point,
// so the point still lands 100 px right.
ViewTransform ViewTransform::ZoomedAt(QPointF device, double factor) const {
    const host::Vec2 fixed = ToDrawing(device);
    const double scale = ClampScale(scale_ * factor);
    // The new centre puts fixed back under the device point.
    const host::Vec2 center{fixed.x - (device.x() - viewport_.width() / 2.0) / scale,
                            fixed.y + (device.y() - viewport_.height() / 2.0) / scale};
    return {center, scale, viewport_};
}

// Dragging 10 px right at 2 px per unit moves the centre 5 units left, so the drawing follows the
// pointer. The sign for y is reversed because the two y axes point opposite ways.
ViewTransform ViewTransform::PannedBy(QPointF deviceDelta) const {
    return {{center_.x - deviceDelta.x() / scale_, center_.y + deviceDelta.y() / scale_},
            scale_,
            viewport_};
}

}  // namespace qt
