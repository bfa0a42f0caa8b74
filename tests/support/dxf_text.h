// DXF text built in tests, and the corpus files the DXF tests read (KORVO_CORPUS_DIR, given to
// every test).
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace korvo::testing {

// Lines "code\nvalue\n" from alternating codes and values.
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

// A corpus drawing by its file name without ".dxf"; the folder comes from the test's build.
inline std::filesystem::path CorpusFile(std::string_view stem) {
    return std::filesystem::path(KORVO_CORPUS_DIR) / (std::string(stem) + ".dxf");
}

}  // namespace korvo::testing
