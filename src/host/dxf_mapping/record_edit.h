// Reading typed values from a record's tags and changing them in place, subclass by subclass, so
// that an edited record keeps every tag the model does not interpret where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/automation.h"
#include "dxf/document.h"
#include "dxf/tag_group.h"

namespace dxf_mapping::detail {

// Throws dxf::Error naming where the tag stands: "line 12: ..." (ASCII) or "byte 345: ..."
// (binary), so that a bad value in a file is reported like a bad structure.
[[noreturn]] void FailAt(const dxf::Document& document, const dxf::Tag& tag,
                         const std::string& what);

// Checked values: a number that does not parse or is not finite fails at the tag.
double RealOf(const dxf::Document& document, const dxf::Tag& tag);
std::int64_t IntOf(const dxf::Document& document, const dxf::Tag& tag);

constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Where a record keeps its data. Records of R13 and later open with their common entity data
// (up to the first subclass marker other than AcDbEntity) and then the subclasses of their type;
// R12 records have no markers and one span for everything. Extended data closes every record.
struct RecordSpans {
    explicit RecordSpans(const dxf::TagGroup& group);
    std::size_t dataStart = 1;   // the first tag of the type's own data
    std::size_t firstEnd = 0;    // end of the type's first subclass (the next marker)
    std::size_t xdataStart = 0;  // the first 1001 tag, or the size
};

// The first tag with the code outside the 102 application groups, in [from, to); nullptr when
// there is none.
const dxf::Tag* FindIn(const dxf::TagGroup& group, int code, std::size_t from, std::size_t to);

// Typed reads of one record: common entity codes anywhere before the extended data, the type's
// own codes from its first subclass on.
class RecordReader {
  public:
    RecordReader(const dxf::Document& document, const dxf::TagGroup& group)
        : document_(document), group_(group), spans_(group) {}

    const dxf::Tag* Common(int code) const { return FindIn(group_, code, 1, spans_.xdataStart); }
    const dxf::Tag* Data(int code) const {
        return FindIn(group_, code, spans_.dataStart, spans_.xdataStart);
    }
    double Real(int code, double fallback) const;
    double Angle(int code, double fallback) const;  // degrees in the file, radians here
    std::int64_t Int(int code, std::int64_t fallback) const;
    std::string Text(int code, std::string_view fallback) const;  // decoded, blanks kept
    std::string Name(int code, std::string_view fallback) const;  // decoded and trimmed
    std::string CommonName(int code, std::string_view fallback) const;
    // x from `code`, y from code + 10, z from code + 20 (0 when missing).
    cad::Point3 Point(int code, const cad::Point3& fallback) const;
    bool Has(int code) const { return Data(code) != nullptr; }

    const dxf::Document& document() const { return document_; }
    const dxf::TagGroup& group() const { return group_; }
    const RecordSpans& spans() const { return spans_; }

  private:
    const dxf::Document& document_;
    const dxf::TagGroup& group_;
    RecordSpans spans_;
};

// Where a missing tag is inserted: after the layer (common entity data), at the end of the type's
// first subclass, or at the end of its data (TEXT's second subclass, for its 73).
enum class Place { Common, Data, DataEnd };

// Changes a record's values in place. A value equal to what the tag holds leaves the tag
// untouched (its bytes included); a missing tag is inserted only when the value differs from the
// code's default, in the subclass the code belongs to.
class RecordPatcher {
  public:
    RecordPatcher(const dxf::Document& document, dxf::TagGroup& group)
        : document_(document), group_(group) {}

    void Real(int code, double value, double fallback, Place place);
    void Angle(int code, double radians, double fallback, Place place);
    void Int(int code, std::int64_t value, std::int64_t fallback, Place place);
    // Texts compare decoded and are written in the document's encoding.
    void Text(int code, const std::string& value, std::string_view fallback, Place place);
    void Point(int code, const cad::Point3& value, bool threeD, Place place);

    dxf::TagGroup& group() { return group_; }

  private:
    dxf::Tag* Find(int code, Place place);
    std::size_t InsertIndex(Place place) const;
    void Insert(int code, std::string value, Place place);

    const dxf::Document& document_;
    dxf::TagGroup& group_;
};

// Values as written into new tags.
std::string RealText(double value);
std::string AngleText(double radians);

// The record's handle as another record may refer to it (an owner); empty when it is no
// hexadecimal handle, as a binary file can hold any bytes there, line breaks among them.
std::string ReferableHandle(const dxf::TagGroup& group);

// Text for a single-line value: line breaks and other control characters a tag cannot carry
// become blanks.
std::string SingleLine(std::string_view text);

}  // namespace dxf_mapping::detail
