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

// A value as an error message quotes it: at most 40 bytes of it, escaped (text::Escaped).
std::string Shown(std::string_view value);

}  // namespace dxf
