// The mapping between drawing coordinates (y up) and device pixels (y down) of one view.
#pragma once

#include <QPointF>
#include <QSizeF>

#include "host/model/geometry.h"

namespace qt {

// A uniform scale about a view centre: the drawing point center shows in the middle of the
// viewport, one drawing unit spans pixelsPerUnit pixels.
class ViewTransform {
  public:
    ViewTransform() = default;
    ViewTransform(host::Vec2 center, double pixelsPerUnit, QSizeF viewport);

    // The view the host keeps as VIEWCTR and VIEWSIZE (the drawing height shown).
    static ViewTransform FromViewSize(host::Vec2 center, double viewHeight, QSizeF viewport);
    // The view showing box whole, with margin (a fraction of the viewport) on every side. An
    // empty box gives the unit view around the origin; a box of no extent, one unit around it.
    static ViewTransform Fit(const host::Box2& box, QSizeF viewport, double margin = 0.05);

    QPointF ToDevice(host::Vec2 p) const {
        return {(p.x - center_.x) * scale_ + viewport_.width() / 2.0,
                viewport_.height() / 2.0 - (p.y - center_.y) * scale_};
    }
    host::Vec2 ToDrawing(QPointF p) const;
    // The drawing box the viewport shows.
    host::Box2 VisibleBox() const;

    host::Vec2 Center() const { return center_; }
    double PixelsPerUnit() const { return scale_; }
    QSizeF Viewport() const { return viewport_; }
    double ViewHeight() const { return viewport_.height() / scale_; }

    // The same view after scaling by factor about a device point, which keeps its drawing point.
    ViewTransform ZoomedAt(QPointF device, double factor) const;
    // The same view with the drawing dragged by a device offset.
    ViewTransform PannedBy(QPointF deviceDelta) const;
    ViewTransform Resized(QSizeF viewport) const { return {center_, scale_, viewport}; }

  private:
    host::Vec2 center_{0.0, 0.0};
    double scale_ = 1.0;
    QSizeF viewport_{1.0, 1.0};
};

}  // namespace qt
