// The command-line interpreter and its small AutoLISP reader.
#include "host/commands/command_line.h"

#include <cctype>
#include <utility>
#include <vector>

#include "host/commands/parse.h"
#include "text/ascii_case.h"

namespace host {
namespace {

// Turns typed characters into words or AutoLISP text and feeds them to the running Command. Feed
// sends each character either to FeedLisp while a bracketed expression is open, or into word_,
// handling quotes, blanks and Enter itself. EndWord hands a finished word to Dispatch, which
// starts a command through Start when none is running, and otherwise passes the word to the active
// command's Accept. Send then keeps asking the editor for answers through Pump and AskOnce while a
// command waits and nothing is half typed. Any exception thrown while feeding or pumping resets
// all reader state and closes the open undo step before it propagates.
constexpr char kCancel = '\x03';
constexpr char kEscape = '\x1b';

// Only space and tab count as blanks; any other character, even whitespace, is kept in the word.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsEnter(char c) {
    return c == '\r' || c == '\n';
}

// An AutoLISP expression as read: a list, a string, a number or a symbol.
struct Lisp {
    // kind decides which field is used: items for a List, text for every other kind. A Number
    // keeps its text exactly as read.
    enum Kind { List, String, Number, Symbol } kind = List;
    std::string text;
    std::vector<Lisp> items;
};

class LispReader {
  public:
    explicit LispReader(std::string_view text) : text_(text) {}

    // Reads top-level expressions until only whitespace is left; empty or all-space text gives an
    // empty vector.
    std::vector<Lisp> ReadAll() {
        std::vector<Lisp> out;
        for (SkipSpace(); pos_ < text_.size(); SkipSpace()) {
            out.push_back(Read());
        }
        return out;
    }

  private:
    // The message quotes the whole input text, not just the position where reading failed.
    [[noreturn]] void Fail(const std::string& why) const {
        throw cad::AutomationError("AutoLISP: " + why + " in " + std::string(text_));
    }

    void SkipSpace() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }

    Lisp Read() {
        // Callers skip space and check bounds before calling, so pos_ is always on a non-space
        // character inside text_.
        const char c = text_[pos_];
        if (c == '(') {
            // Lists are read by recursion: a pasted text of endless brackets would overflow the
            // stack. Nothing the palette sends nests deeper than two.
            if (++depth_ > kMaxDepth) {
                Fail("lists nested too deeply");
            }
            ++pos_;
            Lisp list;
            for (SkipSpace(); pos_ < text_.size() && text_[pos_] != ')'; SkipSpace()) {
                list.items.push_back(Read());
            }
            // The depth is lowered before the missing-bracket check; Fail throws, so a stale count
            // is never read afterwards.
            --depth_;
            if (pos_ >= text_.size()) {
                Fail("missing )");
            }
            ++pos_;
            return list;
        }
        if (c == ')') {
            Fail("unexpected )");
        }
        if (c == '"') {
            return ReadString();
        }
        if (c == '\'') {
            Fail("quoted expressions are not available");
        }
        // An atom runs until whitespace, a bracket or a quote, so (command"LINE") splits into the
        // symbol command and the string LINE.
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
               text_[pos_] != '(' && text_[pos_] != ')' && text_[pos_] != '"') {
            ++pos_;
        }
        Lisp atom;
        atom.text = std::string(text_.substr(start, pos_ - start));
        // The atom is a Number when ParseReal accepts its text, and a Symbol otherwise.
        atom.kind = ParseReal(atom.text) ? Lisp::Number : Lisp::Symbol;
        return atom;
    }

    Lisp ReadString() {
        Lisp s;
        s.kind = Lisp::String;
        // pos_ starts on the opening quote. On return, pos_ is just past the closing quote.
        for (++pos_; pos_ < text_.size(); ++pos_) {
            char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return s;
            }
            // A backslash that is the last character stays a plain backslash; the loop then ends
            // and reading fails as an unclosed string.
            if (c == '\\' && pos_ + 1 < text_.size()) {
                c = text_[++pos_];
                switch (c) {
                    case 'n':
                        c = '\n';
                        break;
                    case 'r':
                        c = '\r';
                        break;
                    case 't':
                        c = '\t';
                        break;
                    case 'e':
                        c = kEscape;
                        break;
                    default:
                        // Reads up to three octal digits, starting with this one. For \101 the
                        // code goes 1, 8, 65, and pos_ stops one past the last digit; the step
                        // back lets the outer loop's increment land on the next character. Any
                        // escape not listed here, such as \" or \\, yields the character itself.
                        if (c >= '0' && c <= '7') {
                            int code = 0;
                            for (int k = 0; k < 3 && pos_ < text_.size() && text_[pos_] >= '0' &&
                                            text_[pos_] <= '7';
                                 ++k, ++pos_) {
                                code = code * 8 + (text_[pos_] - '0');
                            }
                            --pos_;
                            c = static_cast<char>(code);
                        }
                        break;
                }
            }
            s.text += c;
        }
        // Reached when the text ends before the closing quote.
        Fail("unclosed string");
    }

    // Each EvaluateLisp makes a new reader, so the depth count starts at zero for every evaluated
    // text.
    static constexpr int kMaxDepth = 100;

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

// Strips any leading run of the characters _ . - ' and upper-cases ASCII letters. For example,
// _.line becomes LINE, and '-layer becomes LAYER. A word made only of those characters gives an
// empty name.
std::string CommandName(const std::string& word) {
    std::size_t start = 0;
    while (start < word.size() &&
           std::string_view("_.-'").find(word[start]) != std::string_view::npos) {
        ++start;
    }
    return text::AsciiUpper(std::string_view(word).substr(start));
}

}  // namespace

// Marks the interpreter as running, so that a front end's event loop inside a prompt cannot feed
// it again; only a cancel gets through, and ends the waiting command once the prompt returns.
class CommandLine::Busy {
  public:
    // The destructor restores the saved value, not false, so an enclosing Busy stays in force when
    // scopes nest.
    explicit Busy(CommandLine& line) : line_(line), outer_(line.busy_) { line.busy_ = true; }
    ~Busy() { line_.busy_ = outer_; }

  private:
    CommandLine& line_;
    bool outer_;
};

CommandLine::CommandLine(Editor& editor) : editor_(editor) {}

CommandLine::~CommandLine() = default;

// Type runs before this Busy opens because Type refuses text while busy_ is set. If Type throws,
// it has already reset the state.
void CommandLine::Send(std::string_view text) {
    Type(text);
    Busy busy(*this);
    try {
        Pump();
    } catch (...) {
        Reset();
        throw;
    }
}

void CommandLine::Type(std::string_view text) {
    if (busy_) {
        // Text made only of cancel characters is accepted while busy and only raises a flag;
        // AskOnce acts on it once the editor's prompt returns.
        if (text.find_first_not_of("\x03\x1b") == std::string_view::npos) {
            cancelRequested_ = true;
            return;
        }
        throw cad::AutomationError("the command line is busy: a command is waiting for input");
    }
    Busy busy(*this);
    try {
        for (char c : text) {
            Feed(c);
        }
    } catch (...) {
        Reset();
        throw;
    }
}

// The cancel message appears only when a command was running; half-typed input is dropped either
// way.
void CommandLine::Cancel() {
    if (active_) {
        editor_.Message("*キャンセル*");
    }
    Reset();
}

// Finish runs first, so a cancelled command still closes its undo step. busy_ is left alone, since
// the Busy scopes own it.
void CommandLine::Reset() {
    Finish();
    word_.clear();
    quoted_ = false;
    inQuote_ = false;
    inLisp_ = false;
    lisp_.clear();
    lispDepth_ = 0;
    lispString_ = false;
    lispEscape_ = false;
    cancelRequested_ = false;
}

// Lisp mode is checked before the cancel characters, so inside a Lisp string they become text;
// FeedLisp handles them elsewhere in the expression.
void CommandLine::Feed(char c) {
    if (inLisp_) {
        FeedLisp(c);
        return;
    }
    if (c == kCancel || c == kEscape) {
        Cancel();
        return;
    }
    // Cancel is checked before this, but Enter and blanks are not, so inside quotes they become
    // part of the word.
    if (inQuote_) {
        if (c == '"') {
            inQuote_ = false;
        } else {
            word_ += c;
        }
        return;
    }
    // While the active command takes blanks, only Enter ends a word.
    const bool blankEnds = !(active_ && active_->TakesBlanks());
    if (IsEnter(c) || (blankEnds && IsBlank(c))) {
        EndWord();
        return;
    }
    // A quote opens only at the start of a word and only once per word. Characters after the
    // closing quote join the same word, so "a b"c gives a bc, while a"b keeps its quote as a plain
    // character.
    if (c == '"' && word_.empty() && !quoted_) {
        inQuote_ = true;
        quoted_ = true;
        return;
    }
    // An expression starts only at the start of a word and only when no command is waiting;
    // otherwise the bracket is an ordinary character.
    if (c == '(' && word_.empty() && !quoted_ && !active_) {
        inLisp_ = true;
        lisp_.assign(1, '(');  // not = "(", on which GCC 12 warns falsely (-Wrestrict)
        lispDepth_ = 1;
        return;
    }
    word_ += c;
}

void CommandLine::FeedLisp(char c) {
    if (lispString_) {
        lisp_ += c;
        if (lispEscape_) {
            lispEscape_ = false;
        } else if (c == '\\') {
            lispEscape_ = true;
        } else if (c == '"') {
            lispString_ = false;
        }
        return;
    }
    if (c == kCancel || c == kEscape) {
        Cancel();
        return;
    }
    // At depth zero, the characters after a closing bracket still collect. For example, (princ
    // "a")(princ "b") is evaluated as one text when the next Enter arrives.
    if (lispDepth_ == 0 && (IsEnter(c) || IsBlank(c))) {
        // The expressions are complete: a blank or Enter hands them to the reader.
        const std::string text = std::move(lisp_);
        inLisp_ = false;
        lisp_.clear();
        EvaluateLisp(text);
        return;
    }
    lisp_ += c;
    if (c == '"') {
        lispString_ = true;
    } else if (c == '(') {
        ++lispDepth_;
    } else if (c == ')' && --lispDepth_ < 0) {
        throw cad::AutomationError("AutoLISP: unexpected ) in " + lisp_);
    }
}

// quoted_ is read and cleared here, so an empty quoted word such as "" goes to Dispatch and does
// not repeat the last command.
void CommandLine::EndWord() {
    std::string word = std::move(word_);
    word_.clear();
    const bool quoted = std::exchange(quoted_, false);
    if (!active_ && word.empty() && !quoted) {
        // Enter or a blank at an empty command line repeats the last command; not inside a
        // palette operation, whose texts end their commands so.
        const auto last = editor_.drawing().InStep() ? std::nullopt : editor_.RepeatRequested();
        if (last) {
            Start(*last);
        }
        return;
    }
    Dispatch(word);
}

// The command has ended, or was cancelled: what it did is one step.
void CommandLine::Finish() {
    active_.reset();
    if (std::exchange(stepOpen_, false)) {
        editor_.drawing().EndStep();
    }
}

// With no command running, only a non-empty word starts one and everything else is ignored. If
// Accept throws, active_ stays set until the caller's handler resets.
void CommandLine::Dispatch(const CommandInput& input) {
    if (!active_) {
        const std::string* word = std::get_if<std::string>(&input);
        if (word != nullptr && !word->empty()) {
            Start(*word);
        }
        return;
    }
    if (active_->Accept(input)) {
        Finish();
    }
}

// U and REDO run at once, with no Command object and no step. A name that MakeCommand does not
// know gets a read-only message when it names a read-only variable, and the unknown-command
// message otherwise.
void CommandLine::Start(const std::string& word) {
    const std::string name = CommandName(word);
    if (name == "U" || name == "REDO") {
        editor_.NoteLastCommand(name);
        if (name == "U") {
            editor_.Undo(1);
        } else {
            editor_.Redo();
        }
        return;
    }
    std::unique_ptr<Command> command = name.empty() ? nullptr : MakeCommand(editor_, name);
    if (!command) {
        const Drawing& drawing = editor_.drawing();
        if (!name.empty() && drawing.Variables().Has(name) &&
            drawing.Variables().Get(name).readOnly) {
            editor_.Message(name + " は読み込み専用です。");
            return;
        }
        // The message shows the word as typed, upper-cased and with its prefixes, so _foo is shown
        // as _FOO.
        editor_.Message("コマンド " + text::AsciiUpper(word) + " は不明です。");
        return;
    }
    editor_.NoteLastCommand(name);
    active_ = std::move(command);
    // UNDO opens no step of its own.
    if (name != "UNDO") {
        editor_.drawing().BeginStep(name);
        stepOpen_ = true;
    }
}

// The cancel flag is checked after the answer arrives, so a cancel typed during the prompt
// overrides whatever the prompt returned.
void CommandLine::AskOnce() {
    const InputAnswer answer = editor_.Ask(active_->Request());
    if (cancelRequested_ || std::holds_alternative<Esc>(answer)) {
        Cancel();
        return;
    }
    if (const auto* text = std::get_if<TextAnswer>(&answer)) {
        Dispatch(text->text);
    } else if (const auto* point = std::get_if<PointAnswer>(&answer)) {
        Dispatch(*point);
    } else if (const auto* pick = std::get_if<PickAnswer>(&answer)) {
        Dispatch(*pick);
    } else {
        // The remaining alternative is read as a SelectionAnswer.
        Dispatch(std::get<SelectionAnswer>(answer));
    }
}

void CommandLine::Pump() {
    // Stops when the command ends or when the user has half typed a word, quote or expression;
    // that input waits for further Type calls.
    while (active_ && word_.empty() && !inQuote_ && !inLisp_) {
        AskOnce();
    }
}

// Each top-level expression must be a list whose head is a symbol, and that symbol is matched
// without regard to ASCII case.
void CommandLine::EvaluateLisp(const std::string& text) {
    for (const Lisp& expression : LispReader(text).ReadAll()) {
        if (expression.kind != Lisp::List || expression.items.empty() ||
            expression.items[0].kind != Lisp::Symbol) {
            throw cad::AutomationError("AutoLISP: a function call is expected in " + text);
        }
        const std::string function = text::AsciiUpper(expression.items[0].text);
        const std::vector<Lisp> args(expression.items.begin() + 1, expression.items.end());
        if (function == "COMMAND") {
            if (args.empty()) {
                Cancel();  // (command) alone cancels, as Esc does
            }
            for (const Lisp& arg : args) {
                if (arg.kind == Lisp::String || arg.kind == Lisp::Number) {
                    // Strings and numbers go to Dispatch as words, so "" acts as Enter. For
                    // example, (command "LINE" "0,0" "10,0" "") starts LINE and then answers its
                    // prompts.
                    Dispatch(arg.text);
                } else if (arg.kind == Lisp::Symbol && text::AsciiUpper(arg.text) == "PAUSE") {
                    // PAUSE asks the user once, and only while a command is waiting; otherwise it
                    // does nothing.
                    if (active_) {
                        AskOnce();
                    }
                } else {
                    throw cad::AutomationError(
                        "AutoLISP: command argument " +
                        (arg.kind == Lisp::List ? std::string("(...)") : arg.text) +
                        " is not available in the embedded host");
                }
            }
        } else if (function == "PRINC") {
            // princ takes at most one argument, which must be a string; (princ) with no argument
            // prints nothing.
            if (args.size() > 1 || (args.size() == 1 && args[0].kind != Lisp::String)) {
                throw cad::AutomationError("AutoLISP: princ takes one text in the embedded host");
            }
            if (!args.empty()) {
                editor_.Message(args[0].text);
            }
        } else {
            throw cad::AutomationError("AutoLISP: function " + expression.items[0].text +
                                       " is not available in the embedded host");
        }
    }
}

}  // namespace host
