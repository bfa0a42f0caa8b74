// Shell commands of the tests' own making, for the independent checkers (ezdxf, ogrinfo).
#pragma once

#include <string>
#include <utility>

namespace korvo::testing {

// The command's exit status and standard output.
std::pair<int, std::string> RunCommand(const std::string& command);
// The text as one shell word.
std::string Quoted(const std::string& text);

}  // namespace korvo::testing
