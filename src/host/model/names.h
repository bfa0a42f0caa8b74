// Names of the drawing's tables: the characters a name may hold, and finding a name again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/ascii_case.h"

namespace host {

// Throws cad::AutomationError when name is not a valid layer, block or application name: empty,
// longer than 255 bytes, or holding one of < > / \ " : ; ? * | = ` or a control character.
void CheckSymbolName(std::string_view name, std::string_view what);

// Where each name first stands in a table whose names compare ignoring ASCII case. A short table
// is scanned; a long one is looked up in a hash, built at the first look-up after a change the
// index was not told of (a table of hundreds of layers took a scan per entity added).
class NameIndex {
  public:
    // The first row of `rows` whose name (as `nameOf` gives it) equals `name`.
    template <class Rows, class NameOf>
    std::optional<std::size_t> Find(const Rows& rows, std::string_view name,
                                    NameOf&& nameOf) const {
        if (rows.size() <= kScanned) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (text::EqualsIgnoringAsciiCase(nameOf(rows[i]), name)) {
                    return i;
                }
            }
            return std::nullopt;
        }
        if (!valid_) {
            first_.clear();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                first_.try_emplace(std::string(nameOf(rows[i])), i);
            }
            valid_ = true;
        }
        const auto found = first_.find(name);
        return found == first_.end() ? std::nullopt : std::optional(found->second);
    }
    // A row put at the end of the table.
    void Appended(std::string_view name, std::size_t row) {
        if (valid_) {
            first_.try_emplace(std::string(name), row);
        }
    }
    // Rows removed, moved or renamed.
    void Invalidate() {
        valid_ = false;
        first_.clear();
    }

  private:
    static constexpr std::size_t kScanned = 16;
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept {
            return text::EqualsIgnoringAsciiCase(a, b);
        }
    };
    mutable std::unordered_map<std::string, std::size_t, FoldedHash, FoldedEqual> first_;
    mutable bool valid_ = false;
};

}  // namespace host
