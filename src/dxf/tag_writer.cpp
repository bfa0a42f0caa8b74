// Tag serialisation for ASCII and binary DXF.
#include "dxf/tag_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "dxf/error.h"
#include "dxf/group_code.h"

namespace dxf {

namespace {

void AppendEnd(std::string& out, TagLayout::End end) {
    // End::None appends nothing, for a last line without a break.
    if (end == TagLayout::End::CrLf) {
        out += "\r\n";
    }
    if (end == TagLayout::End::Lf) {
        out += '\n';
    }
}

void AppendLittleEndian(std::string& out, std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

[[noreturn]] void Unfit(const Tag& tag) {
    // Every binary value that cannot be encoded ends here with one message naming the code and
    // value.
    throw Error("group code " + std::to_string(tag.Code()) + ": value '" + Shown(tag.Value()) +
                "' does not fit binary DXF");
}

std::int64_t IntIn(const Tag& tag, std::int64_t low, std::int64_t high) {
    const auto value = tag.Int();
    // A value that does not parse as an integer is refused just as one out of range is.
    if (!value || *value < low || *value > high) {
        Unfit(tag);
    }
    return *value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

void AppendBinaryValue(std::string& out, const Tag& tag) {
    using Limits16 = std::numeric_limits<std::int16_t>;
    using Limits32 = std::numeric_limits<std::int32_t>;
    using Limits64 = std::numeric_limits<std::int64_t>;
    switch (KindOf(tag.Code())) {
        case ValueKind::String:
            // A binary string ends at its NUL, so one inside the value would cut it short.
            if (tag.Value().find('\0') != std::string::npos) {
                Unfit(tag);
            }
            out += tag.Value();
            out += '\0';
            return;
        case ValueKind::Double: {
            const auto value = tag.Double();
            if (!value) {
                Unfit(tag);
            }
            // The double's bit pattern goes out little-endian in eight bytes, whatever the host's
            // byte order.
            AppendLittleEndian(out, std::bit_cast<std::uint64_t>(*value), 8);
            return;
        }
        case ValueKind::Int16:
            // The range takes both signed and unsigned spellings: 65535 and -1 both go out as ff
            // ff.
            AppendLittleEndian(out, static_cast<std::uint64_t>(IntIn(tag, Limits16::min(), 0xffff)),
                               2);
            return;
        case ValueKind::Int32:
            AppendLittleEndian(
                out, static_cast<std::uint64_t>(IntIn(tag, Limits32::min(), 0xffffffffLL)), 4);
            return;
        case ValueKind::Int64:
            AppendLittleEndian(
                out, static_cast<std::uint64_t>(IntIn(tag, Limits64::min(), Limits64::max())), 8);
            return;
        case ValueKind::Bool:
            out += static_cast<char>(IntIn(tag, 0, 255));
            return;
        case ValueKind::Chunk: {
            const std::string_view hex = tag.Value();
            // A chunk is one length byte then at most 255 data bytes from hex pairs: "0A1F" gives
            // 02 0A 1F, and an odd number of digits is refused.
            if (hex.size() % 2 != 0 || hex.size() > 2 * 255) {
                Unfit(tag);
            }
            out += static_cast<char>(hex.size() / 2);
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                const int high = HexDigit(hex[i]);
                const int low = HexDigit(hex[i + 1]);
                if (high < 0 || low < 0) {
                    Unfit(tag);
                }
                out += static_cast<char>(high * 16 + low);
            }
            return;
        }
    }
}

std::size_t PutEnd(TagLayout::End kind, char* at) {
    if (kind == TagLayout::End::CrLf) {
        at[0] = '\r';
        at[1] = '\n';
        return 2;
    }
    if (kind == TagLayout::End::Lf) {
        at[0] = '\n';
        return 1;
    }
    return 0;
}

// Copies a few bytes without a call: two overlapping moves of a fixed size cover any count
// from that size to twice it.
inline void CopyShort(char* to, const char* from, std::size_t n) {
    // For n = 11 the two 8-byte moves copy bytes 0 to 7 and 3 to 10; their overlap writes the same
    // bytes twice.
    if (n >= 8 && n <= 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) {
            to[i] = from[i];
        }
    } else if (n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else {
        std::memcpy(to, from, n);
    }
}

// The room a tag's lines take beyond its value: a padded code of up to eleven characters and two
// line ends of two bytes.
constexpr std::size_t kLinesRoom = 24;

// A tag whose code line is plain or padded, laid out at `at` (room for the value and
// kLinesRoom); gives its size. Written in place without a call per part: those calls were most
// of the time of writing millions of tags.
std::size_t PutLines(char* at, int code, bool padded, TagLayout::End codeEnd,
                     std::string_view value, TagLayout::End valueEnd) {
    std::size_t size = 0;
    // Codes 0 to 9999 take the fast path; others, negative codes among them, go through to_chars.
    if (code >= 0 && code < 10000) {
        // The usual codes' digits by hand: to_chars was a call per tag.
        const std::size_t count = code < 10 ? 1 : code < 100 ? 2 : code < 1000 ? 3 : 4;
        // Padding right-aligns to three columns: 8 becomes "  8", 70 becomes " 70", and 1001 gets
        // none.
        while (padded && size + count < 3) {
            at[size++] = ' ';
        }
        auto rest = static_cast<unsigned>(code);
        // Digits are written from the last column back: for 330 the loop writes at[2] = '0', then
        // at[1] = '3', then at[0] = '3'.
        for (std::size_t i = count; i > 0; rest /= 10) {
            at[size + --i] = static_cast<char>('0' + rest % 10);
        }
        size += count;
    } else {
        char digits[16];
        const auto count = static_cast<std::size_t>(
            std::to_chars(digits, digits + sizeof digits, code).ptr - digits);
        while (padded && size + count < 3) {
            at[size++] = ' ';
        }
        std::memcpy(at + size, digits, count);
        size += count;
    }
    // The value is copied straight after the code line's end, with its own end after it; the
    // caller has made room for value size plus kLinesRoom.
    size += PutEnd(codeEnd, at + size);
    CopyShort(at + size, value.data(), value.size());
    size += value.size();
    return size + PutEnd(valueEnd, at + size);
}

// A short tag is put together on the stack and appended at once.
void AppendLines(std::string& out, int code, bool padded, TagLayout::End codeEnd,
                 std::string_view value, TagLayout::End valueEnd) {
    constexpr std::size_t kShort = 64;
    // A value of up to 64 bytes fits the stack line with the 24 bytes of room for the code and
    // ends.
    if (value.size() <= kShort) {
        char line[kShort + kLinesRoom];
        out.append(line, PutLines(line, code, padded, codeEnd, value, valueEnd));
        return;
    }
    const std::size_t old = out.size();
    // The string grows by the worst case, then shrinks to what PutLines wrote, so no byte past the
    // tag stays.
    out.resize(old + value.size() + kLinesRoom);
    out.resize(old + PutLines(out.data() + old, code, padded, codeEnd, value, valueEnd));
}

}  // namespace

void WriteAsciiTag(std::string& out, const Tag& tag, const AsciiStyle& style) {
    const TagLayout layout = tag.Layout();
    // A verbatim code line is written as kept, with each line's own ending; the value follows
    // unchanged.
    if (layout.code == TagLayout::Code::Verbatim) {
        out += layout.Raw();
        AppendEnd(out, layout.codeEnd);
        out += tag.Value();
        AppendEnd(out, layout.valueEnd);
        return;
    }
    // A tag from a binary file has no line layout of its own.
    if (layout.code == TagLayout::Code::New) {
        WriteNewAsciiTag(out, tag.Code(), tag.Value(), style);
        return;
    }
    // A plain or padded tag keeps its own code style and the endings it was read with.
    AppendLines(out, tag.Code(), layout.code == TagLayout::Code::Padded, layout.codeEnd,
                tag.Value(), layout.valueEnd);
}

void WriteNewAsciiTag(std::string& out, int code, std::string_view value, const AsciiStyle& style) {
    // Both lines of a new tag take the document's line ending.
    const TagLayout::End end = style.crlf ? TagLayout::End::CrLf : TagLayout::End::Lf;
    AppendLines(out, code, style.padded, end, value, end);
}

ByteRun::ByteRun(std::size_t capacity)
    : bytes_(new char[std::max<std::size_t>(capacity, 1)]),
      capacity_(std::max<std::size_t>(capacity, 1)) {}

void ByteRun::Grow(std::size_t n) {
    // Doubling keeps growth amortised; a request larger than that takes exactly size_ + n.
    const std::size_t capacity = std::max(2 * capacity_, size_ + n);
    std::unique_ptr<char[]> bytes(new char[capacity]);
    std::memcpy(bytes.get(), bytes_.get(), size_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
}

void ByteRun::Append(std::string_view bytes) {
    if (!bytes.empty()) {
        std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
        Wrote(bytes.size());
    }
}

void WriteNewAsciiTag(ByteRun& out, int code, std::string_view value, const AsciiStyle& style) {
    const TagLayout::End end = style.crlf ? TagLayout::End::CrLf : TagLayout::End::Lf;
    // Room is asked for the worst case, and Wrote is given only the bytes PutLines wrote.
    out.Wrote(PutLines(out.Room(value.size() + kLinesRoom), code, style.padded, end, value, end));
}

void WriteBinaryTag(std::string& out, const Tag& tag, bool wideCodes) {
    const int code = tag.Code();
    // With wide codes every code takes two bytes. Otherwise a code below 255 takes one byte, and a
    // larger one takes 255 then two bytes: 1001 goes out as ff e9 03.
    if (wideCodes) {
        AppendLittleEndian(out, static_cast<std::uint16_t>(code), 2);
    } else if (code < 255) {
        out += static_cast<char>(code);
    } else {
        out += static_cast<char>(255);
        AppendLittleEndian(out, static_cast<std::uint16_t>(code), 2);
    }
    const TagLayout layout = tag.Layout();
    // Without raw bytes, the value is encoded from its text and checked against its kind.
    if (!layout.binaryRaw) {
        AppendBinaryValue(out, tag);
        return;
    }
    // A chunk gets its length byte from the raw size, written before the raw bytes.
    if (KindOf(code) == ValueKind::Chunk) {
        out += static_cast<char>(layout.Raw().size());
    }
    out += layout.Raw();
}

}  // namespace dxf
