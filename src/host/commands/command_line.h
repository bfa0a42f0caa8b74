// The command-line interpreter: characters in, words out, words to commands. It follows the CAD
// program's word rules (a blank or a carriage return ends a word, a double-quoted word may hold
// blanks, character 3 or Esc cancels), reads AutoLISP (command ...) and (princ) forms, and runs
// the commands of commands.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/commands/commands.h"

namespace host {

class CommandLine {
  public:
    explicit CommandLine(Editor& editor);
    ~CommandLine();

    // As SendCommand: the text, then, while a command waits and the text left no word half
    // typed, the user input's answers (Esc cancels the command).
    void Send(std::string_view text);
    // Typed characters: only the text; a waiting command goes on waiting.
    void Type(std::string_view text);
    bool IsActive() const { return active_ != nullptr; }
    // Cancels the command and drops a half-typed word or expression.
    void Cancel();

  private:
    class Busy;
    void Feed(char c);
    void FeedLisp(char c);
    void EndWord();
    void Dispatch(const CommandInput& input);
    void Start(const std::string& word);
    void AskOnce();
    void Pump();
    void EvaluateLisp(const std::string& text);
    void Reset();
    void Finish();

    Editor& editor_;
    std::unique_ptr<Command> active_;
    std::string word_;
    bool quoted_ = false;
    bool inQuote_ = false;
    bool inLisp_ = false;
    std::string lisp_;
    int lispDepth_ = 0;
    bool lispString_ = false;
    bool lispEscape_ = false;
    bool busy_ = false;
    bool cancelRequested_ = false;
    bool stepOpen_ = false;  // the running command's undo step
};

}  // namespace host
