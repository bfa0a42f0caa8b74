// The commands of the embedded command line: each takes its inputs one at a time and says what it
// waits for next, so that the same command runs from a sent text, from typed characters and from
// the user's answers.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/input/editor.h"

namespace host {

// A word of the command line ("" is Enter), or an answer the user gave to the command's prompt.
using CommandInput = std::variant<std::string, PointAnswer, PickAnswer, SelectionAnswer>;

class Command {
  public:
    virtual ~Command() = default;
    // What the command waits for now.
    virtual InputRequest Request() const = 0;
    // Takes one input; true when the command has ended. Throws cad::AutomationError for an input
    // it cannot use, which cancels the command.
    virtual bool Accept(const CommandInput& input) = 0;
    // At a text prompt a blank is part of the answer and only Enter ends it.
    virtual bool TakesBlanks() const { return false; }
};

// The command of a name with its prefixes removed (upper case, no leading _ . - '): INSERT, MOVE,
// LEADER, BOUNDARY, LINE (L), PLINE (PL), ERASE (E), ZOOM (Z), UNDO, or a system variable's name;
// nullptr when there is none. Throws when the command cannot run at all (BOUNDARY with no finder
// installed).
std::unique_ptr<Command> MakeCommand(Editor& editor, const std::string& name);

std::unique_ptr<Command> MakeInsert(Editor& editor);
std::unique_ptr<Command> MakeMove(Editor& editor);
std::unique_ptr<Command> MakeLeader(Editor& editor);
std::unique_ptr<Command> MakeBoundary(Editor& editor);
std::unique_ptr<Command> MakeLine(Editor& editor);
std::unique_ptr<Command> MakePolyline(Editor& editor);
std::unique_ptr<Command> MakeSetVariable(Editor& editor, const std::string& name);
std::unique_ptr<Command> MakeErase(Editor& editor);
std::unique_ptr<Command> MakeZoom(Editor& editor);
std::unique_ptr<Command> MakeUndo(Editor& editor);  // UNDO n; U and REDO need no command

namespace detail {

const std::string* AsWord(const CommandInput& input);
// A typed point, or the point of a click or pick; nullopt for other words, for selections and
// for a point that is not finite.
std::optional<Point3> AsPoint(const Editor& editor, const CommandInput& input);
// The word names the keyword: a prefix of it at least minimum characters long, ignoring case; a
// leading underscore (the language-independent form) is allowed.
bool IsKeyword(const std::string& word, std::string_view keyword, std::size_t minimum = 1);
// The error for an input a prompt cannot take.
cad::AutomationError Unexpected(std::string_view command, const CommandInput& input,
                                std::string_view expected);
std::string FormatPoint(const Point3& p);

}  // namespace detail
}  // namespace host
