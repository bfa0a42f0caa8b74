// The command registry and what the commands share.
#include "host/commands/commands.h"

#include <cmath>
#include <cstdio>

#include "host/commands/parse.h"
#include "text/ascii_case.h"

namespace host {

// The fixed command names are checked before the system variables, so a variable that shares a
// name with a command never replaces it. The names are compared exactly, so "line" finds nothing
// here. A variable that exists but is read-only gives nullptr, just as an unknown name does.
std::unique_ptr<Command> MakeCommand(Editor& editor, const std::string& name) {
    // The dialog forms (INSERT, BOUNDARY) run as their command-line forms: there is no dialog.
    if (name == "INSERT") {
        return MakeInsert(editor);
    }
    if (name == "MOVE") {
        return MakeMove(editor);
    }
    if (name == "LEADER") {
        return MakeLeader(editor);
    }
    if (name == "BOUNDARY") {
        return MakeBoundary(editor);
    }
    if (name == "LINE" || name == "L") {
        return MakeLine(editor);
    }
    if (name == "PLINE" || name == "PL") {
        return MakePolyline(editor);
    }
    if (name == "ERASE" || name == "E") {
        return MakeErase(editor);
    }
    if (name == "ZOOM" || name == "Z") {
        return MakeZoom(editor);
    }
    if (name == "UNDO") {
        return MakeUndo(editor);
    }
    const SysVars& vars = editor.drawing().Variables();
    if (vars.Has(name) && !vars.Get(name).readOnly) {
        return MakeSetVariable(editor, name);
    }
    return nullptr;
}

namespace detail {

const std::string* AsWord(const CommandInput& input) {
    return std::get_if<std::string>(&input);
}

namespace {

// Points into the variant itself, so the result is valid only while `input` lives. It is nullptr
// for a word and for a selection.
const Point3* AnsweredPoint(const CommandInput& input) {
    if (const auto* point = std::get_if<PointAnswer>(&input)) {
        return &point->point;
    }
    if (const auto* pick = std::get_if<PickAnswer>(&input)) {
        return &pick->point;
    }
    return nullptr;
}

bool IsFinite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

// A word is parsed against the drawing, so "@" and polar forms use LASTPOINT and the angle
// settings. A clicked or picked point with a NaN or infinite coordinate gives nullopt rather than
// that point.
std::optional<Point3> AsPoint(const Editor& editor, const CommandInput& input) {
    if (const auto* word = std::get_if<std::string>(&input)) {
        return ParsePoint(*word, editor.drawing());
    }
    if (const Point3* point = AnsweredPoint(input); point != nullptr && IsFinite(*point)) {
        return *point;
    }
    return std::nullopt;
}

// For example, "_la" against "LAYER" drops the underscore, leaving "LA", which is 2 characters and
// a prefix, so it matches. "LAYERS" is longer than the keyword and fails. Enter ("") and a bare
// "_" fail under the default minimum of 1.
bool IsKeyword(const std::string& word, std::string_view keyword, std::size_t minimum) {
    std::string_view w = word;
    if (!w.empty() && w.front() == '_') {
        w.remove_prefix(1);
    }
    const std::string upper = text::AsciiUpper(w);
    const std::string key = text::AsciiUpper(keyword);
    return upper.size() >= minimum && upper.size() <= key.size() &&
           key.compare(0, upper.size(), upper) == 0;
}

// Always four decimals, so (1, 2.5, 0) gives "1.0000,2.5000,0.0000". snprintf cuts the text at 127
// characters for very large values rather than overrun the buffer.
std::string FormatPoint(const Point3& p) {
    char text[128];
    std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f", p.x, p.y, p.z);
    return text;
}

cad::AutomationError Unexpected(std::string_view command, const CommandInput& input,
                                std::string_view expected) {
    std::string got;
    if (const auto* word = std::get_if<std::string>(&input)) {
        got = word->empty() ? "Enter" : "\"" + *word + "\"";
    } else if (std::holds_alternative<SelectionAnswer>(input)) {
        got = "a selection";
    } else if (!IsFinite(*AnsweredPoint(input))) {
        got = "a point that is not finite";
    } else {
        got = "a point";
    }
    // For example "MOVE: expected a point, got \"abc\"", or "..., got Enter" for an empty word.
    return cad::AutomationError(std::string(command) + ": expected " + std::string(expected) +
                                ", got " + got);
}

}  // namespace detail
}  // namespace host
