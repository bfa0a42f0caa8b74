// Opaque one-pixel lines and dots written straight into a 32-bit image's rows, lighting exactly
// the pixels the raster painter lights for a cosmetic square-capped solid pen, without the
// painter's set-up and blending for every line.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <optional>

class QPainter;

namespace qt {

class PixelLines {
  public:
    // The painter's image when the painter puts its pixels there one for one (no transform,
    // clip, opacity or blending mode) and they are 32-bit premultiplied or opaque; else nothing.
    static std::optional<PixelLines> Of(QPainter& painter);

    // The pen's pixels from a to b; a == b lights the dot a point would.
    void Line(QPointF a, QPointF b, QRgb color);
    void Point(QPointF p, QRgb color);

  private:
    PixelLines(QRgb* pixels, qsizetype stride, int width, int height);
    bool ClipToDevice(double& x1, double& y1, double& x2, double& y2) const;
    template <bool Steep>
    void Walk(int major1, int major2, int minor1, int minor2, QRgb color);
    void Set(int x, int y, QRgb color) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) {
            pixels_[static_cast<qsizetype>(y) * stride_ + x] = color;
        }
    }

    QRgb* pixels_;
    qsizetype stride_;  // pixels from one row to the next
    int width_;
    int height_;
};

}  // namespace qt
