// Names of tables, blocks and sections; table entry lookup.
#include "dxf/sections.h"

#include "dxf/group_code.h"
#include "text/ascii_case.h"

namespace dxf {

// Reads the first code-2 tag only; a group without one gives an empty view, and Trim drops the
// padding a file may carry around the name.
std::string_view NameOf(const TagGroup& group) {
    const auto name = group.Get(2);
    return name ? Trim(*name) : std::string_view();
}

std::string_view Table::Name() const {
    return NameOf(head);
}

// A linear scan in file order that returns the first entry whose trimmed name matches with ASCII
// letters compared without case, so of two entries differing only in case, the earlier wins.
const TagGroup* Table::FindEntry(std::string_view name) const {
    for (const TagGroup& entry : entries) {
        if (text::EqualsIgnoringAsciiCase(NameOf(entry), name)) {
            return &entry;
        }
    }
    return nullptr;
}

// Shares the const lookup; the cast is sound because `this` is not const here.
TagGroup* Table::FindEntry(std::string_view name) {
    return const_cast<TagGroup*>(static_cast<const Table*>(this)->FindEntry(name));
}

std::string_view Block::Name() const {
    return NameOf(begin);
}

std::string_view Section::Name() const {
    return NameOf(begin);
}

}  // namespace dxf
