// One DXF tag (group code and value) with what is needed to write it back byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dxf {

// How a tag appeared in its file. A tag read from a file is written back exactly as it came;
// a changed value keeps the tag's own line layout; a new tag takes the document's style.
struct TagLayout {
    enum class Code : std::uint8_t {
        New,       // made by the program: written in the document's style
        Plain,     // "8"
        Padded,    // "  8": right-aligned to three columns, as AutoCAD writes
        Verbatim,  // anything else ("8 ", "008"); the line is kept in `raw`
    };
    enum class End : std::uint8_t { Lf, CrLf, None };

    std::uint32_t position = 0;  // ASCII: line of the group code; binary: byte offset
    Code code = Code::New;
    End codeEnd = End::Lf;
    End valueEnd = End::Lf;
    bool binaryRaw = false;  // `raw` holds the binary value bytes as read
    // Verbatim ASCII code line, or binary value bytes; rare in ASCII files, so kept off the
    // tag itself (tags are most of a document's memory). Never changed, only replaced.
    std::shared_ptr<const std::string> raw;

    std::string_view Raw() const { return raw ? std::string_view(*raw) : std::string_view(); }
};

class Tag {
  public:
    Tag() = default;
    // A new tag; throws dxf::Error for an invalid code or a value the code cannot carry.
    Tag(int code, std::string value);
    // A tag as a reader found it; the value is not checked.
    Tag(int code, std::string value, TagLayout layout)
        : value_(std::move(value)), layout_(std::move(layout)), code_(code) {}

    int Code() const { return code_; }
    // The value as stored in the file: file encoding, blanks kept; decode text via the
    // document's codec, numbers via Double()/Int().
    const std::string& Value() const { return value_; }
    std::optional<double> Double() const;
    std::optional<std::int64_t> Int() const;

    // Replaces the value (in file encoding); throws dxf::Error when the code cannot carry it
    // (a line break, a NUL, a non-number for a numeric code).
    void SetValue(std::string value);

    bool IsChanged() const { return changed_; }
    std::uint32_t Position() const { return layout_.position; }
    const TagLayout& Layout() const { return layout_; }

  private:
    std::string value_;
    TagLayout layout_;
    int code_ = 0;
    bool changed_ = false;
};

// Throws dxf::Error unless `value` may be written for `code`.
void CheckValue(int code, std::string_view value);

}  // namespace dxf
