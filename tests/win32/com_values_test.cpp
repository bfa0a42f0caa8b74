// The automation values across COM under the system's own VARIANT and SAFEARRAY routines: the
// shapes the CAD program expects (points with bounds 0..2, flat coordinates, 16-bit group codes,
// variant value arrays, 64-bit ids, the omitted-argument marker) and the shapes callers may send.
// Run under Wine by scripts/test-windows; the cross build has no GoogleTest.
#include <windows.h>
// After the system's base header.
#include <oleauto.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "win32/com_values.h"

namespace {

using cad::GroupData;
using cad::Point3;
using cad::Variant;
using win32::ComVariant;

// Counted by Check across every section; main turns any nonzero count into exit status 1.
int failures = 0;

// Prints one line per check; the detail follows a colon only on failure and only when it is
// nonempty, so passing checks never show it.
void Check(bool ok, const std::string& name, const std::string& detail = {}) {
    if (ok) {
        std::printf("ok   %s\n", name.c_str());
    } else {
        ++failures;
        std::printf("FAIL %s%s%s\n", name.c_str(), detail.empty() ? "" : ": ", detail.c_str());
    }
}

// True when the call throws the automation error.
bool Refuses(const std::function<void()>& call) {
    // Only cad::AutomationError counts as a refusal; any other exception leaves Refuses and
    // reaches main's per-section catch, and a call that returns normally gives false.
    try {
        call();
    } catch (const cad::AutomationError&) {
        return true;
    }
    return false;
}

// A one-dimensional array as another program may send it: any lower bound, any element type.
template <class T>
ComVariant MakeArray(VARTYPE type, LONG lower, const std::vector<T>& elements) {
    // SAFEARRAYBOUND holds the element count, then the lower bound: three elements with lower 1
    // give bounds 1..3.
    SAFEARRAYBOUND bound{static_cast<ULONG>(elements.size()), lower};
    SAFEARRAY* array = SafeArrayCreate(type, 1, &bound);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // Indexes run from the array's own lower bound, since SafeArrayPutElement takes real
        // indices, not offsets from zero.
        LONG index = lower + static_cast<LONG>(i);
        // A local copy, because SafeArrayPutElement takes a non-const pointer to the element.
        T element = elements[i];
        SafeArrayPutElement(array, &index, &element);
    }
    ComVariant v;
    // The type is the element type with VT_ARRAY set, so readers take parray as a by-value
    // one-dimensional array.
    v.get()->vt = static_cast<VARTYPE>(VT_ARRAY | type);
    v.get()->parray = array;
    return v;
}

// The elements are taken by value so their ComVariant owners stay alive until MakeArray has copied
// the raw VARIANTs into the array.
ComVariant MakeVariants(LONG lower, std::vector<ComVariant> elements) {
    std::vector<VARIANT> raw;
    for (ComVariant& element : elements) {
        raw.push_back(*element);  // copied by SafeArrayPutElement; the owners clear theirs
    }
    return MakeArray<VARIANT>(VT_VARIANT, lower, raw);
}

// vt and the matching union member are written by hand; MakeInt64 below does the same for VT_I8.
ComVariant MakeShort(SHORT value) {
    ComVariant v;
    v.get()->vt = VT_I2;
    v.get()->iVal = value;
    return v;
}

ComVariant MakeInt64(LONGLONG value) {
    ComVariant v;
    v.get()->vt = VT_I8;
    v.get()->llVal = value;
    return v;
}

struct Shape {
    VARTYPE vt;
    LONG lower;
    LONG upper;
};

// Gives the element type and bounds only for a one-dimensional array; scalars, a null parray and
// arrays of more dimensions give nullopt.
std::optional<Shape> ShapeOf(const VARIANT& v) {
    if ((v.vt & VT_ARRAY) == 0 || v.parray == nullptr || SafeArrayGetDim(v.parray) != 1) {
        return std::nullopt;
    }
    // The vt keeps its VT_ARRAY flag, so expected shapes are written as VT_ARRAY | type; the
    // bounds start at 0 should the bound queries fail.
    Shape shape{v.vt, 0, 0};
    SafeArrayGetLBound(v.parray, 1, &shape.lower);
    SafeArrayGetUBound(v.parray, 1, &shape.upper);
    return shape;
}

std::string Describe(const std::optional<Shape>& shape) {
    if (!shape) {
        return "not a one-dimensional array";
    }
    char text[80];
    // A point of three doubles prints "vt 0x2005 bounds 0..2", VT_ARRAY being 0x2000 and VT_R8
    // being 5.
    std::snprintf(text, sizeof text, "vt 0x%04x bounds %ld..%ld", shape->vt,
                  static_cast<long>(shape->lower), static_cast<long>(shape->upper));
    return text;
}

// What the palette sends: the array forms the CAD program's methods take.
void SentShapes() {
    // MakeGroupData returns codes and values as a pair; the lambda moves one half out so the table
    // row owns it.
    const auto codesAndValues = [](const GroupData& data, bool codes) {
        auto pair = win32::MakeGroupData(data);
        return codes ? std::move(pair.first) : std::move(pair.second);
    };
    // Two codes and two values, so both arrays are expected with bounds 0..1.
    const GroupData filter{{0, 8}, {std::string("TEXT"), std::string("H_TEXT")}};
    const struct {
        const char* name;
        ComVariant value;
        Shape want;
    } rows[] = {
        {"point: three doubles, bounds 0..2",
         win32::MakePoint({1.5, -2.25, 0}),
         {VT_ARRAY | VT_R8, 0, 2}},
        {"flat coordinates: bounds 0..n-1",
         win32::MakeDoubles({0, 0, 10, 0, 10, 5, 0, 5}),
         {VT_ARRAY | VT_R8, 0, 7}},
        {"no coordinates: an empty array", win32::MakeDoubles({}), {VT_ARRAY | VT_R8, 0, -1}},
        {"filter codes: 16-bit integers", codesAndValues(filter, true), {VT_ARRAY | VT_I2, 0, 1}},
        {"filter values: variants", codesAndValues(filter, false), {VT_ARRAY | VT_VARIANT, 0, 1}},
    };
    // Each row must match element type and both bounds; an empty array is expected as 0..-1, its
    // upper bound one below its lower.
    for (const auto& row : rows) {
        const auto shape = ShapeOf(*row.value);
        Check(shape && shape->vt == row.want.vt && shape->lower == row.want.lower &&
                  shape->upper == row.want.upper,
              row.name, Describe(shape));
    }
    // Bounds alone do not show the order of x, y and z, so the raw doubles are read.
    const ComVariant point = win32::MakePoint({1.5, -2.25, 0});
    double* xyz = nullptr;
    // SafeArrayAccessData locks the array and exposes its data; the lock is released before Check
    // runs.
    SafeArrayAccessData(point.get()->parray, reinterpret_cast<void**>(&xyz));
    // The null test covers a failed access, leaving inOrder false.
    const bool inOrder = xyz != nullptr && xyz[0] == 1.5 && xyz[1] == -2.25 && xyz[2] == 0;
    SafeArrayUnaccessData(point.get()->parray);
    Check(inOrder, "point: x, y, z in order");
}

// Extended data and filters: codes and values, element by element, there and back.
void GroupDataRoundTrips() {
    // valueTypes is the VARTYPE expected for each value in turn: a string as VT_BSTR, int16 as
    // VT_I2, int32 as VT_I4 and a Point3 as an array of doubles.
    const struct {
        const char* name;
        GroupData data;
        std::vector<VARTYPE> valueTypes;
    } rows[] = {
        {"xdata of every kind",
         {{1001, 1000, 1040, 1070, 1071, 1010},
          {std::string("KORVO"), std::string("三角形 No.12"), 2.5, std::int16_t{-7},
           std::int32_t{70000}, Point3{1, 2, 3}}},
         {VT_BSTR, VT_BSTR, VT_R8, VT_I2, VT_I4, VT_ARRAY | VT_R8}},
        {"selection filter",
         {{-4, 0, 8}, {std::string("<or"), std::string("LINE"), std::string("0")}},
         {VT_BSTR, VT_BSTR, VT_BSTR}},
    };
    for (const auto& row : rows) {
        auto [codes, values] = win32::MakeGroupData(row.data);
        // Codes come back as int16 and are compared with the originals element by element.
        const std::vector<std::int16_t> readCodes = win32::ReadGroupCodes(*codes);
        Check(readCodes == row.data.codes, std::string(row.name) + ": codes");
        // typesMatch starts false when the values are not a one-dimensional array, and the loop
        // then checks nothing.
        bool typesMatch = ShapeOf(*values).has_value();
        for (std::size_t i = 0; typesMatch && i < row.valueTypes.size(); ++i) {
            // Indexes start at 0, relying on the values array having lower bound 0, as SentShapes
            // checks.
            LONG index = static_cast<LONG>(i);
            // A fresh ComVariant for each element receives SafeArrayGetElement's copy and goes out
            // of scope at the end of the iteration.
            ComVariant element;
            SafeArrayGetElement(values.get()->parray, &index, element.get());
            typesMatch = element.get()->vt == row.valueTypes[i];
        }
        Check(typesMatch, std::string(row.name) + ": value types");
        // Values compare through Variant equality, so each value's kind must survive the trip as
        // well as its contents.
        const GroupData back = win32::ReadGroupData(*codes, *values);
        Check(back.codes == row.data.codes && back.values == row.data.values,
              std::string(row.name) + ": read back");
    }
    // Empty group data becomes two omitted-argument markers rather than two empty arrays.
    auto [codes, values] = win32::MakeGroupData({});
    Check(win32::IsOmitted(*codes) && win32::IsOmitted(*values),
          "no filter: both arguments omitted");
    Check(win32::ReadGroupData(*codes, *values).empty(), "omitted data reads as none");
    // Two codes with one value must throw cad::AutomationError.
    Check(Refuses([] {
              win32::MakeGroupData({{1000, 1040}, {std::string("x")}});
          }),
          "codes and values differing in number are refused");
}

// What comes back from the CAD program or another client, in the forms they use.
void ReadForms() {
    // A row's point is the expected result, or none when ReadPoint must refuse.
    const struct {
        const char* name;
        std::function<ComVariant()> make;
        std::optional<Point3> point;  // none: refused
    } points[] = {
        {"point from doubles with bounds 1..3",
         [] {
             // Lower bound 1 shows that the reader follows the array's bounds instead of assuming
             // 0.
             return MakeArray<double>(VT_R8, 1, {4, 5, 6});
         },
         Point3{4, 5, 6}},
        {"point from variants holding numbers",
         [] {
             // Elements of type VT_I4, VT_R8 and VT_I2 in one array are each read as a coordinate.
             return MakeVariants(0, {win32::MakeInt(7), win32::MakeDouble(8.5), MakeShort(9)});
         },
         Point3{7, 8.5, 9}},
        {"two coordinates: z is 0",
         [] {
             return win32::MakeDoubles({1, 2});
         },
         Point3{1, 2, 0}},
        {"four coordinates are not a point",
         [] {
             return win32::MakeDoubles({1, 2, 3, 4});
         },
         std::nullopt},
        {"text is not a point", [] { return win32::MakeText("1,2,3"); }, std::nullopt},
    };
    for (const auto& row : points) {
        const ComVariant value = row.make();
        std::optional<Point3> read;
        // read is set only when ReadPoint returns; a row passes when an expected point arrives
        // unrefused and equal, or when a row expecting none is refused.
        const bool refused = Refuses([&] { read = win32::ReadPoint(*value); });
        Check(row.point ? !refused && read == row.point : refused, row.name);
    }

    const struct {
        const char* name;
        std::function<ComVariant()> make;
        std::vector<std::int16_t> codes;
    } codeRows[] = {
        {"group codes with bounds 1..2",
         [] {
             // 16-bit codes with bounds 1..2 instead of 0..1.
             return MakeArray<SHORT>(VT_I2, 1, {1001, 1000});
         },
         {1001, 1000}},
        {"group codes as variants",
         [] {
             // A 32-bit and a 16-bit integer in variants both read as group codes.
             return MakeVariants(0, {win32::MakeInt(8), MakeShort(62)});
         },
         {8, 62}},
    };
    for (const auto& row : codeRows) {
        const ComVariant value = row.make();
        Check(win32::ReadGroupCodes(*value) == row.codes, row.name);
    }

    // Expected conversions: true reads as int16 1, a 64-bit -5 narrows to int32, 1 << 40
    // (1099511627776) does not fit 32 bits and reads as a double, and an empty variant reads as a
    // default Variant.
    const struct {
        const char* name;
        std::function<ComVariant()> make;
        std::optional<Variant> value;  // none: refused
    } values[] = {
        {"16-bit integer", [] { return MakeShort(-3); }, Variant{std::int16_t{-3}}},
        {"Boolean as 1", [] { return win32::MakeBool(true); }, Variant{std::int16_t{1}}},
        {"32-bit integer", [] { return win32::MakeInt(123456); }, Variant{std::int32_t{123456}}},
        {"small 64-bit integer", [] { return MakeInt64(-5); }, Variant{std::int32_t{-5}}},
        {"large 64-bit integer as a number", [] { return MakeInt64(1LL << 40); },
         Variant{static_cast<double>(1LL << 40)}},
        {"Japanese text", [] { return win32::MakeText("求積表"); }, Variant{std::string("求積表")}},
        {"empty", [] { return ComVariant(); }, Variant{}},
        {"an object is not a value",
         [] {
             // A VT_DISPATCH variant with no object set; ReadVariant must refuse it on its type
             // alone.
             ComVariant v;
             v.get()->vt = VT_DISPATCH;
             return v;
         },
         std::nullopt},
    };
    for (const auto& row : values) {
        const ComVariant value = row.make();
        Variant read;
        // Same pass rule as the points: the expected value unrefused and equal, or a refusal where
        // none is expected.
        const bool refused = Refuses([&] { read = win32::ReadVariant(*value); });
        Check(row.value ? !refused && read == *row.value : refused, row.name);
    }
}

// Object ids are 64-bit on 64-bit CAD programs: no digit may be lost on the way.
void ObjectIds() {
    // The ids cover zero, the largest 32-bit signed value, 2^32 (the first needing more than 32
    // bits), and values near the 64-bit limits of either sign.
    const cad::ObjectId ids[] = {
        0, 42, 0x7FFFFFFF, 0x100000000LL, 0x7FFFFFFFFFFFFFF0LL, -0x7FFFFFFFFFFFFFF0LL};
    for (const cad::ObjectId id : ids) {
        // Each id must go out as VT_I8 and come back through ReadInt64 unchanged.
        const ComVariant value = win32::MakeObjectId(id);
        Check(value.get()->vt == VT_I8 && win32::ReadInt64(*value) == id,
              "object id " + std::to_string(id));
    }
    // 0x100000000 is 4294967296, beyond 32 bits, so ReadInt must throw instead of truncating.
    const ComVariant big = win32::MakeObjectId(0x100000000LL);
    Check(Refuses([&] { win32::ReadInt(*big); }), "a 64-bit id is not read as a 32-bit integer");
    // 0x7FFFFFF0 fits VT_I4, and ReadInt64 must widen it.
    const ComVariant narrow = win32::MakeInt(0x7FFFFFF0);
    Check(win32::ReadInt64(*narrow) == 0x7FFFFFF0, "an id sent as a 32-bit integer");
}

// The omitted-argument marker, and what else counts as left out.
void Omitted() {
    const ComVariant marker = win32::MakeOmitted();
    Check(marker.get()->vt == VT_ERROR && marker.get()->scode == DISP_E_PARAMNOTFOUND,
          "the marker is VT_ERROR with DISP_E_PARAMNOTFOUND");
    // The by-reference variant points at the marker's VARIANT; const_cast is needed because
    // pvarVal is not const.
    ComVariant byReference;
    byReference.get()->vt = VT_BYREF | VT_VARIANT;
    byReference.get()->pvarVal = const_cast<VARIANT*>(marker.get());
    const ComVariant empty;
    // The integer zero and an error code other than DISP_E_PARAMNOTFOUND must not count as left
    // out.
    const ComVariant zero = win32::MakeInt(0);
    ComVariant otherError;
    otherError.get()->vt = VT_ERROR;
    otherError.get()->scode = E_FAIL;
    const struct {
        const char* name;
        const VARIANT* value;
        bool omitted;
    } rows[] = {
        {"omitted: the marker", marker.get(), true},
        {"omitted: the marker by reference", byReference.get(), true},
        {"omitted: empty", empty.get(), true},
        {"not omitted: zero", zero.get(), false},
        {"not omitted: another error", otherError.get(), false},
    };
    for (const auto& row : rows) {
        Check(win32::IsOmitted(*row.value) == row.omitted, row.name);
    }
    byReference.Release();  // borrowed, not owned
}

}  // namespace

// Each section runs in turn; a std::exception escaping one is recorded as a failure of that
// section, and the next section still runs.
int main() {
    const struct {
        const char* name;
        void (*run)();
    } sections[] = {{"sent shapes", SentShapes},
                    {"group data", GroupDataRoundTrips},
                    {"read forms", ReadForms},
                    {"object ids", ObjectIds},
                    {"omitted", Omitted}};
    for (const auto& section : sections) {
        try {
            section.run();
        } catch (const std::exception& e) {
            Check(false, section.name, std::string("stopped by ") + e.what());
        }
    }
    // One summary line, then exit status 0 only when no check failed.
    std::printf("com values: %s\n", failures == 0 ? "all passed" : "FAILED");
    return failures == 0 ? 0 : 1;
}
