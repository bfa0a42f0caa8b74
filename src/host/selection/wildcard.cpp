// Wildcard matching over code points with one compiled token list per comma-separated pattern.
#include "host/selection/wildcard.h"

#include <string>
#include <utility>
#include <vector>

#include "text/ascii_case.h"
#include "text/utf.h"

namespace host {
namespace {

// Only the ASCII digits 0 to 9 count, so '#' never takes a non-ASCII digit.
bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}
// Every code point from 0x80 up counts as a letter, so '@' takes an accented letter or a kanji and
// '.' never takes any non-ASCII character.
bool IsLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// One compiled pattern position. Literals and set bounds are stored upper-cased with AsciiUpper,
// so Matches only has to fold the text's character before comparing.
struct Token {
    enum Kind { Literal, Digit, Letter, NonAlnum, AnyOne, AnyRun, Set } kind = Literal;
    char32_t literal = 0;
    std::vector<std::pair<char32_t, char32_t>> ranges;  // folded, for Set
    bool negated = false;

    // AnyRun answers false here, because MatchTokens deals with '*' itself before it ever calls
    // Matches.
    bool Matches(char32_t c) const {
        switch (kind) {
            case Literal:
                return text::AsciiUpper(c) == literal;
            case Digit:
                return IsDigit(c);
            case Letter:
                return IsLetter(c);
            case NonAlnum:
                return !IsDigit(c) && !IsLetter(c);
            case AnyOne:
                return true;
            // The character is folded once and tested against every range; negated flips the
            // result, so [~A-C] takes 'd' but not 'b'.
            case Set: {
                const char32_t f = text::AsciiUpper(c);
                bool inside = false;
                for (const auto& [lo, hi] : ranges) {
                    inside = inside || (f >= lo && f <= hi);
                }
                return inside != negated;
            }
            case AnyRun:
                break;
        }
        return false;
    }
};

// One comma-separated alternative; negated when it began with '~'.
struct Pattern {
    bool negated = false;
    std::vector<Token> tokens;
};

// Both patterns and texts are decoded to code points, so '?' and a set take one whole character
// rather than one byte of it.
std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) {
        out.push_back(text::NextCodePoint(text, pos));
    }
    return out;
}

// Reads a bracket set starting after '['; returns false when it is not closed.
bool ReadSet(const std::u32string& p, std::size_t& i, Token& token) {
    // Works on a copy and advances i only when the set closes, so a failed read leaves the
    // caller's position untouched.
    std::size_t j = i;
    token.kind = Token::Set;
    if (j < p.size() && p[j] == '~') {
        token.negated = true;
        ++j;
    }
    // A ']' directly after '[' or '[~' is a member rather than the end, so "[]]" is the set
    // holding ']'.
    bool first = true;
    while (j < p.size()) {
        char32_t c = p[j];
        if (c == ']' && !first) {
            i = j + 1;
            return true;
        }
        first = false;
        // A backquote makes the next character a plain member, even ']' or '-'.
        if (c == '`' && j + 1 < p.size()) {
            c = p[++j];
        }
        ++j;
        char32_t hi = c;
        // A '-' starts a range only when something other than ']' follows it. In "[A-]", 'A' and
        // '-' are both single members and the ']' then closes the set.
        if (j + 1 < p.size() && p[j] == '-' && p[j + 1] != ']') {
            hi = p[j + 1];
            j += 2;
            if (hi == '`' && j < p.size()) {
                hi = p[j++];
            }
        }
        // Folding both bounds makes a-z and A-Z the same range.
        token.ranges.emplace_back(text::AsciiUpper(c), text::AsciiUpper(hi));
    }
    return false;
}

// Starts with one empty alternative, so an empty pattern string, or an empty part such as a
// trailing comma, gives a token-less alternative that matches only empty text.
std::vector<Pattern> Compile(std::string_view patterns) {
    const std::u32string p = Decode(patterns);
    std::vector<Pattern> out(1);
    bool atStart = true;
    for (std::size_t i = 0; i < p.size();) {
        const char32_t c = p[i];
        Token token;
        if (c == ',') {
            out.emplace_back();
            atStart = true;
            ++i;
            continue;
        }
        // '~' negates only at the start of an alternative; anywhere else, including a second '~',
        // it falls through to default and is a literal.
        if (c == '~' && atStart) {
            out.back().negated = true;
            atStart = false;
            ++i;
            continue;
        }
        atStart = false;
        ++i;
        switch (c) {
            case '#':
                token.kind = Token::Digit;
                break;
            case '@':
                token.kind = Token::Letter;
                break;
            case '.':
                token.kind = Token::NonAlnum;
                break;
            case '?':
                token.kind = Token::AnyOne;
                break;
            case '*':
                token.kind = Token::AnyRun;
                break;
            // The escaped character is a literal, even ',' or '*'; a backquote at the very end
            // becomes a literal backquote.
            case '`':
                token.literal = text::AsciiUpper(i < p.size() ? p[i++] : c);
                break;
            case '[': {
                std::size_t j = i;
                if (!ReadSet(p, j, token)) {
                    // ReadSet may already have set kind, negated and ranges, so the token is reset
                    // before it becomes a literal '['. The characters after the '[' are then read
                    // as ordinary tokens, so "[AB" matches the text "[AB".
                    token = Token{};
                    token.literal = '[';
                } else {
                    i = j;
                }
                break;
            }
            default:
                token.literal = text::AsciiUpper(c);
                break;
        }
        out.back().tokens.push_back(std::move(token));
    }
    return out;
}

// Iterative glob matching with one backtrack point for the last '*'.
bool MatchTokens(const std::vector<Token>& tokens, const std::u32string& text) {
    // t indexes the text and k the tokens; starToken and starText remember the last '*' and how
    // much text it covers so far.
    std::size_t t = 0;
    std::size_t k = 0;
    std::size_t starToken = std::string::npos;
    std::size_t starText = 0;
    while (t < text.size()) {
        // A '*' first covers nothing; the tokens after it get tried at once.
        if (k < tokens.size() && tokens[k].kind == Token::AnyRun) {
            starToken = k++;
            starText = t;
        } else if (k < tokens.size() && tokens[k].Matches(text[t])) {
            ++k;
            ++t;
        } else if (starToken != std::string::npos) {
            k = starToken + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match the empty remainder.
    while (k < tokens.size() && tokens[k].kind == Token::AnyRun) {
        ++k;
    }
    return k == tokens.size();
}

}  // namespace

// Held through a shared_ptr to const, so copies of a WildcardPattern share one compiled token
// list.
struct WildcardPattern::Compiled {
    std::vector<Pattern> patterns;
};

WildcardPattern::WildcardPattern(std::string_view patterns)
    : compiled_(std::make_shared<const Compiled>(Compiled{Compile(patterns)})) {}

// The text is decoded once for all alternatives. An alternative succeeds when its match result
// differs from its negated flag, and any success is enough, so "~A*" matches "B" and "~A,A"
// matches every text.
bool WildcardPattern::Matches(std::string_view text) const {
    const std::u32string decoded = Decode(text);
    for (const Pattern& pattern : compiled_->patterns) {
        if (MatchTokens(pattern.tokens, decoded) != pattern.negated) {
            return true;
        }
    }
    return false;
}

// Compiles the patterns on every call; WildcardPattern avoids this when many texts are matched.
bool WildcardMatch(std::string_view text, std::string_view patterns) {
    return WildcardPattern(patterns).Matches(text);
}

}  // namespace host
