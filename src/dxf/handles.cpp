// Handle parsing, formatting and allocation.
#include "dxf/handles.h"

#include <algorithm>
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
    char* const end = std::to_chars(buffer, buffer + sizeof buffer, handle, 16).ptr;
    // In place: every entity a command adds gets one, and a copy per handle showed.
    for (char* c = buffer; c != end; ++c) {
        *c = text::AsciiUpper(*c);
    }
    return std::string(buffer, end);
}

void HandleAllocator::Observe(std::uint64_t handle) {
    if (handle == 0) {
        return;  // the null reference, never a handle
    }
    largest_ = std::max(largest_, handle);
    if (!sorted_ || used_.empty() || handle > used_.back()) {
        used_.push_back(handle);
    } else if (!searching_) {
        // While the list is in order, a handle held already is not added twice: its entry is
        // older, so it stays held at least as long as this one would.
        if (std::binary_search(used_.begin(), used_.end(), handle)) {
            return;
        }
        sorted_ = false;  // sorted when the search below the largest begins
        used_.push_back(handle);
    } else if (handle >= lowestFree_) {
        // Rare (a record added with a handle of its own): what is below is taken anyway.
        if (const auto at = std::lower_bound(used_.begin(), used_.end(), handle); *at != handle) {
            used_.insert(at, handle);
        }
    }
}

void HandleAllocator::Observe(std::string_view text) {
    if (const auto handle = ParseHandle(text)) {
        Observe(*handle);
    }
}

void HandleAllocator::Observe(const HandleAllocator& other) {
    for (const std::uint64_t handle : other.used_) {
        Observe(handle);
    }
    for (const std::uint64_t handle : other.given_) {
        Observe(handle);
    }
}

void HandleAllocator::Compact() {
    std::sort(used_.begin(), used_.end());
    used_.erase(std::unique(used_.begin(), used_.end()), used_.end());
    used_.shrink_to_fit();
    sorted_ = true;
}

std::uint64_t HandleAllocator::Next() {
    if (largest_ < last_) {
        Observe(largest_ + 1);
        return largest_;
    }
    if (!searching_) {
        std::sort(used_.begin(), used_.end());
        used_.erase(std::unique(used_.begin(), used_.end()), used_.end());
        sorted_ = true;
        searching_ = true;
    }
    auto at = std::lower_bound(used_.begin(), used_.end(), lowestFree_);
    while (!full_ && at != used_.end() && *at == lowestFree_) {
        full_ = lowestFree_ == last_;
        ++lowestFree_;
        ++at;
    }
    if (full_) {
        throw Error("no free handle left: the drawing holds every handle up to " +
                    FormatHandle(last_));
    }
    given_.push_back(lowestFree_);
    full_ = lowestFree_ == last_;
    return lowestFree_++;
}

void HandleAllocator::Rollback(const Mark& mark) {
    largest_ = mark.largest;
    lowestFree_ = mark.lowestFree;
    full_ = mark.full;
    given_.resize(std::min(given_.size(), mark.given));
    // Until the search below the largest begins, every handle is appended; once it has begun the
    // list is sorted, and handles left in it only stay taken.
    if (!searching_) {
        used_.resize(std::min(used_.size(), mark.used));
    }
}

}  // namespace dxf
