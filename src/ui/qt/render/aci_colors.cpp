// ACI colours: the named nine, the hue rings and the greys.
#include "ui/qt/render/aci_colors.h"

namespace qt {

QColor AciColor(int index, const QColor& background) {
    static constexpr QRgb kNamed[] = {
        0,
        qRgb(255, 0, 0),
        qRgb(255, 255, 0),
        qRgb(0, 255, 0),
        qRgb(0, 255, 255),
        qRgb(0, 0, 255),
        qRgb(255, 0, 255),
        0,
        qRgb(128, 128, 128),
        qRgb(192, 192, 192),
    };
    // The value of each shade pair within a ring of ten.
    static constexpr int kShadeValue[] = {255, 165, 127, 76, 38};
    static constexpr int kGrey[] = {51, 91, 132, 173, 214, 255};

    if (index >= 1 && index <= 9 && index != 7) {
        return QColor::fromRgb(kNamed[index]);
    }
    if (index >= 10 && index <= 249) {
        const int hue = (index / 10 - 1) * 15;
        const int value = kShadeValue[(index % 10) / 2];
        const int saturation = index % 2 == 0 ? 255 : 127;
        return QColor::fromHsv(hue, saturation, value);
    }
    if (index >= 250 && index <= 255) {
        const int grey = kGrey[index - 250];
        return QColor(grey, grey, grey);
    }
    return background.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace qt
