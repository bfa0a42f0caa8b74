// Where the program's windows go on the screens: the palette beside the drawing window, and a
// remembered place brought back onto a screen that still exists.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace qt {

// The top-left corner for a window of the size beside owner (right of it, else left of it, else
// inside its right edge), kept within the available area.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& area);

// The frame as it is when enough of its top (where it is dragged from) lies on one of the
// screens' available areas; otherwise moved onto the one nearest to it, shrunk to fit. No
// screens: the frame as it is.
QRect OntoScreen(const QRect& frame, const QList<QRect>& areas);

}  // namespace qt
