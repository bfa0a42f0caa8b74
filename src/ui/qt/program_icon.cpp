// Painting the program's icon.
#include "ui/qt/program_icon.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>

namespace qt {

// Draws into a transparent pixmap of at least 1 by 1 pixels, every coordinate a fraction of its
// width or height, so one picture fits any icon size.
QPixmap ProgramIcon(int width, int height) {
    QPixmap icon(std::max(1, width), std::max(1, height));
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = icon.width();
    const double h = icon.height();
    const QPolygonF triangle(
        {QPointF(w * 0.06, h * 0.92), QPointF(w * 0.94, h * 0.92), QPointF(w * 0.38, h * 0.08)});
    // The outline is a sixteenth of the shorter side and at least 1 pixel wide: a 32 by 32 icon
    // gets 2 pixels.
    painter.setPen(QPen(QColor(20, 60, 140), std::max(1.0, std::min(w, h) / 16.0)));
    painter.setBrush(QColor(200, 225, 250));
    painter.drawPolygon(triangle);
    // The circle's radius is a fifth of the shorter side, so 6.4 pixels at 32 by 32, and the digit
    // is 1.4 times that, 8 pixels.
    const double r = std::min(w, h) * 0.2;
    const QPointF centre(w * 0.46, h * 0.64);
    painter.setPen(QPen(QColor(200, 30, 30), std::max(1.0, r / 5.0)));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, r, r);
    QFont font = painter.font();
    font.setPixelSize(std::max(1, static_cast<int>(r * 1.4)));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter, "1");
    return icon;
}

}  // namespace qt
