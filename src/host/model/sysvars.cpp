// System variables of a drawing.
#include "host/model/sysvars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "text/ascii_case.h"

namespace host {
namespace {

// Holds a drawing's system variables in one map keyed by the upper-case name, each entry a type, a
// value, a read-only flag and an integer range. The constructor fills the defaults and then Bind
// caches pointers to CLAYER and TEXTSTYLE; entries are never erased and unordered_map nodes do not
// move, so those pointers stay valid. Set is the checked path: it converts through ToInteger,
// ToReal, ToText or ToPoint, which throw AutomationError, and rewraps any failure with the
// variable's name. Store reuses Set with the read-only flag lifted, or defines an unknown name,
// and Swap exchanges whole entries.
SysVar Int(int value, int lo, int hi, bool readOnly = false) {
    return {VarType::Integer, static_cast<std::int16_t>(value), readOnly, lo, hi};
}
SysVar Real(double value, bool readOnly = false) {
    return {VarType::Real, value, readOnly};
}
SysVar Text(const char* value, bool readOnly = false) {
    return {VarType::Text, std::string(value), readOnly};
}
SysVar Pt(double x, double y, double z, bool readOnly = false) {
    return {VarType::Point, cad::Point3{x, y, z}, readOnly};
}

// Only double, string and Point3 are told apart; any other alternative, such as either integer
// width, is reported as Integer.
VarType TypeOf(const cad::Variant& value) {
    if (std::holds_alternative<double>(value)) {
        return VarType::Real;
    }
    if (std::holds_alternative<std::string>(value)) {
        return VarType::Text;
    }
    if (std::holds_alternative<cad::Point3>(value)) {
        return VarType::Point;
    }
    return VarType::Integer;
}

}  // namespace

// Both integer widths widen to double, so Set on a real variable accepts 3 as 3.0; a text or point
// throws.
double ToReal(const cad::Variant& value) {
    if (const auto* d = std::get_if<double>(&value)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        return *i;
    }
    if (const auto* s = std::get_if<std::int16_t>(&value)) {
        return *s;
    }
    throw cad::AutomationError("a real number is required");
}

// A double is refused rather than rounded: 3.0 throws here.
int ToInteger(const cad::Variant& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        return *i;
    }
    if (const auto* s = std::get_if<std::int16_t>(&value)) {
        return *s;
    }
    throw cad::AutomationError("an integer is required");
}

std::string ToText(const cad::Variant& value) {
    return TextOf(value);
}

// The reference points into the variant, so it lasts only while that variant lives and keeps
// holding its string.
const std::string& TextOf(const cad::Variant& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        return *s;
    }
    throw cad::AutomationError("a text is required");
}

cad::Point3 ToPoint(const cad::Variant& value) {
    if (const auto* p = std::get_if<cad::Point3>(&value)) {
        return *p;
    }
    throw cad::AutomationError("a point is required");
}

SysVars::SysVars() {
    // EXTMIN starts at +1e20 and EXTMAX at -1e20, a box whose minimum lies above its maximum.
    vars_ = {
        {"ACADVER", Text("AC1032", true)},
        {"ANGBASE", Real(0.0)},
        {"APERTURE", Int(10, 1, 50)},
        {"ANGDIR", Int(0, 0, 1)},
        {"AUNITS", Int(0, 0, 4)},
        {"AUPREC", Int(0, 0, 8)},
        {"CECOLOR", Text("BYLAYER")},
        {"CELTYPE", Text("ByLayer")},
        {"CLAYER", Text("0")},
        {"DIMASZ", Real(2.5)},
        {"DIMLDRBLK", Text("")},
        {"DIMSCALE", Real(1.0)},
        {"DIMSTYLE", Text("ISO-25", true)},
        {"DIMTXT", Real(2.5)},
        {"EXTMAX", Pt(-1e20, -1e20, -1e20, true)},
        {"EXTMIN", Pt(1e20, 1e20, 1e20, true)},
        {"GRIDMODE", Int(0, 0, 1)},
        {"INSUNITS", Int(4, 0, 24)},
        {"LASTPOINT", Pt(0.0, 0.0, 0.0)},
        {"LUNITS", Int(2, 1, 5)},
        {"LUPREC", Int(4, 0, 8)},
        {"MEASUREMENT", Int(1, 0, 1)},
        {"MIRRTEXT", Int(0, 0, 1)},
        {"ORTHOMODE", Int(0, 0, 1)},
        {"OSMODE", Int(4133, 0, 32767)},
        {"PICKBOX", Int(3, 0, 50)},
        {"SCREENSIZE", Pt(1280.0, 800.0, 0.0, true)},
        {"SNAPMODE", Int(0, 0, 1)},
        {"TEXTSIZE", Real(2.5)},
        {"TEXTSTYLE", Text("Standard")},
        {"VIEWCTR", Pt(210.0, 148.5, 0.0, true)},
        {"VIEWSIZE", Real(297.0, true)},
    };
    // Must follow the filling of vars_: Get throws for a name not yet present.
    Bind();
}

// The copy constructor and assignment call this too, since copied pointers would still point into
// the other object's map.
void SysVars::Bind() {
    currentLayer_ = &Get("CLAYER");
    currentTextStyle_ = &Get("TEXTSTYLE");
}

bool SysVars::Has(std::string_view name) const {
    return vars_.count(text::AsciiUpper(name)) != 0;
}

// Lookup is heterogeneous (StringHash with std::equal_to<>), so "CLAYER" is searched as given
// while "clayer" first gets an upper-case copy; only ASCII a to z count as lower case.
const SysVar& SysVars::Get(std::string_view name) const {
    // Names come mostly in capitals already: found without making a copy.
    const bool upper =
        std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    const auto it = upper ? vars_.find(name) : vars_.find(text::AsciiUpper(name));
    if (it == vars_.end()) {
        throw cad::AutomationError("unknown system variable \"" + std::string(name) + "\"");
    }
    return it->second;
}

// The const_cast is sound here because this overload is only reached through a non-const SysVars.
SysVar& SysVars::Find(std::string_view name) {
    return const_cast<SysVar&>(Get(name));
}

void SysVars::Set(std::string_view name, const cad::Variant& value) {
    // Find runs first, so an unknown name throws before the read-only check; upper is only used in
    // messages.
    SysVar& var = Find(name);
    const std::string upper = text::AsciiUpper(name);
    if (var.readOnly) {
        throw cad::AutomationError("system variable " + upper + " is read-only");
    }
    try {
        switch (var.type) {
            case VarType::Integer: {
                const int i = ToInteger(value);
                if (i < var.minimum || i > var.maximum) {
                    throw cad::AutomationError("value " + std::to_string(i) + " is out of range");
                }
                // The entry's range decides the stored width: OSMODE (0 to 32767) stores an int16
                // even when given an int32, while a variable Store defined from an int32 keeps the
                // full 32-bit range and stays int32.
                if (var.minimum < INT16_MIN || var.maximum > INT16_MAX) {
                    var.value = static_cast<std::int32_t>(i);
                } else {
                    var.value = static_cast<std::int16_t>(i);
                }
                break;
            }
            case VarType::Real: {
                const double d = ToReal(value);
                // NaN and infinities are refused so they never reach a stored variable.
                if (!std::isfinite(d)) {
                    throw cad::AutomationError("value is not a finite number");
                }
                var.value = d;
                break;
            }
            case VarType::Text:
                var.value = ToText(value);
                break;
            case VarType::Point: {
                const cad::Point3 p = ToPoint(value);
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                    throw cad::AutomationError("a coordinate is not a finite number");
                }
                var.value = p;
                break;
            }
        }
    } catch (const cad::AutomationError& e) {
        throw cad::AutomationError("cannot set " + upper + ": " + e.what());
    }
}

// The whole entry moves, type, range and read-only flag included; an unknown name throws from
// Find.
void SysVars::Swap(std::string_view name, SysVar& var) {
    std::swap(Find(name), var);
}

void SysVars::Store(std::string_view name, const cad::Variant& value) {
    const std::string upper = text::AsciiUpper(name);
    const auto it = vars_.find(upper);
    if (it == vars_.end()) {
        SysVar var;
        var.type = TypeOf(value);
        var.value = value;
        // An int32 value gets the full 32-bit range so a later Set keeps storing int32; an int16
        // value keeps the default 16-bit range.
        if (std::holds_alternative<std::int32_t>(value)) {
            var.minimum = INT32_MIN;
            var.maximum = INT32_MAX;
        }
        vars_.emplace(upper, var);
        return;
    }
    // The flag is lifted only for the call to Set and restored on both the normal and the throwing
    // path, so a failed Store leaves the entry as it was.
    const bool readOnly = it->second.readOnly;
    it->second.readOnly = false;
    try {
        Set(upper, value);
    } catch (...) {
        it->second.readOnly = readOnly;
        throw;
    }
    it->second.readOnly = readOnly;
}

std::vector<std::string> SysVars::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : vars_) {
        names.push_back(entry.first);
    }
    // Sorted because the unordered_map's order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace host
