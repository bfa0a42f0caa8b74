// Quoting of offending values in error messages.
#include "dxf/error.h"

namespace dxf {

std::string Shown(std::string_view value) {
    constexpr std::size_t kMax = 40;
    std::string text(value.substr(0, kMax));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    if (value.size() > kMax) {
        text += "...";
    }
    return text;
}

}  // namespace dxf
