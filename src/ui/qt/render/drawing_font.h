// The Japanese font drawings and the palette are shown in: IPAPGothic, standing in for the
// palette's ＭＳ Ｐゴシック.
#pragma once

#include <QString>

namespace qt {

inline constexpr char kJapaneseFontFamily[] = "IPAPGothic";
inline constexpr char kJapaneseFontFile[] = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";

// The family to use: IPAPGothic when the font system knows it, else loaded from its file once;
// the application's default family when neither works. Needs a QGuiApplication.
QString JapaneseFontFamily();

}  // namespace qt
