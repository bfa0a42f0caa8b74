// The CAD program's 256-colour index (ACI) as screen colours.
#pragma once

#include <QColor>

namespace qt {

// The colour of index 1..255 on a background: 7 is black on a light background and white on a
// dark one; 1..9 are the named colours, 10..249 hue rings of five shades each in full and half
// saturation, 250..255 greys. Other indices (0 by block, 256 by layer) read as 7.
QColor AciColor(int index, const QColor& background);

}  // namespace qt
