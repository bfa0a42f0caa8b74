// Collecting and ordering area lines.
#include "table/area_lines.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <utility>
#include <variant>

#include "cad/document_helpers.h"
#include "table/table_texts.h"

namespace table {

namespace {

// Appends value with 8 decimals. to_chars, unlike printf, ignores the C locale, which a GUI
// toolkit may have set to one with a decimal comma.
void AppendFixed8(std::string& out, double value) {
    char buffer[400];  // the longest double in fixed notation is about 310 digits
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8);
    if (error == std::errc()) {
        out.append(buffer, end);
    }
}

cad::GroupData TextFilter() {
    cad::GroupData filter;
    filter.codes.push_back(0);
    filter.values.emplace_back(std::string("TEXT"));
    return filter;
}

}  // namespace

std::string FormatAreaLine(std::string_view numberText, const cad::Point3& sides) {
    std::string line(numberText);
    for (const double side : {sides.x, sides.y, sides.z}) {
        line += ',';
        AppendFixed8(line, side);
    }
    return line;
}

std::optional<cad::Point3> RecordSides(const cad::GroupData& record) {
    if (record.values.size() < 2) {
        return std::nullopt;  // no record, or the application name alone
    }
    if (const auto* sides = std::get_if<cad::Point3>(&record.values[1])) {
        return *sides;
    }
    return std::nullopt;
}

std::int32_t AreaLineKey(std::string_view line) {
    std::string_view number = line.substr(0, line.find(','));
    if (number.size() > 1 && number.front() == '+' && number[1] != '-') {
        number.remove_prefix(1);  // from_chars takes only a minus sign
    }
    std::int32_t key = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), key);
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
        return 0;
    }
    return key;
}

AreaCollection CollectAreaLines(cad::Document& document, bool selectAll) {
    AreaCollection collection;
    collection.selectionSet = cad::NewTempSelectionSet(document);
    cad::SelectionSet& set = *collection.selectionSet;
    set.Clear();
    const cad::GroupData filter = TextFilter();
    if (selectAll) {
        set.Select(cad::SelectMode::All, std::nullopt, std::nullopt, filter);
    } else {
        set.SelectOnScreen(filter);
    }
    collection.selected = set.Count();
    for (int i = 0; i < collection.selected; ++i) {
        const auto text = cad::As<cad::Text>(set.Item(i));
        const std::string numberText = text->TextString();
        if (const auto sides = RecordSides(text->GetXData(kRecordApp))) {
            collection.lines.push_back(FormatAreaLine(numberText, *sides));
        }
    }
    return collection;
}

void SortAreaLines(std::vector<std::string>& lines) {
    if (lines.size() < 2) {
        return;
    }
    // The exchange sort runs on (key, line index) pairs: each key is read once, and a swap moves
    // eight bytes instead of a text.
    struct Keyed {
        std::int32_t key;
        std::uint32_t index;
    };
    std::vector<Keyed> order(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        order[i] = {AreaLineKey(lines[i]), static_cast<std::uint32_t>(i)};
    }
    const std::size_t count = order.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        std::int32_t key = order[i].key;
        for (std::size_t e = i + 1; e < count; ++e) {
            if (order[e].key < key) {
                std::swap(order[i], order[e]);
                key = order[i].key;
            }
        }
    }
    std::vector<std::string> sorted;
    sorted.reserve(count);
    for (const Keyed& k : order) {
        sorted.push_back(std::move(lines[k.index]));
    }
    lines = std::move(sorted);
}

}  // namespace table
