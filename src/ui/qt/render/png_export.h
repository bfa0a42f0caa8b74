// A whole drawing as a picture: its model-space extents in view on a white background, for the
// batch program's --png and for checks.
#pragma once

#include <QImage>
#include <QSize>
#include <filesystem>
#include <stdexcept>

#include "host/model/drawing.h"

namespace qt {

// The picture could not be made or written; the message names the file and the reason.
class RenderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Pictures are at most this many pixels a side, so an outside size cannot exhaust memory.
inline constexpr int kMaxPictureSide = 16384;

// The drawing's extents (with a small margin) on white, lines smoothed. An empty drawing gives a
// white picture. Throws RenderError for a size outside 1..kMaxPictureSide. Needs a
// QGuiApplication, as RenderDrawing does.
QImage RenderImage(const host::Drawing& drawing, QSize size);

// Writes RenderImage as a PNG file. The file is replaced only once the picture is complete; a
// failure leaves an existing file as it was and throws RenderError.
//
// Without a QGuiApplication in the process, one on the "offscreen" platform is made for the call
// (and the font file loaded as needed); a program that has one must call from its thread. A
// QCoreApplication that is not a QGuiApplication cannot draw text: RenderError.
void RenderToPng(const host::Drawing& drawing, const std::filesystem::path& path, QSize size);

}  // namespace qt
