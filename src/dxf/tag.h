// One DXF tag (group code and value) with what is needed to write it back byte for byte.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dxf {

namespace detail {
// A block of bytes tags refer into, freed with the last tag (or buffer) that refers to it: a
// whole file's bytes, or one value the program set. Never changed once made.
struct TagBytes {
    std::atomic<std::uint32_t> refs{1};
    std::size_t size = 0;
    std::string* adopted = nullptr;  // the bytes, when taken over rather than copied after this
    char* Data() {
        return adopted != nullptr ? adopted->data() : reinterpret_cast<char*>(this + 1);
    }
    const char* Data() const {
        return adopted != nullptr ? adopted->data() : reinterpret_cast<const char*>(this + 1);
    }

    // A block holding `first` then `second`.
    static TagBytes* Make(std::string_view first, std::string_view second = {});
    // A block of `bytes`, taken over without a copy.
    static TagBytes* Adopt(std::string bytes);
    void Ref() { refs.fetch_add(1, std::memory_order_relaxed); }
    void Unref();
};
}  // namespace detail

// A file's bytes as tags read from it share them: one buffer per file, not one string per tag.
class TagBuffer {
  public:
    explicit TagBuffer(std::string_view bytes) : bytes_(detail::TagBytes::Make(bytes)) {}
    // Takes the bytes over: a file read whole is not copied again.
    explicit TagBuffer(std::string&& bytes) : bytes_(detail::TagBytes::Adopt(std::move(bytes))) {}
    TagBuffer(const TagBuffer&) = delete;
    TagBuffer& operator=(const TagBuffer&) = delete;
    ~TagBuffer() { bytes_->Unref(); }

    std::string_view View() const { return {bytes_->Data(), bytes_->size}; }
    detail::TagBytes* Bytes() const { return bytes_; }

  private:
    detail::TagBytes* bytes_;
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

// Tags are most of a document's memory: a tag read from a file refers into the file's buffer, a
// short value the program sets sits in the tag itself, and a verbatim code line or binary value
// bytes sit in one block with the value.
class Tag {
  public:
    Tag() = default;
    // A new tag; throws dxf::Error for an invalid code or a value the code cannot carry.
    Tag(int code, std::string_view value);
    // A real as FormatDouble writes it, without reading the text back; throws dxf::Error for a
    // value that is not finite or a code that carries no reals, as Tag(code, text) would.
    static Tag Real(int code, double value);
    // A tag as a reader found it; the value is not checked. A value lying in `buffer` (and
    // without raw bytes) is not copied.
    Tag(int code, std::string_view value, const TagLayout& layout,
        const TagBuffer* buffer = nullptr);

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
        const Shared& shared = store_.shared;
        return shared.bytes != nullptr
                   ? std::string_view(shared.bytes->Data() + shared.offset, shared.size)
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
    static constexpr std::size_t kSmall = 16;
    struct Shared {
        detail::TagBytes* bytes;  // the value (and raw bytes before it)
        std::uint32_t offset;
        std::uint32_t size;
    };
    union Store {
        Shared shared;
        char small[kSmall];
    };

    bool HasRaw() const {
        return binaryRaw_ != 0 ||
               codeStyle_ == static_cast<std::uint8_t>(TagLayout::Code::Verbatim);
    }
    detail::TagBytes* SharedBytes() const { return small_ == 0 ? store_.shared.bytes : nullptr; }
    void Release() {
        if (detail::TagBytes* bytes = SharedBytes()) {
            bytes->Unref();
        }
    }
    // Holds `raw` then `value` of its own: in the tag when short and without raw bytes.
    void Own(std::string_view raw, std::string_view value);
    void Steal(Tag& other) noexcept;

    Store store_{Shared{nullptr, 0, 0}};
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
