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

// Where each name first stands in a table whose names compare ignoring ASCII case (rows with a
// `name`). A short table is scanned; a long one is looked up in a hash, kept up to date by the
// table's owner (a table of hundreds of layers took a scan per entity added). Nothing changes on
// a look-up, so look-ups from several threads are safe.
class NameIndex {
  public:
    // The first row whose name equals `name`.
    template <class Rows>
    std::optional<std::size_t> Find(const Rows& rows, std::string_view name) const {
        if (!built_) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (text::EqualsIgnoringAsciiCase(rows[i].name, name)) {
                    return i;
                }
            }
            return std::nullopt;
        }
        const auto found = first_.find(name);
        return found == first_.end() ? std::nullopt : std::optional(found->second);
    }
    // After the last row was put at the end of the table.
    template <class Rows>
    void Appended(const Rows& rows) {
        if (built_) {
            first_.try_emplace(rows.back().name, rows.size() - 1);
        } else if (rows.size() > kScanned) {
            Rebuild(rows);
        }
    }
    // After rows were removed, moved or renamed.
    template <class Rows>
    void Rebuild(const Rows& rows) {
        first_.clear();
        built_ = rows.size() > kScanned;
        for (std::size_t i = 0; built_ && i < rows.size(); ++i) {
            first_.try_emplace(rows[i].name, i);
        }
    }

    // Rebuilds the index when it goes, however the change it spans ends: a change that throws
    // may have renamed a row first.
    template <class Rows>
    class RebuildAfter {
      public:
        RebuildAfter(NameIndex& index, const Rows& rows) : index_(index), rows_(rows) {}
        RebuildAfter(const RebuildAfter&) = delete;
        RebuildAfter& operator=(const RebuildAfter&) = delete;
        ~RebuildAfter() { index_.Rebuild(rows_); }

      private:
        NameIndex& index_;
        const Rows& rows_;
    };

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
    std::unordered_map<std::string, std::size_t, FoldedHash, FoldedEqual> first_;
    bool built_ = false;
};

}  // namespace host
