// System variables of a drawing: typed values with the defaults of a new metric drawing.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cad/automation.h"
#include "text/string_hash.h"

namespace host {

enum class VarType { Integer, Real, Text, Point };

struct SysVar {
    VarType type = VarType::Integer;
    cad::Variant value;
    bool readOnly = false;  // for the automation interface; the host and file readers may store
    int minimum = -32768;   // integers only
    int maximum = 32767;
};

class SysVars {
  public:
    // SNAPMODE, AUNITS, ANGBASE, ANGDIR, CLAYER, VIEWSIZE, LASTPOINT, DIMASZ, DIMLDRBLK, DIMSCALE,
    // PICKBOX, OSMODE, APERTURE, SCREENSIZE, ... as a new metric drawing has them. Integers are
    // 16-bit, as the automation interface returns them; ANGBASE is in radians.
    SysVars();
    SysVars(const SysVars& other) : vars_(other.vars_) { Bind(); }
    SysVars& operator=(const SysVars& other) {
        vars_ = other.vars_;
        Bind();
        return *this;
    }

    // CLAYER and TEXTSTYLE, read for every entity added: found once, as entries never go.
    const SysVar& CurrentLayer() const { return *currentLayer_; }
    const SysVar& CurrentTextStyle() const { return *currentTextStyle_; }

    bool Has(std::string_view name) const;
    const SysVar& Get(std::string_view name) const;  // AutomationError for an unknown name
    // The automation interface's assignment: refuses read-only and unknown variables, values of
    // the wrong kind and integers out of range; stores the variable's own type (32-bit integers
    // into 16-bit variables, integers into reals).
    void Set(std::string_view name, const cad::Variant& value);
    // The host's and file readers' assignment: no read-only check; an unknown name is defined
    // with the value's kind.
    void Store(std::string_view name, const cad::Variant& value);
    std::vector<std::string> Names() const;
    // Exchanges a defined variable's whole entry with var: the undo history's way back.
    void Swap(std::string_view name, SysVar& var);

  private:
    SysVar& Find(std::string_view name);
    void Bind();
    std::unordered_map<std::string, SysVar, text::StringHash, std::equal_to<>> vars_;
    const SysVar* currentLayer_ = nullptr;
    const SysVar* currentTextStyle_ = nullptr;
};

// Conversions with the automation interface's rules; AutomationError otherwise.
double ToReal(const cad::Variant& value);
int ToInteger(const cad::Variant& value);
std::string ToText(const cad::Variant& value);
// The text a variable holds, without a copy.
const std::string& TextOf(const cad::Variant& value);
cad::Point3 ToPoint(const cad::Variant& value);

}  // namespace host
