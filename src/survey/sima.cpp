// Reading SIMA survey files.
#include "survey/sima.h"

#include <charconv>
#include <cmath>
#include <map>
#include <utility>

#include "text/cp932.h"
#include "text/utf.h"

namespace survey {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// What a coordinate becomes in the drawing: metres to millimetres must stay finite.
constexpr double kMillimetres = 1000.0;

std::string DecodeShiftJis(std::string_view bytes) {
    auto text = text::Cp932ToUtf8(bytes);
    if (!text) {
        throw SimaError("the Shift-JIS decoder is not available");
    }
    return std::move(*text);
}

// Strips spaces and tabs from both ends only, so " A 1 " becomes "A 1" and an all-blank field
// becomes empty.
std::string_view Trimmed(std::string_view field) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!field.empty() && blank(field.front())) {
        field.remove_prefix(1);
    }
    while (!field.empty() && blank(field.back())) {
        field.remove_suffix(1);
    }
    return field;
}

// Splits at every comma with no quoting, so "A01,1,P1,100.5,200.25" gives five fields and a
// trailing comma adds an empty one. Even an empty line yields one field, which lets ParseSima read
// fields[0] unchecked.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(Trimmed(line.substr(start, comma - start)));
        if (comma == std::string_view::npos) {
            return fields;
        }
        start = comma + 1;
    }
}

std::string At(std::size_t line) {
    return "line " + std::to_string(line) + ": ";
}

// One line of the file and its fields, with the faults it can report.
struct Record {
    std::size_t line = 0;
    std::vector<std::string_view> fields;

    [[noreturn]] void Fail(const std::string& what) const {
        throw SimaError(At(line) + std::string(fields[0]) + ": " + what, line);
    }
    // count includes the kind field, so A01's five is the kind plus four values; names only fills
    // the message.
    void Need(std::size_t count, const char* names) const {
        if (fields.size() < count) {
            Fail("too few fields (" + std::string(names) + " needed)");
        }
    }
    // A number or name as text: no control characters, which no drawing text may hold.
    std::string Text(std::size_t index, const char* what) const {
        // Bytes of multi-byte UTF-8 characters are 0x80 or above and pass; an empty field passes
        // here too, and Number refuses it.
        const std::string_view value = fields[index];
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f) {
                Fail(std::string(what) + " '" + dxf::Shown(value) + "' holds a control character");
            }
        }
        return std::string(value);
    }
    // Numbers are the keys that points and parcel vertices are matched by, so an empty one is a
    // fault.
    std::string Number(std::size_t index, const char* what) const {
        std::string number = Text(index, what);
        if (number.empty()) {
            Fail(std::string("no ") + what);
        }
        return number;
    }
    // from_chars ignores the C locale's decimal separator. A '+' is dropped unless '-' follows, so
    // "+-1" stays and fails. The whole field must be consumed, so "12.5m" fails, and 1e308, whose
    // product with 1000 is infinite, is refused here.
    double Coordinate(std::size_t index, const char* name) const {
        std::string_view value = fields[index];
        if (value.size() > 1 && value.front() == '+' && value[1] != '-') {
            value.remove_prefix(1);  // from_chars takes only a minus sign
        }
        double number = 0.0;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
            !std::isfinite(number) || !std::isfinite(number * kMillimetres)) {
            Fail(std::string(name) + " '" + dxf::Shown(fields[index]) + "' is not a finite number");
        }
        return number;
    }
};

// A B01 vertex waits as a point number until every A01 is read; its line is kept for the error.
struct PendingVertex {
    std::string number;
    std::size_t line = 0;
};

// Parcels are resolved only after the whole file is read, so a B01 may name a point defined by a
// later A01.
struct PendingParcel {
    std::string number;
    std::string name;
    std::size_t line = 0;  // of its D00
    std::vector<PendingVertex> vertices;
};

}  // namespace

// The mark is dropped before the UTF-8 test, so neither branch passes it on.
std::string DecodeSimaText(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Mark)) {
        bytes.remove_prefix(kUtf8Mark.size());
    }
    if (text::IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return DecodeShiftJis(bytes);
}

Survey ParseSima(std::string_view bytes) {
    const std::string text = DecodeSimaText(bytes);
    Survey survey;
    // Each point number maps to its index in survey.points and the line of its first A01, for
    // duplicate checks and vertex lookup.
    std::map<std::string, std::pair<std::size_t, std::size_t>> defined;  // index, line
    std::vector<PendingParcel> parcels;
    // The parcel whose D00 has been read and whose D99 has not; at most one at a time.
    std::optional<PendingParcel> open;

    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // A last line without a newline is still read, and a final newline adds no empty line because
    // the loop ends when start reaches the end.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++lineNumber;
        // Drops the CR of a CRLF ending so the last field carries no CR.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        const Record record{lineNumber, Fields(line)};
        const std::string_view kind = record.fields[0];
        // Records of any other kind, and blank lines (kind ""), fall through and are skipped.
        if (kind == "A01") {
            record.Need(5, "point number, point name, X, Y");
            SurveyPoint point{record.Number(1, "point number"), record.Text(2, "point name"),
                              record.Coordinate(3, "X"), record.Coordinate(4, "Y"), std::nullopt};
            // A missing or empty sixth field leaves the height unset.
            if (record.fields.size() > 5 && !record.fields[5].empty()) {
                point.height = record.Coordinate(5, "H");
            }
            // A repeated number with exactly equal X and Y is ignored, the first point's name and
            // height kept; differing coordinates fail, naming the first A01's line.
            const auto [found, added] =
                defined.try_emplace(point.number, survey.points.size(), lineNumber);
            if (added) {
                survey.points.push_back(std::move(point));
            } else if (const SurveyPoint& first = survey.points[found->second.first];
                       first.x != point.x || first.y != point.y) {
                record.Fail("point " + dxf::Shown(point.number) +
                            " is defined twice with different coordinates (first on line " +
                            std::to_string(found->second.second) + ")");
            }
        } else if (kind == "D00") {
            record.Need(3, "parcel number, parcel name");
            // The fault is reported at the open parcel's D00 line, not the current one.
            if (open) {
                throw SimaError(At(open->line) + "D00: parcel " + dxf::Shown(open->number) +
                                    " is not closed by D99",
                                open->line);
            }
            open = PendingParcel{
                record.Number(1, "parcel number"), record.Text(2, "parcel name"), lineNumber, {}};
        } else if (kind == "B01") {
            record.Need(3, "point number, point name");
            if (!open) {
                record.Fail("a parcel point outside a parcel (no D00 before it)");
            }
            // Need requires the name field, but only the point number is kept.
            open->vertices.push_back({record.Number(1, "point number"), lineNumber});
        } else if (kind == "D99") {
            if (!open) {
                record.Fail("no parcel to close (no D00 before it)");
            }
            // D99 needs no fields; its vertices are checked only after the file is read.
            parcels.push_back(std::move(*open));
            open.reset();
        }
    }
    if (open) {
        throw SimaError(
            At(open->line) + "D00: parcel " + dxf::Shown(open->number) + " is not closed by D99",
            open->line);
    }

    for (PendingParcel& pending : parcels) {
        std::vector<PendingVertex>& vertices = pending.vertices;
        // A closing repeat of the first vertex is dropped: 1,2,3,1 becomes 1,2,3. The size test
        // keeps a one-vertex parcel's only vertex, which then fails the three-point check.
        if (vertices.size() > 1 && vertices.back().number == vertices.front().number) {
            vertices.pop_back();
        }
        Parcel parcel{std::move(pending.number), std::move(pending.name), {}};
        for (const PendingVertex& vertex : vertices) {
            const auto found = defined.find(vertex.number);
            if (found == defined.end()) {
                throw SimaError(At(vertex.line) + "B01: point " + dxf::Shown(vertex.number) +
                                    " is not defined by any A01",
                                vertex.line);
            }
            parcel.vertices.push_back(found->second.first);
        }
        // Counted after the repeat is dropped, so a parcel of 1,2,1 has two points and fails.
        if (parcel.vertices.size() < 3) {
            throw SimaError(At(pending.line) + "D00: parcel " + dxf::Shown(parcel.number) +
                                " has fewer than three points",
                            pending.line);
        }
        survey.parcels.push_back(std::move(parcel));
    }
    return survey;
}

}  // namespace survey
