#include "platform/com/Variant.h"

#include <cmath>
#include <limits>

namespace com {

Variant Variant::Null() {
  Variant v;
  v.type_ = VarType::Null;
  return v;
}

Variant Variant::Bytes(uint8_t* data, int32_t size) {
  Variant v;
  v.type_ = VarType::Bytes;
  // A null data pointer gives size 0 whatever size says, and a negative size becomes 0, so
  // Bytes(nullptr, 5) has size 0.
  v.value_ = ByteArrayRef{data, data ? std::max<int32_t>(size, 0) : 0};
  return v;
}

Variant Variant::Bytes(std::vector<uint8_t>& storage) {
  // The size field is 32-bit, so longer storage is described only up to INT32_MAX bytes.
  return Bytes(storage.data(), static_cast<int32_t>(std::min<size_t>(storage.size(), INT32_MAX)));
}

Variant Variant::ByRef(int16_t* p) {
  Variant v;
  v.type_ = p ? VarType::I2Ref : VarType::Empty;
  if (p) v.value_ = p;
  return v;
}

Variant Variant::ByRef(int32_t* p) {
  Variant v;
  v.type_ = p ? VarType::I4Ref : VarType::Empty;
  if (p) v.value_ = p;
  return v;
}

const ByteArrayRef* Variant::BytesRef() const { return std::get_if<ByteArrayRef>(&value_); }

HRESULT Variant::ToDouble(double* out) const {
  switch (type_) {
    case VarType::Empty: *out = 0; return S_OK;
    // True converts to -1, so ToI4 of true gives -1.
    case VarType::Bool: *out = std::get<bool>(value_) ? -1 : 0; return S_OK;
    case VarType::I2: *out = std::get<int16_t>(value_); return S_OK;
    case VarType::I4: *out = std::get<int32_t>(value_); return S_OK;
    case VarType::R4: *out = std::get<float>(value_); return S_OK;
    case VarType::R8: *out = std::get<double>(value_); return S_OK;
    case VarType::I2Ref: *out = *std::get<int16_t*>(value_); return S_OK;
    case VarType::I4Ref: *out = *std::get<int32_t*>(value_); return S_OK;
    case VarType::Str: {
      bool ok = false;
      // Surrounding spaces are ignored, so " 2.5 " gives 2.5; text that is not a number gives
      // DISP_E_TYPEMISMATCH.
      double d = std::get<QString>(value_).trimmed().toDouble(&ok);
      if (!ok) return DISP_E_TYPEMISMATCH;
      *out = d;
      return S_OK;
    }
    case VarType::Null:
    case VarType::Bytes: return DISP_E_TYPEMISMATCH;
  }
  return DISP_E_TYPEMISMATCH;
}

namespace {
// Automation rounds half to even when a fraction meets an integer type.
template <typename T>
HRESULT toInteger(const Variant& v, T* out) {
  double d = 0;
  HRESULT hr = v.ToDouble(&d);
  if (Failed(hr)) return hr;
  // Infinity and NaN are rejected here, before rounding and the range check.
  if (!std::isfinite(d)) return DISP_E_OVERFLOW;
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
  d = std::nearbyint(d);  // default rounding mode: to nearest, ties to even
  // The rounded value is checked, so for int16_t 32767.4 gives 32767 while 32767.5 rounds to 32768
  // and overflows.
  if (d < static_cast<double>(std::numeric_limits<T>::min()) || d > static_cast<double>(std::numeric_limits<T>::max()))
    return DISP_E_OVERFLOW;
  *out = static_cast<T>(d);
  return S_OK;
}
}  // namespace

HRESULT Variant::ToI2(int16_t* out) const { return toInteger(*this, out); }
HRESULT Variant::ToI4(int32_t* out) const { return toInteger(*this, out); }

HRESULT Variant::ToUI4(uint32_t* out) const {
  int64_t wide = 0;
  // Going through int64_t keeps negatives: -1 passes the range check and is stored as 0xFFFFFFFF,
  // and 4294967295 is accepted as well.
  HRESULT hr = toInteger(*this, &wide);
  if (Failed(hr)) return hr;
  if (wide < INT32_MIN || wide > UINT32_MAX) return DISP_E_OVERFLOW;
  *out = static_cast<uint32_t>(wide);
  return S_OK;
}

HRESULT Variant::ToBool(bool* out) const {
  if (type_ == VarType::Bool) {
    *out = std::get<bool>(value_);
    return S_OK;
  }
  if (type_ == VarType::Str) {
    const QString t = std::get<QString>(value_).trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0) return *out = true, S_OK;
    if (t.compare("False", Qt::CaseInsensitive) == 0) return *out = false, S_OK;
  }
  double d = 0;
  HRESULT hr = ToDouble(&d);
  if (Failed(hr)) return hr;
  *out = d != 0;
  return S_OK;
}

HRESULT Variant::ToText(QString* out) const {
  switch (type_) {
    case VarType::Empty: *out = QString(); return S_OK;
    case VarType::Str: *out = std::get<QString>(value_); return S_OK;
    case VarType::Bool: *out = std::get<bool>(value_) ? "True" : "False"; return S_OK;
    case VarType::R4: *out = QString::number(std::get<float>(value_)); return S_OK;
    case VarType::R8: *out = QString::number(std::get<double>(value_)); return S_OK;
    case VarType::I2:
    case VarType::I4:
    case VarType::I2Ref:
    // By-reference integers print the current value of the caller's variable.
    case VarType::I4Ref: *out = QString::number(AsI4()); return S_OK;
    case VarType::Null:
    case VarType::Bytes: return DISP_E_TYPEMISMATCH;
  }
  return DISP_E_TYPEMISMATCH;
}

bool Variant::AsBool(bool fallback) const {
  bool v = fallback;
  return Succeeded(ToBool(&v)) ? v : fallback;
}
int16_t Variant::AsI2(int16_t fallback) const {
  int16_t v = fallback;
  return Succeeded(ToI2(&v)) ? v : fallback;
}
int32_t Variant::AsI4(int32_t fallback) const {
  int32_t v = fallback;
  return Succeeded(ToI4(&v)) ? v : fallback;
}
double Variant::AsDouble(double fallback) const {
  double v = fallback;
  return Succeeded(ToDouble(&v)) ? v : fallback;
}
QString Variant::AsText(const QString& fallback) const {
  QString v;
  return Succeeded(ToText(&v)) ? v : fallback;
}

bool Variant::operator==(const Variant& other) const {
  // By-reference and byte-array variants compare pointers and sizes, not the data, so two byte
  // arrays with equal contents in different storage are unequal.
  return type_ == other.type_ && value_ == other.value_;
}

}  // namespace com
