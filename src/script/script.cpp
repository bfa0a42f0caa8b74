// Parsing the script format.
#include "script/script.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "text/escaped.h"

namespace script {

// The message is escaped once here, so WriteError can print what() unchanged.
ScriptError::ScriptError(int line, const std::string& what)
    : std::runtime_error(text::Escaped(what)), line_(line) {}

namespace {

bool IsBlank(char c) {
    // '\r' counts as a blank, so trimming drops the carriage return of a CRLF line end.
    return c == ' ' || c == '\t' || c == '\r';
}

// The line without its comment: '#' at the start of the line or after a blank, so that a value
// may still hold one (a layer named "H#1").
std::string_view WithoutComment(std::string_view line) {
    // "set L H#1 # note" keeps "set L H#1 ", because only the second '#' follows a blank.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The first word, and the rest of the line after the blanks that follow it.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
    // Both the word and the rest come out trimmed, so "  press   Go " gives "press" and "Go".
    text = Trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) {
        ++end;
    }
    return {text.substr(0, end), Trimmed(text.substr(end))};
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    // Since SplitWord trims, an empty word turns up only once the line is used up.
    for (auto [word, rest] = SplitWord(text); !word.empty();
         std::tie(word, rest) = SplitWord(rest)) {
        words.push_back(word);
    }
    return words;
}

// Numbers in the C locale's form ("12.5", "-3e2"), whatever the user's locale writes.
double Number(int line, std::string_view word) {
    double value = 0.0;
    // from_chars does not depend on the locale and, unlike strtod, rejects a leading '+'. Trailing
    // characters such as in "12x", out-of-range values, and infinities or NaN are all refused.
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) {
        throw ScriptError(line, "\"" + std::string(word) + "\" is not a number");
    }
    return value;
}

std::vector<double> Numbers(int line, const std::vector<std::string_view>& words,
                            std::size_t from) {
    std::vector<double> numbers;
    for (std::size_t i = from; i < words.size(); ++i) {
        numbers.push_back(Number(line, words[i]));
    }
    return numbers;
}

// The line as written, without the carriage return of a CRLF line end.
std::string Written(std::string_view raw) {
    // Used for an answer's written form; the line end's '\r' is not part of what was written.
    if (raw.ends_with('\r')) {
        raw.remove_suffix(1);
    }
    return std::string(raw);
}

// nullopt means the word is not an answer step, so the caller goes on to the other steps; a
// malformed answer throws instead.
std::optional<host::InputAnswer> ParseAnswer(int line, std::string_view step,
                                             const std::vector<std::string_view>& words) {
    if (step == "point") {
        const auto p = Numbers(line, words, 1);
        if (p.size() != 2 && p.size() != 3) {
            throw ScriptError(line, "point takes X Y or X Y Z");
        }
        // Z is 0 when only X and Y are given.
        return host::PointAnswer{{p[0], p[1], p.size() == 3 ? p[2] : 0.0}};
    }
    if (step == "pick") {
        const auto p = Numbers(line, words, 1);
        if (p.size() != 2) {
            throw ScriptError(line, "pick takes X Y");
        }
        return host::PickAnswer{{p[0], p[1], 0.0}};
    }
    if (step == "cancel") {
        if (words.size() != 1) {
            throw ScriptError(line, "cancel takes nothing");
        }
        return host::Esc{};
    }
    if (step == "select") {
        // A missing mode leaves an empty view, which reaches the final error.
        const std::string_view mode = words.size() > 1 ? words[1] : std::string_view();
        const auto p = Numbers(line, words, 2);
        host::SelectionAnswer selection;
        if (mode == "window" || mode == "crossing") {
            if (p.size() != 4) {
                throw ScriptError(line, "select " + std::string(mode) + " takes X1 Y1 X2 Y2");
            }
            const auto kind =
                mode == "window" ? host::SelectionStep::Window : host::SelectionStep::Crossing;
            selection.steps.push_back({kind, {p[0], p[1], 0.0}, {p[2], p[3], 0.0}});
        } else if (mode == "at") {
            // Coordinates come in pairs, each pair one AtPoint step with equal corners, so "select
            // at 1 2 3 4" gives two steps.
            if (p.empty() || p.size() % 2 != 0) {
                throw ScriptError(line, "select at takes one or more points X Y");
            }
            for (std::size_t i = 0; i < p.size(); i += 2) {
                const cad::Point3 at{p[i], p[i + 1], 0.0};
                selection.steps.push_back({host::SelectionStep::AtPoint, at, at});
            }
        } else {
            throw ScriptError(line, "select takes window, crossing or at");
        }
        return selection;
    }
    return std::nullopt;
}

}  // namespace

std::vector<Step> ParseScript(std::string_view text) {
    // A UTF-8 byte order mark at the start is skipped.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    std::vector<Step> steps;
    int line = 0;
    // True right after a press or a new command step, and until a set, print or unknown line; only
    // then may answer lines attach to the last step.
    bool answersMayFollow = false;
    while (!text.empty()) {
        ++line;
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // A last line without '\n' consumes the rest of the text and ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        const std::string_view content = WithoutComment(raw);
        const auto [step, rest] = SplitWord(content);
        // Blank and comment-only lines are skipped but still counted, so error lines match the
        // file.
        if (step.empty()) {
            continue;
        }
        const std::vector<std::string_view> words = Words(content);
        // `command` and `enter` answer the prompts of the press or command before them; the
        // player starts a command with the first one its operation left.
        if (step == "command" || step == "enter") {
            // The text is the rest of the line, trimmed at both ends and with its inner blanks
            // kept.
            if (step == "command" && rest.empty()) {
                throw ScriptError(line, "command takes the text to type");
            }
            if (step == "enter" && words.size() != 1) {
                throw ScriptError(line, "enter takes nothing");
            }
            const std::string typed(step == "command" ? rest : std::string_view());
            // After a press or command, the line becomes a typed answer of that step, marked true
            // so the player may start a command with it.
            if (answersMayFollow) {
                std::visit(
                    [&](auto& last) {
                        // Only steps with answers take it; answersMayFollow is set only after a
                        // press or a command step.
                        if constexpr (requires { last.answers; }) {
                            last.answers.push_back(
                                {line, host::TextAnswer{typed}, Written(raw), true});
                        }
                    },
                    steps.back());
            } else {
                // With no press or command before it, the line starts its own command, and answers
                // may follow it.
                steps.emplace_back(CommandStep{line, typed, {}});
                answersMayFollow = true;
            }
            continue;
        }
        if (auto answer = ParseAnswer(line, step, words)) {
            if (!answersMayFollow) {
                throw ScriptError(line,
                                  "an answer must follow the press whose operation it answers");
            }
            std::visit(
                [&](auto& last) {
                    if constexpr (requires { last.answers; }) {
                        last.answers.push_back({line, std::move(*answer), Written(raw)});
                    }
                },
                steps.back());
            continue;
        }
        // Any other step ends the answer list of the step before it.
        answersMayFollow = false;
        if (step == "set") {
            // The value is everything after the name, so it may hold blanks.
            const auto [name, value] = SplitWord(rest);
            if (name.empty() || value.empty()) {
                throw ScriptError(line, "set takes a control's name and a value");
            }
            steps.emplace_back(SetStep{line, std::string(name), std::string(value)});
        } else if (step == "press") {
            if (rest.empty()) {
                throw ScriptError(line, "press takes a button's name or caption");
            }
            steps.emplace_back(PressStep{line, std::string(rest), {}});
            answersMayFollow = true;
        } else if (step == "print") {
            if (words.size() != 2) {
                throw ScriptError(line, "print takes one name");
            }
            steps.emplace_back(PrintStep{line, std::string(words[1])});
        } else {
            throw ScriptError(line, "unknown step \"" + std::string(step) + "\"");
        }
    }
    return steps;
}

}  // namespace script
