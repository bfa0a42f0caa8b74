// Typed reads and in-place edits of a record's tags.
#include "host/dxf_mapping/record_edit.h"

#include <cmath>

#include "dxf/error.h"
#include "dxf/group_code.h"
#include "dxf/handles.h"

namespace dxf_mapping::detail {

// The second value given to dxf::Error is the line number for an ASCII file and 0 for a binary
// one.
void FailAt(const dxf::Document& document, const dxf::Tag& tag, const std::string& what) {
    // The value's own line, as the taggers name a value they refuse; the group code's byte in a
    // binary file.
    const bool binary = document.format == dxf::Format::Binary;
    const std::size_t at = binary ? tag.Position() : tag.Position() + 1;
    throw dxf::Error((binary ? "byte " : "line ") + std::to_string(at) + ": " + what,
                     binary ? 0 : at);
}

// Both failures throw: text that does not parse, and a value that parses but is infinite or NaN.
// So every real the model reads is finite. The message names the group code and the value as
// dxf::Shown renders it.
double RealOf(const dxf::Document& document, const dxf::Tag& tag) {
    const auto value = tag.Double();
    if (!value) {
        FailAt(document, tag,
               "group code " + std::to_string(tag.Code()) + ": number expected, found '" +
                   dxf::Shown(tag.Value()) + "'");
    }
    if (!std::isfinite(*value)) {
        FailAt(document, tag,
               "group code " + std::to_string(tag.Code()) + ": '" + dxf::Shown(tag.Value()) +
                   "' is not a finite number");
    }
    return *value;
}

// The integer form is tried first; the real form is only a fallback.
std::int64_t IntOf(const dxf::Document& document, const dxf::Tag& tag) {
    if (const auto value = tag.Int()) {
        return *value;
    }
    // Some writers put reals where integers belong ("1.0"); a whole number is taken.
    if (const auto real = tag.Double();
        real && std::isfinite(*real) && *real == std::trunc(*real) && std::fabs(*real) < 9.0e15) {
        // The 9.0e15 bound stays below 2^53, where a double holds every integer exactly. So "3.0"
        // gives 3, while "3.5" or "1e16" fail.
        return static_cast<std::int64_t>(*real);
    }
    // FailAt never returns, so nothing follows it.
    FailAt(document, tag,
           "group code " + std::to_string(tag.Code()) + ": integer expected, found '" +
               dxf::Shown(tag.Value()) + "'");
}

// The first loop finds the first subclass marker other than AcDbEntity. With tags 0, 5, 100
// AcDbEntity, 8, 100 AcDbLine, 10, dataStart lands on index 4. With no such marker, as in an R12
// record, dataStart stays 1.
RecordSpans::RecordSpans(const dxf::TagGroup& group) : xdataStart(group.XDataStart()) {
    const auto& tags = group.tags;
    dataStart = 1;
    for (std::size_t i = 1; i < xdataStart; ++i) {
        if (tags[i].Code() == 100 && dxf::Trim(tags[i].Value()) != "AcDbEntity") {
            dataStart = i;
            break;
        }
    }
    firstEnd = xdataStart;
    // The loop starts past dataStart so that the marker opening the span does not close it. If no
    // marker follows, the first subclass runs up to the extended data.
    for (std::size_t i = dataStart + 1; i < xdataStart; ++i) {
        if (tags[i].Code() == 100) {
            firstEnd = i;
            break;
        }
    }
}

// Any 102 tag whose value does not start with '}' opens an application group, and a '}' closes it.
// Codes inside a group are never matched. The size check lets callers pass a `to` beyond the last
// tag.
const dxf::Tag* FindIn(const dxf::TagGroup& group, int code, std::size_t from, std::size_t to) {
    bool inAppGroup = false;
    for (std::size_t i = from; i < to && i < group.tags.size(); ++i) {
        const dxf::Tag& tag = group.tags[i];
        if (tag.Code() == 102) {
            inAppGroup = !dxf::Trim(tag.Value()).starts_with('}');
        } else if (tag.Code() == code && !inAppGroup) {
            return &tag;
        }
    }
    return nullptr;
}

// ---- reading

double RecordReader::Real(int code, double fallback) const {
    // Only a missing tag gives the fallback; a present but bad value throws through RealOf.
    const dxf::Tag* tag = Data(code);
    return tag != nullptr ? RealOf(document_, *tag) : fallback;
}

double RecordReader::Angle(int code, double fallback) const {
    const dxf::Tag* tag = Data(code);
    // The file holds degrees, so 90 becomes about 1.5708 here.
    return tag != nullptr ? RealOf(document_, *tag) * kDegree : fallback;
}

std::int64_t RecordReader::Int(int code, std::int64_t fallback) const {
    const dxf::Tag* tag = Data(code);
    return tag != nullptr ? IntOf(document_, *tag) : fallback;
}

std::string RecordReader::Text(int code, std::string_view fallback) const {
    const dxf::Tag* tag = Data(code);
    return tag != nullptr ? document_.Decode(tag->Value()) : std::string(fallback);
}

std::string RecordReader::Name(int code, std::string_view fallback) const {
    const dxf::Tag* tag = Data(code);
    return tag != nullptr ? document_.Decode(dxf::Trim(tag->Value())) : std::string(fallback);
}

std::string RecordReader::CommonName(int code, std::string_view fallback) const {
    // The search starts at tag 1, so it also sees the common entity data that lies before
    // dataStart.
    const dxf::Tag* tag = Common(code);
    return tag != nullptr ? document_.Decode(dxf::Trim(tag->Value())) : std::string(fallback);
}

cad::Point3 RecordReader::Point(int code, const cad::Point3& fallback) const {
    const dxf::Tag* x = Data(code);
    if (x == nullptr) {
        return fallback;
    }
    // Only x decides whether the point exists. A record with 10 but no 20 yields y = 0. The y and
    // z values still pass through RealOf, so bad text there throws.
    return {RealOf(document_, *x), Real(code + 10, 0.0), Real(code + 20, 0.0)};
}

// ---- patching

std::string RealText(double value) {
    return dxf::FormatDouble(value == 0.0 ? 0.0 : value);  // no "-0.0"
}

std::string AngleText(double radians) {
    return RealText(radians / kDegree);
}

// Only CR, LF and NUL are replaced, each by one blank, so the text keeps its length.
std::string SingleLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return out;
}

dxf::Tag* RecordPatcher::Find(int code, Place place) {
    // Spans are recomputed on each call because inserts shift their boundaries.
    const RecordSpans spans(group_);
    const std::size_t from = place == Place::Common ? 1 : spans.dataStart;
    return const_cast<dxf::Tag*>(FindIn(group_, code, from, spans.xdataStart));
}

std::size_t RecordPatcher::InsertIndex(Place place) const {
    const RecordSpans spans(group_);
    switch (place) {
        case Place::Common: {
            // Common tags go right after the layer tag (code 8). Without one, they go at
            // dataStart, which is ahead of the type's first marker.
            const dxf::Tag* layer = FindIn(group_, 8, 1, spans.xdataStart);
            return layer != nullptr ? static_cast<std::size_t>(layer - group_.tags.data()) + 1
                                    : spans.dataStart;
        }
        case Place::Data:
            return spans.firstEnd;
        case Place::DataEnd:
            break;
    }
    return spans.xdataStart;
}

void RecordPatcher::Insert(int code, std::string value, Place place) {
    const std::size_t at = InsertIndex(place);
    group_.tags.insert(group_.tags.begin() + static_cast<std::ptrdiff_t>(at),
                       dxf::Tag(code, std::move(value)));
}

// A tag that already parses to the value keeps its bytes, so "1.50" is not rewritten as "1.5"; a
// tag that does not parse is overwritten. With no tag, a value equal to the fallback adds nothing.
void RecordPatcher::Real(int code, double value, double fallback, Place place) {
    if (dxf::Tag* tag = Find(code, place)) {
        const auto current = tag->Double();
        if (!current || *current != value) {
            tag->SetValue(RealText(value));
        }
    } else if (value != fallback) {
        Insert(code, RealText(value), place);
    }
}

void RecordPatcher::Angle(int code, double radians, double fallback, Place place) {
    if (dxf::Tag* tag = Find(code, place)) {
        const auto current = tag->Double();
        // The stored degrees are converted to radians before comparing.
        if (!current || *current * kDegree != radians) {
            tag->SetValue(AngleText(radians));
        }
    } else if (radians != fallback) {
        Insert(code, AngleText(radians), place);
    }
}

void RecordPatcher::Int(int code, std::int64_t value, std::int64_t fallback, Place place) {
    if (dxf::Tag* tag = Find(code, place)) {
        const auto current = tag->Int();
        if (!current || *current != value) {
            tag->SetValue(std::to_string(value));
        }
    } else if (value != fallback) {
        Insert(code, std::to_string(value), place);
    }
}

void RecordPatcher::Text(int code, const std::string& value, std::string_view fallback,
                         Place place) {
    const std::string line = SingleLine(value);
    if (dxf::Tag* tag = Find(code, place)) {
        // Matching either the raw or the trimmed decoded value keeps a padded name from being
        // rewritten for the same text.
        if (document_.Decode(tag->Value()) != line &&
            document_.Decode(dxf::Trim(tag->Value())) != line) {
            tag->SetValue(document_.Encode(line));
        }
    } else if (line != fallback) {
        Insert(code, document_.Encode(line), place);
    }
}

void RecordPatcher::Point(int code, const cad::Point3& value, bool threeD, Place place) {
    // With no x tag, the coordinates are inserted in a row from one index, and `at` advances so
    // that each follows the last.
    if (Find(code, place) == nullptr) {
        // x, y and z stay together, where readers look for them.
        std::size_t at = InsertIndex(place);
        const auto put = [&](int c, double v) {
            group_.tags.insert(group_.tags.begin() + static_cast<std::ptrdiff_t>(at++),
                               dxf::Tag(c, RealText(v)));
        };
        put(code, value.x);
        put(code + 10, value.y);
        // z is written only for a 3D value with a nonzero z.
        if (threeD && value.z != 0.0) {
            put(code + 20, value.z);
        }
        return;
    }
    // Passing each value as its own fallback makes Real update only existing tags, so a missing y
    // stays missing.
    Real(code, value.x, value.x, place);
    Real(code + 10, value.y, value.y, place);
    // An existing z is always kept in step. A missing z is added right after y so the coordinates
    // stay together, or at the place's insert index when y is absent.
    if (Find(code + 20, place) != nullptr) {
        Real(code + 20, value.z, value.z, place);
    } else if (threeD && value.z != 0.0) {
        const RecordSpans spans(group_);
        const std::size_t from = place == Place::Common ? 1 : spans.dataStart;
        const dxf::Tag* y = FindIn(group_, code + 10, from, spans.xdataStart);
        const std::size_t at = y != nullptr ? static_cast<std::size_t>(y - group_.tags.data()) + 1
                                            : InsertIndex(place);
        group_.tags.insert(group_.tags.begin() + static_cast<std::ptrdiff_t>(at),
                           dxf::Tag(code + 20, RealText(value.z)));
    }
}

std::string ReferableHandle(const dxf::TagGroup& group) {
    const std::string_view handle = group.Handle();
    // A handle that ParseHandle rejects yields an empty string rather than text no owner reference
    // could match.
    return dxf::ParseHandle(handle) ? std::string(handle) : std::string();
}

}  // namespace dxf_mapping::detail
