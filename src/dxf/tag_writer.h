// Writing tags: the bytes they were read from when untouched, the document's style when new.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "dxf/tag.h"

namespace dxf {

// How new ASCII tags are laid out, taken from the file's first tag.
struct AsciiStyle {
    bool crlf = false;
    bool padded = true;  // group codes right-aligned to three columns
};

void WriteAsciiTag(std::string& out, const Tag& tag, const AsciiStyle& style);
// The bytes WriteAsciiTag gives for a new Tag(code, value), for writers that hold no tag.
void WriteNewAsciiTag(std::string& out, int code, std::string_view value, const AsciiStyle& style);

// Bytes written one after another into room set aside ahead. A new tag goes in without a library
// call for each part of it: over millions of short tags, those calls were a third of the writing.
class ByteRun {
  public:
    explicit ByteRun(std::size_t capacity);
    std::size_t size() const { return size_; }
    const char* data() const { return bytes_.get(); }
    // Room for n more bytes at the end, made by moving the run to a larger block when short;
    // Wrote(n) then takes them in.
    char* Room(std::size_t n) {
        if (capacity_ - size_ < n) {
            Grow(n);
        }
        return bytes_.get() + size_;
    }
    void Wrote(std::size_t n) { size_ += n; }
    void Append(std::string_view bytes);

  private:
    void Grow(std::size_t n);

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// As WriteNewAsciiTag, at the end of a run.
void WriteNewAsciiTag(ByteRun& out, int code, std::string_view value, const AsciiStyle& style);

// Throws dxf::Error when a changed value does not fit the code's binary type.
void WriteBinaryTag(std::string& out, const Tag& tag, bool wideCodes);

}  // namespace dxf
