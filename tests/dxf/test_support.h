// Helpers shared by the DXF tests: corpus paths, scratch directories, whole-file reads.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace dxf::test {

inline std::filesystem::path CorpusFile(std::string_view stem) {
    return std::filesystem::path(KORVO_CORPUS_DIR) / (std::string(stem) + ".dxf");
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory under the system temp dir, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvo-dxf-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code error;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// Lines "code\nvalue\n" from alternating codes and values, for documents built in tests.
inline std::string Dxf(std::initializer_list<std::pair<int, std::string_view>> tags) {
    std::string text;
    for (const auto& [code, value] : tags) {
        text += std::to_string(code);
        text += '\n';
        text += value;
        text += '\n';
    }
    return text;
}

// Runs a shell command of the test's own making; returns its exit status and standard output.
inline std::pair<int, std::string> RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, output};
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    return {::pclose(pipe), output};
}

}  // namespace dxf::test
