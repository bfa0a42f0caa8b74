// The one error type of the DXF layer: malformed input, unwritable values, failed loads and saves.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dxf {

// A DXF failure. Parse errors name where they happened ("line 123: ..." for ASCII files,
// "byte 456: ..." for binary ones); Line() is the ASCII line number, or 0 when there is none.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message, std::size_t line = 0)
        : std::runtime_error(message), line_(line) {}
    std::size_t Line() const { return line_; }

  private:
    std::size_t line_;
};

// Input text as an error line may quote it, safe on a terminal: UTF-8 characters as they are,
// control characters and bytes that are not UTF-8 escaped ("\r", "\n", "\t", "\x00", "\xff").
std::string Escaped(std::string_view text);

// A value as an error message quotes it: at most 40 bytes of it, escaped.
std::string Shown(std::string_view value);

}  // namespace dxf
