// Extended data tags.
#include "host/dxf_mapping/xdata_tags.h"

#include <cstdint>
#include <optional>

#include "dxf/group_code.h"
#include "host/dxf_mapping/record_edit.h"
#include "text/ascii_case.h"

namespace dxf_mapping::detail {
namespace {

// For point codes 1010 to 1013, the y and z tags follow at code + 10 and code + 20: for 1011,
// these are 1021 and 1031.
bool IsPointCode(int code) {
    return code >= 1010 && code <= 1013;
}

// A 1070 that fits 16 bits stays int16. Anything else becomes int32, clamped: a 1070 of 40000
// gives int32 40000, and a 1071 of 5000000000 gives INT32_MAX.
cad::Variant IntegerValue(int code, std::int64_t value) {
    if (code == 1070 && value >= INT16_MIN && value <= INT16_MAX) {
        return static_cast<std::int16_t>(value);
    }
    if (value < INT32_MIN) {
        return static_cast<std::int32_t>(INT32_MIN);
    }
    if (value > INT32_MAX) {
        return static_cast<std::int32_t>(INT32_MAX);
    }
    return static_cast<std::int32_t>(value);
}

// The items of one application's block [begin, end), its 1001 tag at begin.
host::AppData ReadBlock(const dxf::Document& document, const dxf::TagGroup& group,
                        std::size_t begin, std::size_t end) {
    const auto& tags = group.tags;
    host::AppData app;
    app.app = document.Decode(dxf::Trim(tags[begin].Value()));
    for (std::size_t i = begin + 1; i < end; ++i) {
        const dxf::Tag& tag = tags[i];
        const int code = tag.Code();
        cad::Variant value;
        if (IsPointCode(code)) {
            cad::Point3 point{RealOf(document, tag), 0.0, 0.0};
            if (i + 1 < end && tags[i + 1].Code() == code + 10) {
                point.y = RealOf(document, tags[++i]);
            }
            if (i + 1 < end && tags[i + 1].Code() == code + 20) {
                point.z = RealOf(document, tags[++i]);
            }
            value = point;
        } else if (dxf::KindOf(code) == dxf::ValueKind::Double) {
            value = RealOf(document, tag);
        } else if (code == 1070 || code == 1071) {
            value = IntegerValue(code, IntOf(document, tag));
        } else if (code == 1000 || code == 1003) {
            value = document.Decode(tag.Value());
        } else {
            value = std::string(dxf::Trim(tag.Value()));
        }
        // The codes and values lists stay parallel, with one entry each per item; a point counts
        // as one item.
        app.items.codes.push_back(static_cast<std::int16_t>(code));
        app.items.values.push_back(std::move(value));
    }
    return app;
}

bool SameApp(const std::string& a, const std::string& b) {
    return text::EqualsIgnoringAsciiCase(a, b);
}

}  // namespace

std::vector<host::AppData> ReadXData(const dxf::Document& document, const dxf::TagGroup& group) {
    std::vector<host::AppData> apps;
    for (const dxf::XDataBlock& block : group.XData()) {
        apps.push_back(ReadBlock(document, group, block.begin, block.end));
    }
    return apps;
}

// The local collector gives PutXData the Add, Real and Int calls it makes and gathers the
// resulting tags into a list.
std::vector<dxf::Tag> XDataTags(const dxf::Document& document, const host::AppData& app) {
    struct Tags {
        std::vector<dxf::Tag> list;
        void Add(int code, std::string_view text) { list.emplace_back(code, text); }
        void Real(int code, double value) { list.emplace_back(code, RealText(value)); }
        void Int(int code, long long value) { list.emplace_back(code, std::to_string(value)); }
    } tags;
    PutXData(document, app, tags);
    return std::move(tags.list);
}

// Rebuilds the extended data in the order of the existing blocks. Each block goes to the first
// not-yet-written app with the same name, ignoring case. An unchanged app keeps its original tags
// verbatim; a changed one is regenerated. Blocks that no app matches are dropped, and apps that
// match no block are appended at the end in their order.
void PatchXData(const dxf::Document& document, dxf::TagGroup& group,
                const std::vector<host::AppData>& apps) {
    const std::vector<dxf::XDataBlock> blocks = group.XData();
    std::vector<dxf::Tag> tail;
    std::vector<bool> written(apps.size(), false);
    for (const dxf::XDataBlock& block : blocks) {
        const host::AppData original = ReadBlock(document, group, block.begin, block.end);
        for (std::size_t a = 0; a < apps.size(); ++a) {
            if (written[a] || !SameApp(apps[a].app, original.app)) {
                continue;
            }
            written[a] = true;
            if (apps[a].items.codes == original.items.codes &&
                apps[a].items.values == original.items.values) {
                tail.insert(tail.end(),
                            group.tags.begin() + static_cast<std::ptrdiff_t>(block.begin),
                            group.tags.begin() + static_cast<std::ptrdiff_t>(block.end));
            } else {
                const auto fresh = XDataTags(document, apps[a]);
                tail.insert(tail.end(), fresh.begin(), fresh.end());
            }
            break;
        }
    }
    for (std::size_t a = 0; a < apps.size(); ++a) {
        if (!written[a]) {
            const auto fresh = XDataTags(document, apps[a]);
            tail.insert(tail.end(), fresh.begin(), fresh.end());
        }
    }
    // The tail is built before this truncation because unchanged blocks are copied out of the very
    // tags being removed.
    group.tags.resize(group.XDataStart());
    group.tags.insert(group.tags.end(), std::make_move_iterator(tail.begin()),
                      std::make_move_iterator(tail.end()));
}

}  // namespace dxf_mapping::detail
