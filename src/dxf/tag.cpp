// Tag construction and checked value changes.
#include "dxf/tag.h"

#include "dxf/error.h"
#include "dxf/group_code.h"

namespace dxf {

void CheckValue(int code, std::string_view value) {
    if (!IsValidCode(code)) {
        throw Error("invalid group code " + std::to_string(code));
    }
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        throw Error("group code " + std::to_string(code) +
                    ": a value cannot hold a line break or a NUL");
    }
    if (!IsValidValue(code, value)) {
        throw Error("group code " + std::to_string(code) + ": number expected, found '" +
                    Shown(value) + "'");
    }
}

Tag::Tag(int code, std::string value) : value_(std::move(value)), code_(code) {
    CheckValue(code, value_);
}

std::optional<double> Tag::Double() const {
    return ParseDouble(value_);
}
std::optional<std::int64_t> Tag::Int() const {
    return ParseInt(value_);
}

void Tag::SetValue(std::string value) {
    CheckValue(code_, value);
    value_ = std::move(value);
    if (layout_.binaryRaw) {
        layout_.binaryRaw = false;
        layout_.raw.reset();
    }
    changed_ = true;
}

}  // namespace dxf
