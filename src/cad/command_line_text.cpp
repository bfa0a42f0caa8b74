// Safe command-line texts.
#include "cad/command_line_text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "text/utf.h"

namespace cad {

namespace {

bool IsControl(char16_t unit) {
    // Tests one UTF-16 unit at a time and counts the C0 controls, DEL and the C1 range as control
    // characters.
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

}  // namespace

std::optional<std::string> LayerRestoreText(std::string_view layerName) {
    const std::u16string units = text::Utf8ToUtf16(layerName);
    // The round trip has to give back the very same bytes, so any input that the conversion would
    // alter is refused.
    if (units.empty() || text::Utf16ToUtf8(units) != layerName) {
        return std::nullopt;  // empty, or not UTF-8: the typed name would not be this one
    }
    bool needsQuotes = units.front() == u'\'';
    for (const char16_t unit : units) {
        if (IsControl(unit) || unit == u'"') {
            return std::nullopt;
        }
        // A blank anywhere in the name forces quoting, so A B is typed as "A B".
        needsQuotes = needsQuotes || unit == u' ';
    }
    const std::string name =
        needsQuotes ? "\"" + std::string(layerName) + "\"" : std::string(layerName);
    // For Walls the text is Escape, then _CLAYER Walls, then a carriage return.
    return "\x1b_CLAYER " + name + "\r";
}

std::string CommandLineNumber(double value, int decimals) {
    if (!std::isfinite(value)) {
        throw std::invalid_argument("a coordinate cannot be written on the command line");
    }
    char buffer[400];
    // In fixed notation a double can need up to 309 integer digits plus the decimals. A result
    // longer than the buffer comes back as an error and throws.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        throw std::invalid_argument("a coordinate cannot be written on the command line");
    }
    return std::string(buffer, end);
}

}  // namespace cad
