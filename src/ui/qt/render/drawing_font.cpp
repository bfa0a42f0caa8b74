// Finding or loading IPAPGothic.
#include "ui/qt/render/drawing_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace qt {

// Not cached: an application font lives only as long as the QGuiApplication that loaded it, and
// a batch run may make more than one.
QString JapaneseFontFamily() {
    const QString wanted = QString::fromLatin1(kJapaneseFontFamily);
    if (QFontDatabase::families().contains(wanted)) {
        return wanted;
    }
    // Without fontconfig's list (a bare offscreen platform) the file is still there.
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kJapaneseFontFile));
    const QStringList loaded = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
    return loaded.isEmpty() ? QGuiApplication::font().family() : loaded.front();
}

}  // namespace qt
