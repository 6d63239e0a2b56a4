#pragma once
// The value that travels through late-bound calls: arguments, results and
// event parameters.
#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/com/ComTypes.h"

namespace com {

enum class VarType { Empty, Null, Bool, I2, I4, R4, R8, Str, Bytes, I2Ref, I4Ref };

// A one-dimensional array of unsigned bytes (lower bound 0) that belongs to
// whoever passed it. A callee reads from it or writes into it in place, never
// past `size`, and keeps no reference after the call.
struct ByteArrayRef {
  uint8_t* data = nullptr;
  int32_t size = 0;
  bool operator==(const ByteArrayRef&) const = default;
};

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(bool v) : type_(VarType::Bool), value_(v) {}
  Variant(int16_t v) : type_(VarType::I2), value_(v) {}
  Variant(int32_t v) : type_(VarType::I4), value_(v) {}
  Variant(float v) : type_(VarType::R4), value_(v) {}
  Variant(double v) : type_(VarType::R8), value_(v) {}
  Variant(QString v) : type_(VarType::Str), value_(std::move(v)) {}
  Variant(const char* v) : Variant(QString::fromLatin1(v)) {}

  static Variant Null();
  // The caller's own byte storage, passed by reference.
  static Variant Bytes(uint8_t* data, int32_t size);
  static Variant Bytes(std::vector<uint8_t>& storage);
  // By-reference integers: the callee reads (and may write) the caller's variable.
  static Variant ByRef(int16_t* v);
  static Variant ByRef(int32_t* v);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsBytes() const { return type_ == VarType::Bytes; }

  // The byte array; null when the variant holds anything else.
  const ByteArrayRef* BytesRef() const;

  // Conversions in the manner of automation's type coercion: numbers convert
  // among each other with rounding half to even, text is parsed, Empty is 0 or
  // "", by-reference integers give their current value. A value out of range
  // gives DISP_E_OVERFLOW, anything else unconvertible DISP_E_TYPEMISMATCH.
  HRESULT ToBool(bool* out) const;
  HRESULT ToI2(int16_t* out) const;
  HRESULT ToI4(int32_t* out) const;
  HRESULT ToUI4(uint32_t* out) const;  // 32-bit pattern: negative values wrap
  HRESULT ToDouble(double* out) const;
  HRESULT ToText(QString* out) const;

  // Convenience forms: the converted value, or `fallback` when conversion fails.
  bool AsBool(bool fallback = false) const;
  int16_t AsI2(int16_t fallback = 0) const;
  int32_t AsI4(int32_t fallback = 0) const;
  double AsDouble(double fallback = 0) const;
  QString AsText(const QString& fallback = {}) const;

  bool operator==(const Variant& other) const;

 private:
  VarType type_ = VarType::Empty;
  std::variant<std::monostate, bool, int16_t, int32_t, float, double, QString, ByteArrayRef, int16_t*, int32_t*>
      value_;
};

}  // namespace com
