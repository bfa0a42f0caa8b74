// Binary DXF tagger: little-endian group codes and values after the sentinel.
#include <bit>
#include <cstring>
#include <memory>

#include "dxf/error.h"
#include "dxf/group_code.h"
#include "dxf/tagger.h"

namespace dxf {

namespace {

// Builds the value from the last byte to the first, so the first byte is least significant. For
// example, bytes 34 12 give 0x1234. Empty input gives 0, and at most 8 bytes fit.
std::uint64_t LittleEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

// Gives the width of each fixed-size value. String and Chunk give 0 because their length comes
// from the data itself: a NUL end, or a length byte.
std::size_t FixedSize(ValueKind kind) {
    switch (kind) {
        case ValueKind::Double:
        case ValueKind::Int64:
            return 8;
        case ValueKind::Int32:
            return 4;
        case ValueKind::Int16:
            return 2;
        case ValueKind::Bool:
            return 1;
        case ValueKind::String:
        case ValueKind::Chunk:
            return 0;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

// The text an ASCII file would hold for the same value.
std::string TextOf(ValueKind kind, std::string_view bytes) {
    // The bits are read as little-endian first, then each kind narrows them. Narrowing Int32
    // through uint32 keeps the low four bytes and reads them signed, so FF FF FF FF gives "-1".
    const std::uint64_t bits = LittleEndian(bytes);
    switch (kind) {
        case ValueKind::Double:
            return FormatDouble(std::bit_cast<double>(bits));
        case ValueKind::Int64:
            return std::to_string(static_cast<std::int64_t>(bits));
        case ValueKind::Int32:
            return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
        case ValueKind::Int16:
            return std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)));
        // The single byte is printed as its number, so 01 gives "1".
        case ValueKind::Bool:
            return std::to_string(bits);
        // Two uppercase hex digits per byte, high nibble first, so 0A gives "0A".
        case ValueKind::Chunk: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            std::string text;
            text.reserve(bytes.size() * 2);
            for (const char c : bytes) {
                const auto byte = static_cast<unsigned char>(c);
                text += kHex[byte >> 4];
                text += kHex[byte & 15];
            }
            return text;
        }
        case ValueKind::String:
            break;
    }
    // String values come through unchanged.
    return std::string(bytes);
}

}  // namespace

// Only the first 22 bytes are compared with the sentinel.
bool IsBinaryDxf(std::string_view bytes) {
    return bytes.substr(0, 22) == kBinarySentinel;
}

// Passing true to TagReader makes Fail report byte offsets instead of line numbers.
BinaryTagger::BinaryTagger(std::string_view data, TagBuffer* buffer)
    : TagReader(true), data_(data), buffer_(buffer) {
    // The first tag is (0, SECTION), or a 999 comment: one zero byte before "SECTION", or the
    // 255 that escapes a one-byte code, mean R12's one-byte codes.
    const std::string_view head = data_.substr(pos_, 2);
    // With two-byte codes, code 0 would start with two zero bytes. A zero followed by a non-zero
    // byte, or a leading 255, shows one-byte codes. Otherwise wideCodes_ keeps its initial value.
    if (head.size() == 2 && ((head[0] == 0 && head[1] != 0) || head[0] == '\xff')) {
        wideCodes_ = false;
    }
}

bool BinaryTagger::Next(Tag& tag) {
    if (done_ || pos_ >= data_.size()) {
        return false;
    }
    // Every error of this tag reports the offset where the tag began, not where reading stopped.
    const auto start = static_cast<std::uint32_t>(pos_);
    // Checks the bytes left before slicing, so a truncated value fails instead of reading past the
    // data.
    const auto take = [&](std::size_t count, const char* what) {
        if (data_.size() - pos_ < count) {
            Fail(start, std::string("file ends inside ") + what);
        }
        const std::string_view bytes = data_.substr(pos_, count);
        pos_ += count;
        return bytes;
    };

    int code = 0;
    if (wideCodes_) {
        // Read as signed 16 bits, so FF FF is code -1.
        code = static_cast<std::int16_t>(LittleEndian(take(2, "a group code")));
    } else {
        // A one-byte code covers 0 to 254; 255 escapes a two-byte code that follows.
        code = static_cast<unsigned char>(take(1, "a group code")[0]);
        if (code == 255) {
            code = static_cast<std::int16_t>(LittleEndian(take(2, "a group code")));
        }
    }
    if (!IsValidCode(code)) {
        Fail(start, "invalid group code " + std::to_string(code));
    }

    const std::string what = "the value of group code " + std::to_string(code);
    const ValueKind kind = KindOf(code);
    TagLayout layout;
    layout.position = start;
    std::string converted;
    std::string_view text;
    // A string runs to the next NUL, which is not part of the value; pos_ moves past that NUL.
    if (kind == ValueKind::String) {
        const std::size_t nul = data_.find('\0', pos_);
        if (nul == std::string_view::npos) {
            Fail(start, "file ends inside " + what);
        }
        text = data_.substr(pos_, nul - pos_);
        pos_ = nul + 1;
    } else {
        std::string_view bytes;
        // A chunk is one length byte, 0 to 255, and then that many bytes.
        if (kind == ValueKind::Chunk) {
            const auto length = static_cast<unsigned char>(take(1, what.c_str())[0]);
            bytes = take(length, what.c_str());
        } else {
            bytes = take(FixedSize(kind), what.c_str());
        }
        // converted owns the text that text views, so it stays alive until the Tag is built. raw
        // keeps the bytes as read, and binaryRaw marks them as binary.
        converted = TextOf(kind, bytes);
        text = converted;
        layout.raw = bytes;
        layout.binaryRaw = true;
    }
    tag = Tag(code, text, layout, buffer_);
    // Trimmed as a record's type is, or the reader would go on past the EOF the document ends at.
    if (code == 0 && Trim(tag.Value()) == "EOF") {
        done_ = true;
    }
    return true;
}

// Reports the data's size as the byte offset at which something was found missing.
std::uint32_t BinaryTagger::EndPosition() const {
    return static_cast<std::uint32_t>(data_.size());
}

}  // namespace dxf
