// Extended data checking and conversion.
#include "host/model/xdata.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "host/model/names.h"
#include "host/model/sysvars.h"

namespace host {
namespace {

// Returns true for an empty text; the 1005 case rejects empty text itself, while 1004 lets an
// empty byte string through.
bool IsHex(const std::string& text) {
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Converts value to the kind its code stores and checks it. braces is the open-brace count
// ParseXData carries across one application's items: "{" raises it, and "}" lowers it only from
// above zero.
cad::Variant Checked(std::int16_t code, const cad::Variant& value, int& braces) {
    const auto fail = [&](const std::string& why) -> cad::AutomationError {
        return cad::AutomationError("extended data group " + std::to_string(code) + ": " + why);
    };
    try {
        switch (code) {
            case 1000:
            case 1003:
            case 1005: {
                std::string text = ToText(value);
                // The limit counts bytes, not characters.
                if (code == 1000 && text.size() > 255) {
                    throw fail("text longer than 255 bytes");
                }
                if (code == 1005 && (text.empty() || !IsHex(text))) {
                    throw fail("not a handle");
                }
                return text;
            }
            case 1002: {
                const std::string text = ToText(value);
                if (text == "{") {
                    ++braces;
                } else if (text == "}" && braces > 0) {
                    --braces;
                } else {
                    throw fail("unbalanced or invalid brace \"" + text + "\"");
                }
                return text;
            }
            case 1004: {
                const std::string text = ToText(value);
                if (text.size() % 2 != 0 || !IsHex(text)) {
                    throw fail("not hexadecimal bytes");
                }
                return text;
            }
            case 1010:
            case 1011:
            case 1012:
            case 1013:
                return ToPoint(value);
            case 1040:
            case 1041:
            case 1042: {
                const double d = ToReal(value);
                if (!std::isfinite(d)) {
                    throw fail("not a finite number");
                }
                return d;
            }
            case 1070: {
                const int i = ToInteger(value);
                // ToInteger gives an int, so the range is checked before narrowing: 40000 throws
                // rather than being narrowed.
                if (i < INT16_MIN || i > INT16_MAX) {
                    throw fail("out of the 16-bit range");
                }
                return static_cast<std::int16_t>(i);
            }
            case 1071:
                return static_cast<std::int32_t>(ToInteger(value));
            default:
                throw fail("not an extended data group code");
        }
    } catch (const cad::AutomationError& e) {
        const std::string what = e.what();
        if (what.rfind("extended data", 0) == 0) {
            throw;
        }
        throw fail(what);
    }
}

}  // namespace

std::vector<AppData> ParseXData(const cad::GroupData& data) {
    if (data.codes.size() != data.values.size()) {
        throw cad::AutomationError("extended data: group codes and values differ in number");
    }
    // Because the first code is 1001, apps.back() exists by the time any item is added.
    if (data.codes.empty() || data.codes.front() != 1001) {
        throw cad::AutomationError("extended data must begin with an application name (1001)");
    }
    std::vector<AppData> apps;
    int braces = 0;
    for (std::size_t i = 0; i < data.codes.size(); ++i) {
        const std::int16_t code = data.codes[i];
        if (code == 1001) {
            // Braces must close within their own application; each new 1001 checks that before
            // starting an entry, and the end of the loop checks the last one.
            if (braces != 0) {
                throw cad::AutomationError("extended data: unbalanced braces");
            }
            // The name must already be a text; unlike item values, it is not converted.
            const auto* name = std::get_if<std::string>(&data.values[i]);
            if (name == nullptr) {
                throw cad::AutomationError("extended data: application name is not a text");
            }
            CheckSymbolName(*name, "application");
            // Each 1001 starts a new entry, so a repeated name gives two entries and a 1001 with
            // no items gives an empty one.
            apps.push_back({SharedName(*name), {}});
            continue;
        }
        apps.back().items.codes.push_back(code);
        apps.back().items.values.push_back(Checked(code, data.values[i], braces));
    }
    if (braces != 0) {
        throw cad::AutomationError("extended data: unbalanced braces");
    }
    return apps;
}

// Appends without clearing out and keeps its codes and values the same length, so several entries
// can be written one after another.
void AppendXData(const AppData& app, cad::GroupData& out) {
    out.codes.push_back(1001);
    out.values.emplace_back(app.app.str());
    out.codes.insert(out.codes.end(), app.items.codes.begin(), app.items.codes.end());
    out.values.insert(out.values.end(), app.items.values.begin(), app.items.values.end());
}

}  // namespace host
