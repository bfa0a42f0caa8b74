// Values across the automation boundary: text as BSTR, VARIANT and SAFEARRAY forms of points,
// flat coordinate arrays, group codes, extended data values and object ids, and the marker for
// an omitted optional argument. Shared by the COM client and any server of the same objects.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/automation.h"

namespace win32 {

// A reference-counted interface pointer.
template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    // Takes over a reference the caller owns.
    static ComPtr Adopt(T* raw) {
        ComPtr p;
        p.raw_ = raw;
        return p;
    }
    ComPtr(const ComPtr& other) : raw_(other.raw_) {
        if (raw_ != nullptr) {
            raw_->AddRef();
        }
    }
    ComPtr(ComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(raw_, other.raw_);
        return *this;
    }
    ~ComPtr() {
        if (raw_ != nullptr) {
            raw_->Release();
        }
    }
    T* get() const { return raw_; }
    T* operator->() const { return raw_; }
    explicit operator bool() const { return raw_ != nullptr; }
    // For out-parameters: releases what is held first.
    T** put() {
        *this = ComPtr();
        return &raw_;
    }

  private:
    T* raw_ = nullptr;
};

// An owned VARIANT, cleared on every way out.
class ComVariant {
  public:
    ComVariant() { VariantInit(&v_); }
    ComVariant(const ComVariant& other) : ComVariant() {
        VariantCopy(&v_, const_cast<VARIANT*>(&other.v_));
    }
    ComVariant(ComVariant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
    ComVariant& operator=(ComVariant other) noexcept {
        std::swap(v_, other.v_);
        return *this;
    }
    ~ComVariant() { VariantClear(&v_); }
    VARIANT* get() { return &v_; }
    const VARIANT* get() const { return &v_; }
    VARIANT& operator*() { return v_; }
    const VARIANT& operator*() const { return v_; }
    // Hands the value over to a receiver that clears it.
    VARIANT Release() {
        VARIANT out = v_;
        VariantInit(&v_);
        return out;
    }

  private:
    VARIANT v_;
};

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
std::string FromBstr(BSTR text);

ComVariant MakeText(std::string_view utf8);
ComVariant MakeInt(std::int32_t value);
ComVariant MakeDouble(double value);
ComVariant MakeBool(bool value);
ComVariant MakeObjectId(cad::ObjectId id);   // VT_I8
ComVariant MakeDispatch(IDispatch* object);  // adds a reference
// The marker for an optional argument left out: VT_ERROR with DISP_E_PARAMNOTFOUND.
ComVariant MakeOmitted();
bool IsOmitted(const VARIANT& value);

// Three doubles, bounds 0..2.
ComVariant MakePoint(const cad::Point3& point);
// Flat doubles, bounds 0..n-1.
ComVariant MakeDoubles(const std::vector<double>& values);
// Group codes as 16-bit integers and values as variants, both bounds 0..n-1; omitted markers for
// empty data, as a filter left out.
std::pair<ComVariant, ComVariant> MakeGroupData(const cad::GroupData& data);
ComVariant MakeVariant(const cad::Variant& value);
// VT_ARRAY | VT_VARIANT of dispatch objects.
ComVariant MakeDispatchArray(const std::vector<ComPtr<IDispatch>>& objects);

// Readers throw cad::AutomationError when the value is not of the form asked for. A VT_BYREF
// VARIANT is read through.
const VARIANT& Deref(const VARIANT& value);
std::string ReadText(const VARIANT& value);
std::int32_t ReadInt(const VARIANT& value);
std::int64_t ReadInt64(const VARIANT& value);
double ReadDouble(const VARIANT& value);
bool ReadBool(const VARIANT& value);
cad::Point3 ReadPoint(const VARIANT& value);
std::vector<double> ReadDoubles(const VARIANT& value);
std::vector<std::int16_t> ReadGroupCodes(const VARIANT& value);
cad::Variant ReadVariant(const VARIANT& value);
std::vector<cad::Variant> ReadVariants(const VARIANT& value);
cad::GroupData ReadGroupData(const VARIANT& codes, const VARIANT& values);
ComPtr<IDispatch> ReadDispatch(const VARIANT& value);
std::vector<ComPtr<IDispatch>> ReadDispatchArray(const VARIANT& value);

}  // namespace win32
