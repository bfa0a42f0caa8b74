// Header variable lookups and in-place edits.
#include "dxf/header_vars.h"

#include <atomic>

#include "dxf/group_code.h"

namespace dxf {

namespace {

// Stamps are unique across all headers, so a cache never mistakes one header for another.
std::uint64_t NextStamp() {
    // The counter is shared by every header and starts at zero, so the first stamp is 1; being
    // atomic, headers built on different threads still never get the same stamp.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Starts at index 1 so the (9, $NAME) tag at the front is never taken for a value; returns the
// first tag with `code`, or nullptr.
const Tag* ValueTag(const HeaderVar& var, int code) {
    for (std::size_t i = 1; i < var.tags.size(); ++i) {
        if (var.tags[i].Code() == code) {
            return &var.tags[i];
        }
    }
    return nullptr;
}

}  // namespace

// A variable with no tags has an empty name; otherwise the name tag's value is trimmed, so padded
// names still match in the index.
std::string_view HeaderVar::Name() const {
    return tags.empty() ? std::string_view() : Trim(tags.front().Value());
}

HeaderVars::HeaderVars() : stamp_(NextStamp()) {}

void HeaderVars::Touch() {
    stamp_ = NextStamp();
}

// try_emplace leaves an existing key alone, so a repeated name keeps the index of its first
// occurrence. Indexes, not pointers, are stored, so the vector's growth does not break the map.
void HeaderVars::Append(HeaderVar var) {
    index_.try_emplace(std::string(var.Name()), vars_.size());
    vars_.push_back(std::move(var));
    Touch();
}

const HeaderVar* HeaderVars::Find(std::string_view name) const {
    // The lookup is exact and case-sensitive on the trimmed names the index was built from.
    const auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &vars_[it->second];
}

std::optional<std::string_view> HeaderVars::Get(std::string_view name) const {
    const HeaderVar* var = Find(name);
    // The first tag after the name is returned whatever its code, so a point variable yields its
    // x.
    if (var == nullptr || var->tags.size() < 2) {
        return std::nullopt;
    }
    return std::string_view(var->tags[1].Value());
}

std::optional<double> HeaderVars::GetDouble(std::string_view name) const {
    const auto value = Get(name);
    return value ? ParseDouble(*value) : std::nullopt;
}

std::optional<std::int64_t> HeaderVars::GetInt(std::string_view name) const {
    const auto value = Get(name);
    return value ? ParseInt(*value) : std::nullopt;
}

std::optional<Point> HeaderVars::GetPoint(std::string_view name) const {
    const HeaderVar* var = Find(name);
    if (var == nullptr) {
        return std::nullopt;
    }
    // z is optional: a missing z, or one that is not a number, reads as 0.0.
    const Tag* x = ValueTag(*var, 10);
    const Tag* y = ValueTag(*var, 20);
    const Tag* z = ValueTag(*var, 30);
    if (x == nullptr || y == nullptr || !x->Double() || !y->Double()) {
        return std::nullopt;
    }
    return Point{*x->Double(), *y->Double(), z != nullptr ? z->Double().value_or(0.0) : 0.0};
}

// The reference points into vars_ and is invalidated by any later Append.
HeaderVar& HeaderVars::FindOrAdd(std::string_view name) {
    const auto it = index_.find(std::string(name));
    if (it != index_.end()) {
        return vars_[it->second];
    }
    HeaderVar var;
    var.tags.emplace_back(9, std::string(name));
    Append(std::move(var));
    return vars_.back();
}

void HeaderVars::Set(std::string_view name, int code, std::string value) {
    // Checked before FindOrAdd, so a rejected value leaves no new, valueless variable behind.
    CheckValue(code, value);
    HeaderVar& var = FindOrAdd(name);
    // FindOrAdd only touches when it adds, so the stamp is changed here for edits of existing
    // variables too.
    Touch();
    // var is not const here, so removing the const that ValueTag adds is allowed; the tag keeps
    // its place.
    if (auto* tag = const_cast<Tag*>(ValueTag(var, code))) {
        tag->SetValue(std::move(value));
        return;
    }
    // Keeps only the name tag. For example, (9,$X),(70,"1") set with code 40 becomes
    // (9,$X),(40,value).
    var.tags.resize(1);
    var.tags.emplace_back(code, std::move(value));
}

void HeaderVars::SetInt(std::string_view name, int code, std::int64_t value) {
    Set(name, code, std::to_string(value));
}

void HeaderVars::SetDouble(std::string_view name, int code, double value) {
    Set(name, code, FormatDouble(value));
}

void HeaderVars::SetPoint(std::string_view name, Point value, bool threeD) {
    HeaderVar& var = FindOrAdd(name);
    Touch();
    // Read before any reset below, so a 3D variable rebuilt for a missing x or y still gets its z
    // back.
    const bool hasZ = ValueTag(var, 30) != nullptr;
    // When x or y is missing, every value tag is dropped, so put then appends 10, 20 and 30 in
    // order.
    if (ValueTag(var, 10) == nullptr || ValueTag(var, 20) == nullptr) {
        var.tags.resize(1);
    }
    const auto put = [&](int code, double coordinate) {
        if (auto* tag = const_cast<Tag*>(ValueTag(var, code))) {
            tag->SetValue(FormatDouble(coordinate));
        } else {
            var.tags.emplace_back(code, FormatDouble(coordinate));
        }
    };
    put(10, value.x);
    put(20, value.y);
    // With threeD false, an existing 30 is still updated, never removed.
    if (hasZ || threeD) {
        put(30, value.z);
    }
}

}  // namespace dxf
