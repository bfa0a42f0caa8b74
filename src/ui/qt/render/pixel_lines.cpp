// Lines on the painter's pixel rule: 1/64-pixel fixed point, one pixel for each pixel centre
// along the major axis between the ends (each pushed out half a pixel by the cap), the minor
// coordinate taken where the line crosses that centre.
#include "ui/qt/render/pixel_lines.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace qt {

std::optional<PixelLines> PixelLines::Of(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image || painter.hasClipping() ||
        !painter.deviceTransform().isIdentity() || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.testRenderHint(QPainter::Antialiasing)) {
        return std::nullopt;
    }
    auto* image = static_cast<QImage*>(device);
    if ((image->format() != QImage::Format_ARGB32_Premultiplied &&
         image->format() != QImage::Format_RGB32) ||
        !image->isDetached() || image->bytesPerLine() % 4 != 0) {
        return std::nullopt;  // bits() would copy a shared image away from the painter's
    }
    return PixelLines(reinterpret_cast<QRgb*>(image->bits()), image->bytesPerLine() / 4,
                      image->width(), image->height());
}

PixelLines::PixelLines(QRgb* pixels, qsizetype stride, int width, int height)
    : pixels_(pixels), stride_(stride), width_(width), height_(height) {}

void PixelLines::Point(QPointF p, QRgb color) {
    if (!(std::fabs(p.x()) < 1e9) || !(std::fabs(p.y()) < 1e9)) {
        return;
    }
    Set(qRound(p.x()), qRound(p.y()), color);
}

namespace {

// Moves the ends onto [lo, hi] along the axis u, v following; false when the line lies wholly
// outside. The sums are the painter's, so the ends land in the same pixels.
bool ClipAxis(double& u1, double& v1, double& u2, double& v2, double lo, double hi) {
    if (u1 < lo) {
        if (u2 <= lo) {
            return false;
        }
        v1 += (v2 - v1) / (u2 - u1) * (lo - u1);
        u1 = lo;
    } else if (u1 > hi) {
        if (u2 >= hi) {
            return false;
        }
        v1 += (v2 - v1) / (u2 - u1) * (hi - u1);
        u1 = hi;
    }
    if (u2 < lo) {
        v2 += (v2 - v1) / (u2 - u1) * (lo - u2);
        u2 = lo;
    } else if (u2 > hi) {
        v2 += (v2 - v1) / (u2 - u1) * (hi - u2);
        u2 = hi;
    }
    return true;
}

}  // namespace

// The painter clips to the device grown by a pixel, the ends in the order x then y, so that a
// line ends in the same pixels whatever part of it is seen.
bool PixelLines::ClipToDevice(double& x1, double& y1, double& x2, double& y2) const {
    return ClipAxis(x1, y1, x2, y2, -1.0, width_ + 1.0) &&
           ClipAxis(y1, x1, y2, x2, -1.0, height_ + 1.0);
}

void PixelLines::Line(QPointF a, QPointF b, QRgb color) {
    if (a == b) {
        Point(a, color);
        return;
    }
    double x1 = a.x();
    double y1 = a.y();
    double x2 = b.x();
    double y2 = b.y();
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
        !ClipToDevice(x1, y1, x2, y2)) {
        return;
    }
    const int fx1 = static_cast<int>(x1 * 64.0);
    const int fy1 = static_cast<int>(y1 * 64.0);
    const int fx2 = static_cast<int>(x2 * 64.0);
    const int fy2 = static_cast<int>(y2 * 64.0);
    if (std::abs(fx2 - fx1) < std::abs(fy2 - fy1)) {
        Walk<true>(fy1, fy2, fx1, fx2, color);
    } else if (fx1 != fx2) {
        Walk<false>(fx1, fx2, fy1, fy2, color);
    }
}

template <bool Steep>
void PixelLines::Walk(int major1, int major2, int minor1, int minor2, QRgb color) {
    if (major1 > major2) {
        std::swap(major1, major2);
        std::swap(minor1, minor2);
    }
    // The minor coordinate in 16.16 and its change per pixel along the major axis.
    const std::int64_t step =
        (static_cast<std::int64_t>(minor2 - minor1) * 65536) / (major2 - major1);
    std::int64_t minor = static_cast<std::int64_t>(minor1) * 1024;
    major1 -= 32;
    minor -= step >> 1;
    major2 += 32;
    int major = (major1 + 32) >> 6;
    const int end = (major2 + 32) >> 6;
    if (major == end) {
        return;
    }
    // The painter takes a rising line at the first pixel centre and a falling or level one at the
    // pixel's edge before it.
    const int centre = step > 0 ? 32 : 0;
    minor += ((static_cast<std::int64_t>(major) * 64 + centre - major1) * step) >> 6;
    for (; major < end; ++major, minor += step) {
        const int across = static_cast<int>(minor >> 16);
        if constexpr (Steep) {
            Set(across, major, color);
        } else {
            Set(major, across, color);
        }
    }
}

}  // namespace qt
