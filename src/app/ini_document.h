// An INI text held in memory: sections and keys in file order, comments and foreign keys kept.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// Section and key names compare without regard to ASCII case, as the Windows profile routines do;
// of repeated keys the first one counts.
class IniDocument {
  public:
    IniDocument();
    ~IniDocument();
    IniDocument(IniDocument&&) noexcept;
    IniDocument& operator=(IniDocument&&) noexcept;

    // UTF-8 text; lines that are neither sections, keys nor comments are dropped.
    static IniDocument FromText(std::string_view utf8);

    // The value with surrounding blanks removed; nothing when the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Replaces every occurrence of the key, or adds it at its section's end (the section at the
    // file's end when new). Line breaks in the value would start new keys, so they become blanks.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // "key=value" lines, LF line ends, UTF-8.
    std::string Text() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
