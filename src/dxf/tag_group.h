// A tag group: one entity, table entry, object or other record, from its code-0 tag to the next.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/tag.h"

namespace dxf {

// One application's extended data: tags [begin, end) of the group, starting at its 1001 tag.
struct XDataBlock {
    std::string_view app;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The tags of a record in file order. Order matters: several records reuse one group code with
// different meanings in different subclasses, so lookups return the first match and a change
// edits a tag in place rather than moving it.
struct TagGroup {
    std::vector<Tag> tags;

    // The record type: the value of the leading code-0 tag ("LINE", "LAYER"), or "" if none.
    std::string_view Type() const;

    const Tag* Find(int code) const;
    Tag* Find(int code);
    std::optional<std::string_view> Get(int code) const;
    // Sets the first tag with `code`, or inserts one before the extended data.
    void Set(int code, std::string value);

    // The record's own handle: code 5, or 105 in a DIMSTYLE (where 5 is an old block name).
    std::string_view Handle() const;
    void SetHandle(std::string handle);
    // The owner (330) outside the 102 application groups that precede it.
    std::string_view Owner() const;
    void SetOwner(std::string owner);
    // The subclass markers (100) in order.
    std::vector<std::string_view> Subclasses() const;

    // Index of the first 1001 tag, or tags.size(): everything from there on is extended data.
    std::size_t XDataStart() const;
    std::vector<XDataBlock> XData() const;
    std::optional<XDataBlock> FindXData(std::string_view app) const;
};

}  // namespace dxf
