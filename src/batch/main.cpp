// korvo-batch: runs a script of palette actions on a drawing with the embedded host.
#include <iostream>
#include <string>
#include <vector>

#include "batch/arguments.h"
#include "batch/batch_run.h"
#include "dxf/error.h"
#include "text/escaped.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    batch::Options options;
    try {
        options = batch::ParseArguments(arguments);
    } catch (const batch::UsageError& e) {
        // An argument it quotes may hold any byte.
        std::cerr << "korvo-batch: " << text::Escaped(e.what()) << '\n' << batch::kUsage;
        return batch::kExitScriptError;
    }
    if (options.help) {
        std::cout << batch::kUsage;
        return batch::kExitDone;
    }
    return batch::RunBatch(options, std::cout, std::cerr);
}
