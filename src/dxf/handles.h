// Handles: hexadecimal object ids, and the allocator that hands out fresh ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dxf {

// A handle's value; nullopt unless 1 to 16 hex digits (blanks around them allowed).
std::optional<std::uint64_t> ParseHandle(std::string_view text);
// Upper-case hex, as AutoCAD writes handles.
std::string FormatHandle(std::uint64_t handle);

// Hands out handles above everything observed while there is room, then the lowest free ones
// below; never one observed or handed out before. $HANDSEED alone cannot be trusted: files from
// other programs carry handles at or above it, and duplicates.
class HandleAllocator {
  public:
    // The largest handle it may hand out: FFFFFFFFFFFFFFFF but in tests.
    explicit HandleAllocator(std::uint64_t last = UINT64_MAX) : last_(last) {}

    void Observe(std::uint64_t handle);
    void Observe(std::string_view text);
    // Everything the other one observed or handed out.
    void Observe(const HandleAllocator& other);
    // Keeps each handle observed once, in order of value: smaller for a whole file's handles and
    // references. Marks taken before it no longer give anything back.
    void Compact();
    // Throws Error when every handle is taken.
    std::uint64_t Next();
    // The value $HANDSEED should hold: above the largest handle, or the largest itself once the
    // space above is used up (readers take any handle there, but none of more than 16 digits).
    std::uint64_t Seed() const { return largest_ < last_ ? largest_ + 1 : largest_; }
    std::uint64_t Largest() const { return largest_; }

    // The allocator's state at a moment, and the way back to it: handles observed or handed out
    // since are given back, as an undone change gives back its records' handles.
    struct Mark {
        std::uint64_t largest = 0;
        std::size_t used = 0;
        std::size_t given = 0;
        std::uint64_t lowestFree = 1;
        bool full = false;
    };
    Mark Now() const { return {largest_, used_.size(), given_.size(), lowestFree_, full_}; }
    void Rollback(const Mark& mark);

  private:
    std::uint64_t last_;
    std::uint64_t largest_ = 0;
    // Every handle seen, for the search below the largest; sorted only once that begins.
    std::vector<std::uint64_t> used_;
    bool sorted_ = true;
    bool searching_ = false;            // the space above the largest is used up
    bool full_ = false;                 // and so is the space below it
    std::uint64_t lowestFree_ = 1;      // no free handle below it once searching
    std::vector<std::uint64_t> given_;  // below the largest, for Observe(other)
};

}  // namespace dxf
