// Handles: hexadecimal object ids, and the allocator that hands out fresh ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dxf {

// A handle's value; nullopt unless 1 to 16 hex digits (blanks around them allowed).
std::optional<std::uint64_t> ParseHandle(std::string_view text);
// Upper-case hex, as AutoCAD writes handles.
std::string FormatHandle(std::uint64_t handle);

// Hands out handles above everything observed. $HANDSEED alone cannot be trusted: files from
// other programs carry handles at or above it, and duplicates.
class HandleAllocator {
  public:
    void Observe(std::uint64_t handle);
    void Observe(std::string_view text);
    std::uint64_t Next();
    // The next handle Next() would return: the value $HANDSEED should hold.
    std::uint64_t Seed() const { return next_; }

  private:
    std::uint64_t next_ = 1;
};

}  // namespace dxf
