// Replays every fuzz target's seed corpus and kept crash inputs through its body, so that a fixed
// crash stays fixed in the ordinary build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "entries.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(KORVO_SOURCE_DIR) / "fuzz";

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzReplay : public testing::TestWithParam<fuzz::Target> {
  protected:
    // A crash or a broken invariant aborts the process, so the input is named before it runs.
    static void Replay(const fuzz::Target& target, const fs::path& file) {
        std::fprintf(stderr, "replaying %s\n", file.c_str());
        const std::string bytes = ReadBytes(file);
        target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
};

TEST_P(FuzzReplay, SeedCorpus) {
    const std::vector<fs::path> files = FilesIn(kFuzzDir / "corpus" / GetParam().name);
    EXPECT_FALSE(files.empty()) << "no seeds for " << GetParam().name;
    for (const fs::path& file : files) {
        Replay(GetParam(), file);
    }
}

TEST_P(FuzzReplay, KeptCrashInputs) {
    for (const fs::path& file : FilesIn(kFuzzDir / "regressions" / GetParam().name)) {
        Replay(GetParam(), file);
    }
}

TEST_P(FuzzReplay, EmptyInput) {
    GetParam().entry(nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         testing::ValuesIn(fuzz::Targets().begin(), fuzz::Targets().end()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
