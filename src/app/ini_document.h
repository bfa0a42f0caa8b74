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
    // A file's bytes: UTF-16 by its byte order mark, otherwise lines of any bytes (UTF-8 or
    // CP932 as a rule) kept as they are; a line that cannot be read is dropped, and only it.
    static IniDocument FromBytes(std::string_view bytes);

    // The value with surrounding blanks removed, as UTF-8 (taken as CP932 when it is not);
    // nothing when the key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Replaces every occurrence of the key, or adds it at its section's end (the section at the
    // file's end when new). Line breaks in the value would start new keys, so they become blanks.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    // "key=value" lines, LF line ends; values set here in UTF-8, the others as they were read.
    std::string Text() const;
    // The same in the encoding FromBytes found: UTF-16 written back as UTF-16 with its mark.
    std::string Bytes() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
