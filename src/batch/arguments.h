// The command line of korvo-batch:
//   korvo-batch [-o OUT.dxf] [--png OUT.png] [--csv OUT.csv] [--ini SETTINGS.ini]
//               (DRAWING.dxf | DRAWING.sim | --new) SCRIPT
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace batch {

struct Options {
    std::optional<std::filesystem::path> output;    // -o: the drawing written at the end
    std::optional<std::filesystem::path> picture;   // --png
    std::optional<std::filesystem::path> table;     // --csv: the last area table drawn
    std::optional<std::filesystem::path> settings;  // --ini: read at start, saved at the end
    std::optional<std::filesystem::path> drawing;   // none with --new; .sim read as a survey
    std::filesystem::path script;
    bool help = false;
};

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

extern const char kUsage[];

// The options of the arguments after the program's name. Paths are taken as given, never
// through a shell; "--" ends the options, for file names that begin with '-'.
Options ParseArguments(const std::vector<std::string>& arguments);

}  // namespace batch
