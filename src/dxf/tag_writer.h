// Writing tags: the bytes they were read from when untouched, the document's style when new.
#pragma once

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

// Throws dxf::Error when a changed value does not fit the code's binary type.
void WriteBinaryTag(std::string& out, const Tag& tag, bool wideCodes);

}  // namespace dxf
