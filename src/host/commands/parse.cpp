// Command-line values.
#include "host/commands/parse.h"

#include <charconv>
#include <cmath>

namespace host {

std::optional<double> ParseReal(std::string_view word) {
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> ParseInteger(std::string_view word) {
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseAngle(std::string_view word, const Drawing& drawing) {
    const auto value = ParseReal(word);
    if (!value) {
        return std::nullopt;
    }
    const int units = ToInteger(drawing.GetVariable("AUNITS"));
    const double radians = units == 3   ? *value
                           : units == 2 ? *value * kPi / 200.0
                                        : *value * kPi / 180.0;
    const double base = ToReal(drawing.GetVariable("ANGBASE"));
    const bool clockwise = ToInteger(drawing.GetVariable("ANGDIR")) == 1;
    return base + (clockwise ? -radians : radians);
}

std::optional<Point3> ParsePoint(std::string_view word, const Drawing& drawing) {
    Point3 origin;
    if (!word.empty() && word.front() == '@') {
        origin = ToPoint(drawing.GetVariable("LASTPOINT"));
        word.remove_prefix(1);
        if (word.empty()) {
            return origin;
        }
    }
    if (const auto lt = word.find('<'); lt != std::string_view::npos) {
        const auto distance = ParseReal(word.substr(0, lt));
        const auto angle = ParseAngle(word.substr(lt + 1), drawing);
        if (!distance || !angle) {
            return std::nullopt;
        }
        return Point3{origin.x + *distance * std::cos(*angle),
                      origin.y + *distance * std::sin(*angle), origin.z};
    }
    double parts[3] = {0.0, 0.0, 0.0};
    int count = 0;
    while (true) {
        if (count == 3) {
            return std::nullopt;
        }
        const auto comma = word.find(',');
        const auto value = ParseReal(word.substr(0, comma));
        if (!value) {
            return std::nullopt;
        }
        parts[count++] = *value;
        if (comma == std::string_view::npos) {
            break;
        }
        word.remove_prefix(comma + 1);
    }
    if (count < 2) {
        return std::nullopt;
    }
    return Point3{origin.x + parts[0], origin.y + parts[1], origin.z + parts[2]};
}

}  // namespace host
