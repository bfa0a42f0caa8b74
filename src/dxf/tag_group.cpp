// Lookups and in-place edits on a tag group.
#include "dxf/tag_group.h"

#include "dxf/group_code.h"
#include "text/ascii_case.h"

namespace dxf {

namespace {

int HandleCode(const TagGroup& group) {
    // In a DIMSTYLE the handle is under 105; every other record uses 5.
    return group.Type() == "DIMSTYLE" ? 105 : 5;
}

// Index of the owner tag: the first 330 outside {...} application groups, before the XDATA.
std::optional<std::size_t> OwnerIndex(const TagGroup& group) {
    const std::size_t end = group.XDataStart();
    bool inAppGroup = false;
    for (std::size_t i = 0; i < end; ++i) {
        const Tag& tag = group.tags[i];
        if (tag.Code() == 102) {
            // Any 102 tag not starting with '}' opens a group, such as "{ACAD_REACTORS"; a '}' tag
            // closes it, so 330s inside reactor groups are skipped.
            inAppGroup = !Trim(tag.Value()).starts_with('}');
        } else if (tag.Code() == 330 && !inAppGroup) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view TagGroup::Type() const {
    // A group whose first tag is not code 0 has no type, and an empty group neither.
    if (tags.empty() || tags.front().Code() != 0) {
        return {};
    }
    return Trim(tags.front().Value());
}

const Tag* TagGroup::Find(int code) const {
    for (const Tag& tag : tags) {
        if (tag.Code() == code) {
            return &tag;
        }
    }
    return nullptr;
}

Tag* TagGroup::Find(int code) {
    return const_cast<Tag*>(static_cast<const TagGroup*>(this)->Find(code));
}

std::optional<std::string_view> TagGroup::Get(int code) const {
    const Tag* tag = Find(code);
    if (tag == nullptr) {
        return std::nullopt;
    }
    // The view points into the tag, so it lasts only until that tag's value is set again or the
    // tag is moved.
    return std::string_view(tag->Value());
}

void TagGroup::Set(int code, std::string value) {
    if (Tag* tag = Find(code)) {
        tag->SetValue(std::move(value));
        return;
    }
    // New tags go before the first 1001 so they never join an application's extended data.
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(XDataStart()),
                Tag(code, std::move(value)));
}

std::string_view TagGroup::Handle() const {
    const auto value = Get(HandleCode(*this));
    return value ? Trim(*value) : std::string_view();
}

void TagGroup::SetHandle(std::string handle) {
    const int code = HandleCode(*this);
    if (Tag* tag = Find(code)) {
        tag->SetValue(std::move(handle));
        return;
    }
    // Right after the code-0 tag, where the handle sits in a record; an empty group gets it first.
    const std::size_t at = tags.empty() ? 0 : 1;
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), Tag(code, std::move(handle)));
}

std::string_view TagGroup::Owner() const {
    const auto index = OwnerIndex(*this);
    return index ? Trim(tags[*index].Value()) : std::string_view();
}

void TagGroup::SetOwner(std::string owner) {
    if (const auto index = OwnerIndex(*this)) {
        tags[*index].SetValue(std::move(owner));
        return;
    }
    // After the handle and any application groups, where AutoCAD puts it.
    std::size_t at = tags.empty() ? 0 : 1;
    // `at` follows the last handle or 102 tag seen before the first subclass marker or extended
    // data. For 0 LINE, 5 1A, 102 {ACAD_REACTORS, 330 2F, 102 }, 100 AcDbEntity, the reactor 330
    // is skipped as owner, and the new 330 goes at index 5, just before the 100.
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const int code = tags[i].Code();
        if (code == HandleCode(*this) || code == 102) {
            at = i + 1;
        }
        // The stop test follows the update, so a 100 or 1001 tag never moves the insertion point
        // past itself.
        if (code == 100 || code >= 1000) {
            break;
        }
    }
    tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(at), Tag(330, std::move(owner)));
}

std::vector<std::string_view> TagGroup::Subclasses() const {
    std::vector<std::string_view> names;
    const std::size_t end = XDataStart();
    // Markers in extended data are not subclasses, so the scan stops at XDataStart.
    for (std::size_t i = 0; i < end; ++i) {
        if (tags[i].Code() == 100) {
            names.push_back(Trim(tags[i].Value()));
        }
    }
    return names;
}

std::size_t TagGroup::XDataStart() const {
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].Code() == 1001) {
            return i;
        }
    }
    return tags.size();
}

std::vector<XDataBlock> TagGroup::XData() const {
    std::vector<XDataBlock> blocks;
    // Each block runs to the next 1001 tag, or to the end of the group for the last one.
    for (std::size_t i = XDataStart(); i < tags.size(); ++i) {
        if (tags[i].Code() == 1001) {
            if (!blocks.empty()) {
                blocks.back().end = i;
            }
            blocks.push_back({Trim(tags[i].Value()), i, tags.size()});
        }
    }
    return blocks;
}

std::optional<XDataBlock> TagGroup::FindXData(std::string_view app) const {
    for (const XDataBlock& block : XData()) {
        // Application names compare with ASCII letters without case, so "ACAD" finds a block named
        // "acad".
        if (text::EqualsIgnoringAsciiCase(block.app, app)) {
            return block;
        }
    }
    return std::nullopt;
}

}  // namespace dxf
