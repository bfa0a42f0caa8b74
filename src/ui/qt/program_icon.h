// The program's icon, drawn rather than shipped: a surveyed triangle with its circled number.
#pragma once

#include <QPixmap>

namespace qt {

QPixmap ProgramIcon(int width, int height);

}  // namespace qt
