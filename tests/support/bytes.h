// Whole files as bytes, and folder listings, for tests that check what was written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::testing {

// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);
// Replaces the file with these bytes; throws when it cannot.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

}  // namespace korvo::testing
