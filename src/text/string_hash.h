// A hash of strings that also takes string views, so that an unordered map keyed by std::string
// is searched with a view without making a string of it.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace text {

struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

}  // namespace text
