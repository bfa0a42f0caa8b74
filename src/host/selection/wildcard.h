// The CAD program's wildcard patterns, as selection filters and table lookups use them.
#pragma once

#include <memory>
#include <string_view>

namespace host {

// True when text matches one of the comma-separated patterns. Pattern characters:
//   #  one digit            @  one letter (any non-ASCII character counts as one)
//   .  one character that is neither an ASCII letter nor a digit
//   *  any sequence, also empty      ?  any one character
//   ~  at the start of a pattern: anything the rest of the pattern does not match
//   [...]  one of the enclosed characters, ranges such as A-Z; [~...] one character not enclosed
//   `  the next character literally (also a comma)
// ASCII letters compare ignoring case, as entity type and table names do. An unclosed [ is a
// literal bracket.
bool WildcardMatch(std::string_view text, std::string_view patterns);

// The same, compiled once for matching many texts (a selection filter over a drawing).
class WildcardPattern {
  public:
    explicit WildcardPattern(std::string_view patterns);
    bool Matches(std::string_view text) const;

  private:
    struct Compiled;
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace host
