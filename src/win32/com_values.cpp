// VARIANT and SAFEARRAY conversions of the automation values.
#include "win32/com_values.h"

#include <oleauto.h>

#include <cstring>
#include <limits>
#include <new>

namespace win32 {
namespace {

// Every reader reports a wrong VARIANT form through this, e.g. Mismatch("a point") throws "type
// mismatch: the value is not a point".
[[noreturn]] void Mismatch(const char* wanted) {
    throw cad::AutomationError(std::string("type mismatch: the value is not ") + wanted);
}

// A SAFEARRAY under construction, destroyed unless handed to a VARIANT.
class ArrayBuilder {
  public:
    // One dimension with lower bound 0, so indices run 0..count-1; a failed create is reported as
    // out of memory.
    ArrayBuilder(VARTYPE type, std::size_t count) {
        SAFEARRAYBOUND bound{static_cast<ULONG>(count), 0};
        array_ = SafeArrayCreate(type, 1, &bound);
        if (array_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    ArrayBuilder(const ArrayBuilder&) = delete;
    ArrayBuilder& operator=(const ArrayBuilder&) = delete;
    // Destroys the array, with every element put so far, when an exception leaves between
    // construction and Finish.
    ~ArrayBuilder() {
        if (array_ != nullptr) {
            SafeArrayDestroy(array_);
        }
    }
    // SafeArrayPutElement copies the element, taking its own copy of a BSTR or VARIANT or its own
    // reference to an interface, so the caller keeps ownership of what it passes.
    void Put(LONG index, void* element) {
        if (FAILED(SafeArrayPutElement(array_, &index, element))) {
            throw cad::AutomationError("cannot fill an array");
        }
    }
    // Moves the array into a new VARIANT and nulls the member so the destructor no longer destroys
    // it; type must be the one the constructor got, and Finish is called once.
    ComVariant Finish(VARTYPE type) {
        ComVariant result;
        result.get()->vt = static_cast<VARTYPE>(VT_ARRAY | type);
        result.get()->parray = std::exchange(array_, nullptr);
        return result;
    }

  private:
    SAFEARRAY* array_ = nullptr;
};

// The elements of a one-dimensional array of the given element type, lower bound whatever it is.
template <class T>
std::vector<T> Elements(const VARIANT& value, VARTYPE type, const char* wanted) {
    // Only exactly VT_ARRAY with the element type passes, and the bounds come from the array
    // itself, so a base-1 array with bounds 1..3 gives three elements just as a base-0 one does.
    const VARIANT& v = Deref(value);
    if (v.vt != (VT_ARRAY | type) || v.parray == nullptr || SafeArrayGetDim(v.parray) != 1) {
        Mismatch(wanted);
    }
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    std::vector<T> out;
    // An empty array has upper equal to lower minus one, so the loop runs zero times.
    for (LONG i = lower; i <= upper; ++i) {
        T element{};
        // SafeArrayGetElement copies into element; T is a plain number type here, so nothing needs
        // freeing.
        if (FAILED(SafeArrayGetElement(v.parray, &i, &element))) {
            Mismatch(wanted);
        }
        out.push_back(element);
    }
    return out;
}

}  // namespace

// Two passes: the first call measures the UTF-16 length and the second writes into a string of
// that size; empty input returns early, since the conversion call fails on a zero length.
std::wstring Widen(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Same two passes as Widen, measuring the UTF-8 byte count first.
std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

// Uses SysStringLen rather than the terminator, so embedded nulls are kept; a null BSTR reads as
// empty, as automation treats it.
std::string FromBstr(BSTR text) {
    return text == nullptr ? std::string() : Narrow(std::wstring_view(text, SysStringLen(text)));
}

ComVariant MakeText(std::string_view utf8) {
    const std::wstring wide = Widen(utf8);
    ComVariant v;
    v.get()->vt = VT_BSTR;
    // The allocation is length-counted, so empty text gives an empty BSTR, not null.
    v.get()->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (v.get()->bstrVal == nullptr) {
        throw std::bad_alloc();
    }
    return v;
}

ComVariant MakeInt(std::int32_t value) {
    ComVariant v;
    v.get()->vt = VT_I4;
    v.get()->lVal = value;
    return v;
}

ComVariant MakeDouble(double value) {
    ComVariant v;
    v.get()->vt = VT_R8;
    v.get()->dblVal = value;
    return v;
}

ComVariant MakeBool(bool value) {
    ComVariant v;
    v.get()->vt = VT_BOOL;
    v.get()->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

ComVariant MakeObjectId(cad::ObjectId id) {
    ComVariant v;
    v.get()->vt = VT_I8;
    v.get()->llVal = id;
    return v;
}

// The VARIANT takes its own reference, released when the ComVariant clears, so the caller's
// reference is untouched; null gives VT_DISPATCH holding null.
ComVariant MakeDispatch(IDispatch* object) {
    ComVariant v;
    v.get()->vt = VT_DISPATCH;
    v.get()->pdispVal = object;
    if (object != nullptr) {
        object->AddRef();
    }
    return v;
}

// A VT_ERROR holding DISP_E_PARAMNOTFOUND is the automation convention for an optional argument
// not passed.
ComVariant MakeOmitted() {
    ComVariant v;
    v.get()->vt = VT_ERROR;
    v.get()->scode = DISP_E_PARAMNOTFOUND;
    return v;
}

bool IsOmitted(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    // VT_EMPTY also counts as omitted, so an empty argument is handled like one left out.
    return (v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND) || v.vt == VT_EMPTY;
}

ComVariant MakePoint(const cad::Point3& point) {
    return MakeDoubles({point.x, point.y, point.z});
}

ComVariant MakeDoubles(const std::vector<double>& values) {
    ArrayBuilder array(VT_R8, values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Copied to a local because Put takes a non-const pointer.
        double element = values[i];
        array.Put(static_cast<LONG>(i), &element);
    }
    return array.Finish(VT_R8);
}

// int16 maps to VT_I2, int32 to VT_I4, double to VT_R8, text to BSTR and a point to a double
// array; any other alternative becomes VT_EMPTY.
ComVariant MakeVariant(const cad::Variant& value) {
    if (const auto* small = std::get_if<std::int16_t>(&value)) {
        ComVariant v;
        v.get()->vt = VT_I2;
        v.get()->iVal = *small;
        return v;
    }
    if (const auto* integer = std::get_if<std::int32_t>(&value)) {
        return MakeInt(*integer);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return MakeDouble(*real);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return MakeText(*text);
    }
    if (const auto* point = std::get_if<cad::Point3>(&value)) {
        return MakePoint(*point);
    }
    return ComVariant();
}

// Empty data becomes two omitted markers; otherwise codes and values pair up one to one, e.g.
// codes {0, 8} with values {"LINE", "0"} give an I2 array and a VARIANT array, both with bounds
// 0..1.
std::pair<ComVariant, ComVariant> MakeGroupData(const cad::GroupData& data) {
    if (data.empty()) {
        return {MakeOmitted(), MakeOmitted()};
    }
    if (data.codes.size() != data.values.size()) {
        throw cad::AutomationError("group codes and values differ in number");
    }
    ArrayBuilder codes(VT_I2, data.codes.size());
    ArrayBuilder values(VT_VARIANT, data.values.size());
    for (std::size_t i = 0; i < data.codes.size(); ++i) {
        SHORT code = data.codes[i];
        codes.Put(static_cast<LONG>(i), &code);
        ComVariant value = MakeVariant(data.values[i]);
        values.Put(static_cast<LONG>(i), value.get());  // copied into the array
    }
    return {codes.Finish(VT_I2), values.Finish(VT_VARIANT)};
}

// Each element is a VARIANT holding VT_DISPATCH with its own reference; a null pointer gives
// VT_DISPATCH holding null.
ComVariant MakeDispatchArray(const std::vector<ComPtr<IDispatch>>& objects) {
    ArrayBuilder array(VT_VARIANT, objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        ComVariant element = MakeDispatch(objects[i].get());
        array.Put(static_cast<LONG>(i), element.get());
    }
    return array.Finish(VT_VARIANT);
}

// Follows one level of VT_BYREF|VT_VARIANT, the form in which script callers pass by reference; a
// null pointer or any other byref form comes back as is.
const VARIANT& Deref(const VARIANT& value) {
    if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal != nullptr) {
        return *value.pvarVal;
    }
    return value;
}

// BSTR forms are read directly; anything else goes through VariantChangeType, so a number can also
// be read as its text.
std::string ReadText(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    if (v.vt == VT_BSTR) {
        return FromBstr(v.bstrVal);
    }
    if (v.vt == (VT_BYREF | VT_BSTR) && v.pbstrVal != nullptr) {
        return FromBstr(*v.pbstrVal);
    }
    ComVariant text;
    if (FAILED(VariantChangeType(text.get(), const_cast<VARIANT*>(&v), 0, VT_BSTR))) {
        Mismatch("text");
    }
    return FromBstr(text.get()->bstrVal);
}

// Any form that converts is accepted, including digit text and doubles, which the conversion
// rounds; values outside 64 bits fail the conversion and throw as a mismatch.
std::int64_t ReadInt64(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    ComVariant number;
    if (FAILED(VariantChangeType(number.get(), const_cast<VARIANT*>(&v), 0, VT_I8))) {
        Mismatch("an integer");
    }
    return number.get()->llVal;
}

// Reads 64 bits first, so 3000000000 is reported as overflow instead of wrapping to a negative
// number.
std::int32_t ReadInt(const VARIANT& value) {
    const std::int64_t wide = ReadInt64(value);
    if (wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max()) {
        throw cad::AutomationError("overflow: the value does not fit a 32-bit integer");
    }
    return static_cast<std::int32_t>(wide);
}

double ReadDouble(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    // The common case returns without a conversion.
    if (v.vt == VT_R8) {
        return v.dblVal;
    }
    ComVariant number;
    if (FAILED(VariantChangeType(number.get(), const_cast<VARIANT*>(&v), 0, VT_R8))) {
        Mismatch("a number");
    }
    return number.get()->dblVal;
}

bool ReadBool(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    ComVariant flag;
    if (FAILED(VariantChangeType(flag.get(), const_cast<VARIANT*>(&v), 0, VT_BOOL))) {
        Mismatch("a Boolean");
    }
    // Any nonzero boolVal reads as true, not only VARIANT_TRUE.
    return flag.get()->boolVal != VARIANT_FALSE;
}

std::vector<double> ReadDoubles(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    // A point or coordinate list may also arrive as variants holding numbers.
    if (v.vt == (VT_ARRAY | VT_VARIANT)) {
        std::vector<double> out;
        for (const cad::Variant& element : ReadVariants(v)) {
            out.push_back(cad::VariantToDouble(element));
        }
        return out;
    }
    // Otherwise only a VT_R8 array is accepted.
    return Elements<double>(v, VT_R8, "an array of numbers");
}

// Two coordinates make a 2D point with z of 0, e.g. {1, 2} gives (1, 2, 0); any other count
// throws.
cad::Point3 ReadPoint(const VARIANT& value) {
    const std::vector<double> xyz = ReadDoubles(value);
    if (xyz.size() != 3 && xyz.size() != 2) {
        Mismatch("a point");
    }
    return {xyz[0], xyz[1], xyz.size() == 3 ? xyz[2] : 0.0};
}

std::vector<std::int16_t> ReadGroupCodes(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    if (v.vt == (VT_ARRAY | VT_VARIANT)) {
        std::vector<std::int16_t> out;
        for (const cad::Variant& element : ReadVariants(v)) {
            // Each code is narrowed to 16 bits, the width of group codes.
            out.push_back(static_cast<std::int16_t>(cad::VariantToInt(element)));
        }
        return out;
    }
    std::vector<SHORT> codes = Elements<SHORT>(v, VT_I2, "an array of group codes");
    return {codes.begin(), codes.end()};
}

// I2, UI1 and booleans (as 0 or 1) become int16, I4 and INT int32, reals double, BSTR text, and
// VT_EMPTY and VT_NULL the empty alternative.
cad::Variant ReadVariant(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    switch (v.vt) {
        case VT_EMPTY:
        case VT_NULL:
            return std::monostate{};
        case VT_I2:
            return static_cast<std::int16_t>(v.iVal);
        case VT_BOOL:
            return static_cast<std::int16_t>(v.boolVal != VARIANT_FALSE ? 1 : 0);
        case VT_UI1:
            return static_cast<std::int16_t>(v.bVal);
        case VT_I4:
        case VT_INT:
            return static_cast<std::int32_t>(v.lVal);
        case VT_I8:
            // A 64-bit value inside the 32-bit range becomes int32; outside it, e.g. 5000000000,
            // it becomes a double, which holds integers exactly up to 2^53.
            if (v.llVal >= std::numeric_limits<std::int32_t>::min() &&
                v.llVal <= std::numeric_limits<std::int32_t>::max()) {
                return static_cast<std::int32_t>(v.llVal);
            }
            return static_cast<double>(v.llVal);
        case VT_R4:
            return static_cast<double>(v.fltVal);
        case VT_R8:
            return v.dblVal;
        case VT_BSTR:
            return FromBstr(v.bstrVal);
        default:
            break;
    }
    // Any array is read as a point, so an array that is not two or three numbers throws.
    if ((v.vt & VT_ARRAY) != 0) {
        return ReadPoint(v);
    }
    Mismatch("a value");
}

// Each element is copied into a ComVariant, which clears the copy once ReadVariant has converted
// it.
std::vector<cad::Variant> ReadVariants(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    if (v.vt != (VT_ARRAY | VT_VARIANT) || v.parray == nullptr || SafeArrayGetDim(v.parray) != 1) {
        Mismatch("an array of values");
    }
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    std::vector<cad::Variant> out;
    for (LONG i = lower; i <= upper; ++i) {
        ComVariant element;
        if (FAILED(SafeArrayGetElement(v.parray, &i, element.get()))) {
            Mismatch("an array of values");
        }
        out.push_back(ReadVariant(*element));
    }
    return out;
}

cad::GroupData ReadGroupData(const VARIANT& codes, const VARIANT& values) {
    cad::GroupData data;
    // Either side omitted gives empty data, the same form MakeGroupData writes for empty data.
    if (IsOmitted(codes) || IsOmitted(values)) {
        return data;
    }
    data.codes = ReadGroupCodes(codes);
    data.values = ReadVariants(values);
    if (data.codes.size() != data.values.size()) {
        throw cad::AutomationError("group codes and values differ in number");
    }
    return data;
}

// The result comes from QueryInterface, so it holds its own reference while the VARIANT keeps its
// own; a null object in any accepted form throws.
ComPtr<IDispatch> ReadDispatch(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    IUnknown* unknown = nullptr;
    if (v.vt == VT_DISPATCH) {
        unknown = v.pdispVal;
    } else if (v.vt == VT_UNKNOWN) {
        unknown = v.punkVal;
    } else if (v.vt == (VT_BYREF | VT_DISPATCH) && v.ppdispVal != nullptr) {
        unknown = *v.ppdispVal;
    }
    if (unknown == nullptr) {
        Mismatch("an object");
    }
    ComPtr<IDispatch> object;
    if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object.put())))) {
        Mismatch("an automation object");
    }
    return object;
}

std::vector<ComPtr<IDispatch>> ReadDispatchArray(const VARIANT& value) {
    const VARIANT& v = Deref(value);
    if (v.vt != (VT_ARRAY | VT_VARIANT) && v.vt != (VT_ARRAY | VT_DISPATCH)) {
        Mismatch("an array of objects");
    }
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    std::vector<ComPtr<IDispatch>> out;
    for (LONG i = lower; i <= upper; ++i) {
        ComVariant element;
        // Elements of a VT_DISPATCH array come out of SafeArrayGetElement with a reference added,
        // hence Adopt; VARIANT elements go through ReadDispatch.
        if (v.vt == (VT_ARRAY | VT_DISPATCH)) {
            IDispatch* raw = nullptr;
            if (FAILED(SafeArrayGetElement(v.parray, &i, &raw))) {
                Mismatch("an array of objects");
            }
            out.push_back(ComPtr<IDispatch>::Adopt(raw));
            continue;
        }
        if (FAILED(SafeArrayGetElement(v.parray, &i, element.get()))) {
            Mismatch("an array of objects");
        }
        out.push_back(ReadDispatch(*element));
    }
    return out;
}

}  // namespace win32
