// Quoting of offending values in error messages.
#include "dxf/error.h"

#include "text/escaped.h"

namespace dxf {

std::string Shown(std::string_view value) {
    constexpr std::size_t kMax = 40;
    std::string shown = text::Escaped(value.substr(0, kMax));
    if (value.size() > kMax) {
        shown += "...";
    }
    return shown;
}

}  // namespace dxf
