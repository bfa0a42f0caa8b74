// Parsing korvo-batch's command line.
#include "batch/arguments.h"

namespace batch {

const char kUsage[] =
    "usage: korvo-batch [-o OUT.dxf] [--png OUT.png] [--csv OUT.csv] [--ini SETTINGS.ini]\n"
    "                   (DRAWING.dxf | DRAWING.sim | --new) SCRIPT\n";

// Arguments are read left to right in one pass: an option consumes its value, and everything else
// is kept as positional and counted at the end. For example, -o out.dxf a.dxf s.txt gives output
// out.dxf, drawing a.dxf and script s.txt.
Options ParseArguments(const std::vector<std::string>& arguments) {
    Options options;
    bool newDrawing = false;
    bool optionsEnded = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument whatever it looks like, even one starting with '-', and moves i
        // past it so the loop does not read it again; a missing or empty next argument is an
        // error.
        const auto value = [&]() -> std::filesystem::path {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                throw UsageError(argument + " needs a file name");
            }
            return arguments[++i];
        };
        const auto once = [&](std::optional<std::filesystem::path>& into) {
            if (into) {
                throw UsageError(argument + " given twice");
            }
            into = value();
        };
        // A lone '-' is not positional here: it falls through to the unknown-option error.
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            positional.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-o") {
            once(options.output);
        } else if (argument == "--png") {
            once(options.picture);
        } else if (argument == "--csv") {
            once(options.table);
        } else if (argument == "--ini") {
            once(options.settings);
        } else if (argument == "--new") {
            newDrawing = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
            // Help returns at once, so later arguments are not checked and no drawing or script is
            // required.
            return options;
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
    // --new may be repeated; with it, "--new s.txt" passes and "--new a.dxf s.txt" fails.
    const std::size_t wanted = newDrawing ? 1 : 2;
    if (positional.size() != wanted) {
        throw UsageError(newDrawing ? "--new takes a script and no drawing"
                                    : "a drawing (or --new) and a script are needed");
    }
    if (!newDrawing) {
        options.drawing = positional[0];
    }
    options.script = positional.back();
    return options;
}

}  // namespace batch
