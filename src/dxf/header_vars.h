// The HEADER section's variables: ordered, kept as their tags, with typed reads and writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dxf/tag.h"

namespace dxf {

struct Point {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

// One variable: its (9, $NAME) tag followed by its value tags (one, or 10/20[/30] for points).
struct HeaderVar {
    std::vector<Tag> tags;
    std::string_view Name() const;
};

class HeaderVars {
  public:
    HeaderVars();
    const std::vector<HeaderVar>& Vars() const { return vars_; }
    // Adds a variable at the end as read; a repeated name stays, lookups find the first.
    void Append(HeaderVar var);

    const HeaderVar* Find(std::string_view name) const;
    // The first value of a variable, as stored (file encoding, blanks kept).
    std::optional<std::string_view> Get(std::string_view name) const;
    std::optional<double> GetDouble(std::string_view name) const;
    std::optional<std::int64_t> GetInt(std::string_view name) const;
    // 10/20/30 (z is 0 when the variable is 2D); nullopt unless x and y are numbers.
    std::optional<Point> GetPoint(std::string_view name) const;

    // Sets the variable's tag with `code` in place; a variable without one gets its values
    // replaced by it; a missing variable is added at the end. Throws dxf::Error on bad values.
    void Set(std::string_view name, int code, std::string value);
    void SetInt(std::string_view name, int code, std::int64_t value);
    void SetDouble(std::string_view name, int code, double value);
    // Sets 10 and 20, and 30 when the variable has one or `threeD` asks for it.
    void SetPoint(std::string_view name, Point value, bool threeD);

    // Changes with every edit; caches derived from variables ($ACADVER, $DWGCODEPAGE) use it.
    std::uint64_t Stamp() const { return stamp_; }

  private:
    HeaderVar& FindOrAdd(std::string_view name);
    void Touch();

    std::vector<HeaderVar> vars_;
    std::unordered_map<std::string, std::size_t> index_;
    std::uint64_t stamp_;
};

}  // namespace dxf
