// A fresh folder for one test (or one fuzz run), removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string_view>

namespace korvo::testing {

// In memory where the system offers it: saves flush to disk, which on a busy disk would take
// most of a test's time.
class ScratchFolder {
  public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace korvo::testing
