// One DXF tag (group code and value) with what is needed to write it back byte for byte.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dxf {

namespace detail {
// A block of bytes tags refer into, freed with the last tag that refers to it: values a reader
// keeps together, or one value the program set. Bytes a tag refers to never change.
struct TagBytes {
    std::atomic<std::uint32_t> refs{1};
    std::size_t size = 0;
    char* Data() { return reinterpret_cast<char*>(this + 1); }
    const char* Data() const { return reinterpret_cast<const char*>(this + 1); }

    // A block holding `first` then `second`.
    static TagBytes* Make(std::string_view first, std::string_view second = {});
    // A block of `size` bytes, not yet filled.
    static TagBytes* Room(std::size_t size);
    // Raw bytes and a value as a tag refers to them: each size (one byte below 255, else 255
    // and four bytes), then the raw bytes, then the value.
    static std::size_t PackedSize(std::string_view raw, std::string_view value);
    static void Pack(char* at, std::string_view raw, std::string_view value);
    static std::pair<std::string_view, std::string_view> Unpack(const char* at);
    void Ref() { refs.fetch_add(1, std::memory_order_relaxed); }
    void Unref();
};
}  // namespace detail

// Where a reader keeps the values too long for a tag to hold itself, packed in blocks of some
// 64 KiB that live as long as a tag refers into them: a loaded file's tags keep their values,
// not the file's bytes.
class TagBuffer {
  public:
    TagBuffer() = default;
    TagBuffer(const TagBuffer&) = delete;
    TagBuffer& operator=(const TagBuffer&) = delete;
    ~TagBuffer() {
        if (block_ != nullptr) {
            block_->Unref();
        }
    }

    // A packed copy of `value` and where it sits; the caller owns one reference to the block.
    std::pair<detail::TagBytes*, std::size_t> Keep(std::string_view value);

  private:
    detail::TagBytes* block_ = nullptr;
    std::size_t used_ = 0;
};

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
    // Verbatim ASCII code line, or binary value bytes; valid while the tag it came from lives.
    std::string_view raw;

    std::string_view Raw() const { return raw; }
};

// Tags are most of a document's memory: a short value sits in the tag itself, a longer one read
// from a file in its reader's buffer, and a verbatim code line or binary value bytes sit in one
// block with the value.
class Tag {
  public:
    Tag() = default;
    // A new tag; throws dxf::Error for an invalid code or a value the code cannot carry.
    Tag(int code, std::string_view value);
    // A real as FormatDouble writes it, without reading the text back; throws dxf::Error for a
    // value that is not finite or a code that carries no reals, as Tag(code, text) would.
    static Tag Real(int code, double value);
    // A tag as a reader found it; the value is not checked. A value too long to sit in the tag
    // (and without raw bytes) is kept in `buffer` when one is given.
    Tag(int code, std::string_view value, const TagLayout& layout, TagBuffer* buffer = nullptr);

    Tag(const Tag& other) noexcept;
    Tag(Tag&& other) noexcept;
    Tag& operator=(const Tag& other) noexcept;
    Tag& operator=(Tag&& other) noexcept;
    ~Tag() { Release(); }

    int Code() const { return code_; }
    // The value as stored in the file: file encoding, blanks kept; decode text via the
    // document's codec, numbers via Double()/Int().
    std::string_view Value() const {
        if (small_ != 0) {
            return {store_.small, static_cast<std::size_t>(small_ - 1)};
        }
        const detail::TagBytes* bytes = Block();
        return bytes != nullptr
                   ? detail::TagBytes::Unpack(bytes->Data() + store_.shared.offset).second
                   : std::string_view();
    }
    std::optional<double> Double() const;
    std::optional<std::int64_t> Int() const;

    // Replaces the value (in file encoding); throws dxf::Error when the code cannot carry it
    // (a line break, a NUL, a non-number for a numeric code).
    void SetValue(std::string_view value);

    bool IsChanged() const { return changed_ != 0; }
    std::uint32_t Position() const { return position_; }
    TagLayout Layout() const;

  private:
    // A tag is 20 bytes aligned to 4: a document holds millions.
    static constexpr std::size_t kSmall = 12;
    struct Shared {
        std::uint32_t bytes[2];  // the block, a pointer kept in two halves
        std::uint32_t offset;    // where its packed raw bytes and value start
    };
    union Store {
        Shared shared;
        char small[kSmall];
    };

    bool HasRaw() const {
        return binaryRaw_ != 0 ||
               codeStyle_ == static_cast<std::uint8_t>(TagLayout::Code::Verbatim);
    }
    detail::TagBytes* Block() const {
        detail::TagBytes* bytes;
        std::memcpy(&bytes, store_.shared.bytes, sizeof bytes);
        return bytes;
    }
    void SetBlock(detail::TagBytes* bytes, std::uint32_t offset) {
        std::memcpy(store_.shared.bytes, &bytes, sizeof bytes);
        store_.shared.offset = offset;
    }
    detail::TagBytes* SharedBytes() const { return small_ == 0 ? Block() : nullptr; }
    void Release() {
        if (detail::TagBytes* bytes = SharedBytes()) {
            bytes->Unref();
        }
    }
    // Holds `raw` then `value` of its own: in the tag when short and without raw bytes.
    void Own(std::string_view raw, std::string_view value);
    void Steal(Tag& other) noexcept;

    Store store_{Shared{{0, 0}, 0}};
    std::uint32_t position_ = 0;
    std::int16_t code_ = 0;
    // TagLayout's enums, packed.
    std::uint8_t codeStyle_ : 2 = 0;
    std::uint8_t codeEnd_ : 2 = 0;
    std::uint8_t valueEnd_ : 2 = 0;
    std::uint8_t binaryRaw_ : 1 = 0;
    std::uint8_t changed_ : 1 = 0;
    std::uint8_t small_ = 0;  // 1 + the size of a value held in the tag; 0 for a shared one
};

// Throws dxf::Error unless `value` may be written for `code`.
void CheckValue(int code, std::string_view value);

}  // namespace dxf
