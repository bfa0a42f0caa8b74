// Control codes of single-line texts.
#include "ui/qt/render/text_codes.h"

#include "text/ascii_case.h"
#include "text/utf.h"

namespace qt {

// Walks the text once, taking either a whole %% code or one UTF-8 code point per step. For example
// "%%d20" becomes a degree sign and then "20". The letter after %% is lowered first, so "%%D"
// works the same.
QString DisplayText(std::string_view text) {
    QString shown;
    shown.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t pos = 0; pos < text.size();) {
        // The pos + 2 check means a trailing "%%" with nothing after it falls through and shows as
        // two percent signs.
        if (text.compare(pos, 2, "%%") == 0 && pos + 2 < text.size()) {
            const char code = text::AsciiLower(text[pos + 2]);
            const char16_t special = code == 'd'   ? u'\u00B0'
                                     : code == 'p' ? u'\u00B1'
                                     : code == 'c' ? u'\u2300'
                                     : code == '%' ? u'%'
                                                   : u'\0';
            if (special != u'\0') {
                shown += QChar(special);
                pos += 3;
                continue;
            }
            if (code == 'u' || code == 'o' || code == 'k') {
                pos += 3;
                continue;
            }
            // Three digits give that character: "%%065" gives U+0041, and "%%000" gives U+FFFD. A
            // code matching none of these cases, such as "%%x", falls through and shows literally
            // as "%%x".
            if (pos + 4 < text.size() && std::isdigit(static_cast<unsigned char>(text[pos + 2])) &&
                std::isdigit(static_cast<unsigned char>(text[pos + 3])) &&
                std::isdigit(static_cast<unsigned char>(text[pos + 4]))) {
                const int value = (text[pos + 2] - '0') * 100 + (text[pos + 3] - '0') * 10 +
                                  (text[pos + 4] - '0');
                shown += QChar(static_cast<char16_t>(value == 0 ? 0xFFFD : value));
                pos += 5;
                continue;
            }
        }
        // NextCodePoint moves pos past the code point it reads, which is what advances the loop
        // here.
        const char32_t c = text::NextCodePoint(text, pos);
        shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

}  // namespace qt
