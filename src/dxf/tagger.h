// Taggers: untrusted DXF bytes in, tags out, with the position of every tag for error messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dxf/tag.h"

namespace dxf {

// The sentinel that opens a binary DXF file.
inline constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
bool IsBinaryDxf(std::string_view bytes);

// A stream of tags. Next() stops after the (0, EOF) tag; whatever follows it is Rest().
class TagReader {
  public:
    virtual ~TagReader() = default;
    // The next tag; false at the end of the data or after the EOF tag. Throws dxf::Error.
    virtual bool Next(Tag& tag) = 0;
    // True when Next() stopped at the EOF tag rather than at the end of the data.
    virtual bool SawEof() const = 0;
    virtual std::string_view Rest() const = 0;
    // Throws dxf::Error with the message prefixed by where `position` is: "line 12: " for
    // ASCII, "byte 345: " for binary.
    [[noreturn]] void Fail(std::uint32_t position, const std::string& what) const;
    // Throws for a problem found at the end of the data (naming the last line).
    [[noreturn]] void FailAtEnd(const std::string& what) const { Fail(EndPosition(), what); }

  protected:
    explicit TagReader(bool binary) : binary_(binary) {}
    virtual std::uint32_t EndPosition() const = 0;

  private:
    bool binary_;
};

// ASCII DXF: a group code line, then a value line. Lines end at "\n" only: a "\r" before it is
// the line end of a CRLF file, any other byte (0x85 in UTF-8 text, say) belongs to the value.
class AsciiTagger final : public TagReader {
  public:
    // Long values are kept in `buffer`.
    explicit AsciiTagger(std::string_view data, TagBuffer* buffer = nullptr)
        : TagReader(false), data_(data), buffer_(buffer) {}
    bool Next(Tag& tag) override;
    bool SawEof() const override { return done_; }
    std::string_view Rest() const override { return done_ ? data_.substr(pos_) : ""; }

  private:
    std::uint32_t EndPosition() const override;
    struct Line {
        std::string_view text;
        TagLayout::End end;
    };
    Line ReadLine();

    std::string_view data_;
    TagBuffer* buffer_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;  // number of the next line to read
    bool done_ = false;
};

// Binary DXF after the sentinel: group codes of two bytes (one byte, 255 escaping to two, in R12
// files), then the value in the code's binary type. Values are kept as their text form plus the
// raw bytes, so an untouched tag is written back exactly.
class BinaryTagger final : public TagReader {
  public:
    // `data` is the whole file, sentinel included; long values are kept in `buffer`.
    explicit BinaryTagger(std::string_view data, TagBuffer* buffer = nullptr);
    bool Next(Tag& tag) override;
    bool SawEof() const override { return done_; }
    std::string_view Rest() const override { return done_ ? data_.substr(pos_) : ""; }
    // R13 and later use two-byte group codes; R12 one byte.
    bool WideCodes() const { return wideCodes_; }

  private:
    std::uint32_t EndPosition() const override;

    std::string_view data_;
    TagBuffer* buffer_;
    std::size_t pos_ = kBinarySentinel.size();
    bool wideCodes_ = true;
    bool done_ = false;
};

}  // namespace dxf
