// Tag construction, shared value bytes and checked value changes.
#include "dxf/tag.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "dxf/error.h"
#include "dxf/group_code.h"

namespace dxf {

namespace detail {

TagBytes* TagBytes::Make(std::string_view first, std::string_view second) {
    // Room sizes the block for both size prefixes and both strings, and Pack fills it; the caller
    // owns the one reference the new block starts with.
    TagBytes* bytes = Room(PackedSize(first, second));
    Pack(bytes->Data(), first, second);
    return bytes;
}

namespace {

std::size_t SizeBytes(std::size_t size) {
    // One byte for a size up to 254; from 255 on, a 255 marker plus four bytes.
    return size < 255 ? 1 : 5;
}

char* PutSize(char* at, std::size_t size) {
    if (size < 255) {
        *at = static_cast<char>(size);
        return at + 1;
    }
    *at = static_cast<char>(255);
    // Sizes above 32 bits are refused earlier by CheckSize, so this narrowing keeps every size a
    // tag can reach.
    const auto wide = static_cast<std::uint32_t>(size);
    std::memcpy(at + 1, &wide, sizeof wide);
    return at + 5;
}

const char* GetSize(const char* at, std::size_t& size) {
    const auto first = static_cast<unsigned char>(*at);
    if (first < 255) {
        size = first;
        return at + 1;
    }
    std::uint32_t wide = 0;
    std::memcpy(&wide, at + 1, sizeof wide);
    size = wide;
    return at + 5;
}

}  // namespace

std::size_t TagBytes::PackedSize(std::string_view raw, std::string_view value) {
    return SizeBytes(raw.size()) + SizeBytes(value.size()) + raw.size() + value.size();
}

void TagBytes::Pack(char* at, std::string_view raw, std::string_view value) {
    at = PutSize(PutSize(at, raw.size()), value.size());
    if (!raw.empty()) {
        std::memcpy(at, raw.data(), raw.size());
    }
    if (!value.empty()) {
        std::memcpy(at + raw.size(), value.data(), value.size());
    }
}

// Reads both sizes first, then the raw bytes and the value lie back to back after them.
std::pair<std::string_view, std::string_view> TagBytes::Unpack(const char* at) {
    std::size_t raw = 0;
    std::size_t value = 0;
    at = GetSize(GetSize(at, raw), value);
    return {std::string_view(at, raw), std::string_view(at + raw, value)};
}

TagBytes* TagBytes::Room(std::size_t size) {
    // The bytes live right after the header in the same allocation, which is where Data() points;
    // Unref frees it with the matching operator delete.
    void* memory = ::operator new(sizeof(TagBytes) + size);
    auto* bytes = new (memory) TagBytes;
    bytes->size = size;
    return bytes;
}

void TagBytes::Unref() {
    // acq_rel makes the last holder see every other holder's use before the block is destroyed.
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        this->~TagBytes();
        ::operator delete(this);
    }
}

}  // namespace detail

std::pair<detail::TagBytes*, std::size_t> TagBuffer::Keep(std::string_view value) {
    constexpr std::size_t kBlock = 64 * 1024;
    const std::size_t size = detail::TagBytes::PackedSize({}, value);
    // The limit is 16 KiB: a value packing larger gets its own block at offset 0, so it does not
    // use up most of a shared block. A 100-byte value packs to 1 + 1 + 100 = 102 bytes and shares.
    if (size > kBlock / 4) {
        return {detail::TagBytes::Make({}, value), 0};  // a block of its own rather than a waste
    }
    if (block_ == nullptr || block_->size - used_ < size) {
        // The buffer gives up only its own reference; tags already pointing into the old block
        // keep it alive.
        if (block_ != nullptr) {
            block_->Unref();
        }
        block_ = detail::TagBytes::Room(kBlock);
        used_ = 0;
    }
    const std::size_t at = used_;
    detail::TagBytes::Pack(block_->Data() + at, {}, value);
    used_ += size;
    // One reference per kept value, on top of the buffer's own, so each tag releases exactly one.
    block_->Ref();
    return {block_, at};
}

void CheckValue(int code, std::string_view value) {
    // Checks run in this order: the code, then line breaks and NULs, which no ASCII line can
    // carry, then whether a numeric code's value parses.
    if (!IsValidCode(code)) {
        throw Error("invalid group code " + std::to_string(code));
    }
    // A loop, not find_first_of, which calls memchr once per character.
    if (std::any_of(value.begin(), value.end(),
                    [](char c) { return c == '\r' || c == '\n' || c == '\0'; })) {
        throw Error("group code " + std::to_string(code) +
                    ": a value cannot hold a line break or a NUL");
    }
    if (!IsValidValue(code, value)) {
        throw Error("group code " + std::to_string(code) + ": number expected, found '" +
                    Shown(value) + "'");
    }
}

namespace {

// Values are counted in 32 bits, as positions are; larger ones cannot come from a file.
void CheckSize(std::size_t size) {
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        throw Error("value too long");
    }
}

}  // namespace

void Tag::Own(std::string_view raw, std::string_view value) {
    // An empty value is held in the tag too: small_ becomes 1, which keeps it apart from 0, the
    // mark of a shared block.
    if (raw.empty() && value.size() <= kSmall) {
        if (!value.empty()) {
            std::memcpy(store_.small, value.data(), value.size());
        }
        small_ = static_cast<std::uint8_t>(value.size() + 1);
        return;
    }
    CheckSize(raw.size());
    CheckSize(value.size());
    SetBlock(detail::TagBytes::Make(raw, value), 0);
    small_ = 0;
}

// The source is left as an empty shared tag with a null block, so its destructor releases nothing.
void Tag::Steal(Tag& other) noexcept {
    store_ = other.store_;
    position_ = other.position_;
    code_ = other.code_;
    codeStyle_ = other.codeStyle_;
    codeEnd_ = other.codeEnd_;
    valueEnd_ = other.valueEnd_;
    binaryRaw_ = other.binaryRaw_;
    changed_ = other.changed_;
    small_ = other.small_;
    other.SetBlock(nullptr, 0);
    other.small_ = 0;
}

Tag::Tag(int code, std::string_view value) : code_(static_cast<std::int16_t>(code)) {
    CheckValue(code, value);
    Own({}, value);
}

Tag Tag::Real(int code, double value) {
    char buffer[64];
    const std::string_view text(buffer, FormatDouble(value, buffer));
    // An unfit request goes through the checking constructor so the refusal comes from CheckValue;
    // a fit one skips CheckValue, since FormatDouble's text is already a valid real.
    if (!std::isfinite(value) || !IsValidCode(code) || KindOf(code) != ValueKind::Double) {
        return Tag(code, text);  // refused with the message any value gets
    }
    Tag tag;
    tag.code_ = static_cast<std::int16_t>(code);
    tag.Own({}, text);
    return tag;
}

Tag::Tag(int code, std::string_view value, const TagLayout& layout, TagBuffer* buffer)
    : position_(layout.position),
      code_(static_cast<std::int16_t>(code)),
      codeStyle_(static_cast<std::uint8_t>(layout.code)),
      codeEnd_(static_cast<std::uint8_t>(layout.codeEnd)),
      valueEnd_(static_cast<std::uint8_t>(layout.valueEnd)),
      binaryRaw_(layout.binaryRaw ? 1 : 0) {
    // HasRaw reads codeStyle_ and binaryRaw_, which the initialiser list has already set.
    if (HasRaw()) {
        // Kept whole even when empty: Layout() finds the raw bytes before the value.
        CheckSize(layout.raw.size());
        CheckSize(value.size());
        SetBlock(detail::TagBytes::Make(layout.raw, value), 0);
        return;
    }
    // Only values longer than kSmall go to the buffer; shorter ones fit in the tag, and without a
    // buffer a long value gets a block of its own through Own.
    if (buffer != nullptr && value.size() > kSmall) {
        CheckSize(value.size());
        const auto [bytes, at] = buffer->Keep(value);
        SetBlock(bytes, static_cast<std::uint32_t>(at));
        return;
    }
    Own({}, value);
}

Tag::Tag(const Tag& other) noexcept
    : store_(other.store_),
      position_(other.position_),
      code_(other.code_),
      codeStyle_(other.codeStyle_),
      codeEnd_(other.codeEnd_),
      valueEnd_(other.valueEnd_),
      binaryRaw_(other.binaryRaw_),
      changed_(other.changed_),
      small_(other.small_) {
    // A value held in the tag needs no count; only a shared block gains a reference.
    if (detail::TagBytes* bytes = SharedBytes()) {
        bytes->Ref();
    }
}

Tag::Tag(Tag&& other) noexcept {
    Steal(other);
}

Tag& Tag::operator=(const Tag& other) noexcept {
    if (this != &other) {
        // Building the copy first takes the new reference before the old block is released, even
        // when both tags share one block.
        Tag copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Tag& Tag::operator=(Tag&& other) noexcept {
    if (this != &other) {
        Release();
        Steal(other);
    }
    return *this;
}

TagLayout Tag::Layout() const {
    TagLayout layout;
    layout.position = position_;
    layout.code = static_cast<TagLayout::Code>(codeStyle_);
    layout.codeEnd = static_cast<TagLayout::End>(codeEnd_);
    layout.valueEnd = static_cast<TagLayout::End>(valueEnd_);
    layout.binaryRaw = binaryRaw_ != 0;
    // Raw bytes are always kept in a block with the value, so a raw tag never has a small value
    // here.
    if (HasRaw()) {
        if (const detail::TagBytes* bytes = SharedBytes()) {
            layout.raw = detail::TagBytes::Unpack(bytes->Data() + store_.shared.offset).first;
        }
    }
    return layout;
}

std::optional<double> Tag::Double() const {
    return ParseDouble(Value());
}
std::optional<std::int64_t> Tag::Int() const {
    return ParseInt(Value());
}

void Tag::SetValue(std::string_view value) {
    CheckValue(code_, value);
    // The raw bytes of a binary value no longer match it; a verbatim code line stays.
    const bool verbatim = codeStyle_ == static_cast<std::uint8_t>(TagLayout::Code::Verbatim);
    // The new storage is built in a scratch tag first, so a size error leaves the old value in
    // place.
    Tag changed;
    if (verbatim) {
        const std::string_view raw = Layout().raw;
        CheckSize(value.size());
        // A verbatim tag keeps a block even for a short value, because Layout() reads the raw code
        // line from the block's first part.
        changed.SetBlock(detail::TagBytes::Make(raw, value), 0);
    } else {
        changed.Own({}, value);
    }
    Release();
    store_ = changed.store_;
    small_ = changed.small_;
    // The scratch tag gives up the block it handed over, so its destructor does not drop the
    // reference now held here.
    changed.SetBlock(nullptr, 0);
    changed.small_ = 0;
    binaryRaw_ = 0;
    changed_ = 1;
}

}  // namespace dxf
