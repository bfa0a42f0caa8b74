// Handle parsing, formatting and allocation.
#include "dxf/handles.h"

#include <charconv>

#include "dxf/error.h"
#include "dxf/group_code.h"
#include "text/ascii_case.h"

namespace dxf {

std::optional<std::uint64_t> ParseHandle(std::string_view text) {
    text = Trim(text);
    if (text.empty() || text.size() > 16) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string FormatHandle(std::uint64_t handle) {
    char buffer[17];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, handle, 16).ptr;
    return text::AsciiUpper(std::string_view(buffer, end));
}

void HandleAllocator::Observe(std::uint64_t handle) {
    if (handle >= next_) {
        next_ = handle == UINT64_MAX ? handle : handle + 1;
    }
}

void HandleAllocator::Observe(std::string_view text) {
    if (const auto handle = ParseHandle(text)) {
        Observe(*handle);
    }
}

std::uint64_t HandleAllocator::Next() {
    if (next_ == UINT64_MAX) {
        throw Error("no handles left");
    }
    return next_++;
}

}  // namespace dxf
