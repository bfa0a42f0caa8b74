// Running the tests' shell commands.
#include "run_command.h"

#include <cstdio>

namespace korvo::testing {

std::pair<int, std::string> RunCommand(const std::string& command) {
    std::string output;
    // popen runs the command through the shell and reads only its standard output; standard error
    // is not captured.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // -1 marks a command that could not be started, with no output.
        return {-1, output};
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, count);
    }
    // pclose gives the wait status as waitpid reports it, not the bare exit code; zero still means
    // success.
    return {::pclose(pipe), output};
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Each single quote ends the quoted word, adds an escaped quote and reopens the word: it's
        // becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace korvo::testing
