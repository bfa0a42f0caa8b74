// Helpers of the mapping tests: corpus paths, scratch directories, small documents built in code,
// the host over a loaded drawing, and the independent checkers (ezdxf, ogrinfo).
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "host/automation/automation_host.h"
#include "host/dxf_mapping/drawing_file.h"

namespace dxf_mapping::test {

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
        std::string pattern = (std::filesystem::temp_directory_path() / "korvo-dxf_mapping-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// "code\nvalue\n" lines from alternating codes and values.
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

// The entity with this handle; nullptr when none.
inline const host::Entity* ByHandle(const host::Drawing& drawing, std::string_view handle) {
    for (host::ObjectId id = 1; id <= drawing.MaxId(); ++id) {
        const host::Entity* entity = drawing.Find(id);
        if (!entity->erased && entity->handle == handle) {
            return entity;
        }
    }
    return nullptr;
}

// Runs a shell command of the test's own making; its exit status and standard output.
inline std::pair<int, std::string> RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, output};
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, count);
    }
    return {::pclose(pipe), output};
}

inline std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

inline bool HaveEzdxf() {
    return RunCommand("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null").first == 0;
}

inline bool HaveOgrinfo() {
    return RunCommand("command -v ogrinfo >/dev/null 2>&1").first == 0;
}

// tests/dxf_check.py with these arguments; exit status and output.
inline std::pair<int, std::string> DxfCheck(const std::string& arguments) {
    return RunCommand("PYTHONIOENCODING=utf-8 /usr/bin/python3 " + Quoted(KORVO_DXF_CHECK) + " " +
                      arguments + " 2>&1");
}

// The automation interface over a drawing, prompts answered from a queue.
struct Host {
    explicit Host(std::shared_ptr<host::Drawing> drawing)
        : input(std::make_shared<host::ScriptedInput>()),
          app(host::MakeEmbeddedHost(std::move(drawing), input)) {}
    cad::Document& doc() { return *app->ActiveDocument(); }

    std::shared_ptr<host::ScriptedInput> input;
    std::shared_ptr<host::HostApplication> app;
};

}  // namespace dxf_mapping::test
