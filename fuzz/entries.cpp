// The table of fuzz targets and the invariant report.
#include <cstdio>
#include <cstdlib>

#include "entries.h"

namespace fuzz {

namespace {

constexpr Target kTargets[] = {
    {"dxf_reader", DxfReader},     {"settings_file", SettingsFile}, {"command_line", CommandLine},
    {"batch_script", BatchScript}, {"sima_reader", SimaReader},
};

}  // namespace

std::span<const Target> Targets() {
    return kTargets;
}

void Violated(std::string_view what) {
    std::fprintf(stderr, "invariant violated: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace fuzz
