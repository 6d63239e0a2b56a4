#pragma once
// The 32-bit register image of a value held by a hexadecimal or bit-mask
// register: a bit pattern may be given signed (-1) or unsigned (4294967295).
#include <QVariant>
#include <cstdint>
#include <optional>

#include "base/VbNumber.h"

inline std::optional<uint32_t> BitPatternOf(const QVariant& value) {
  const std::optional<double> number = ToDouble(value);
  if (!number) return std::nullopt;
  const double rounded = RoundHalfEven(*number);
  if (rounded >= 2147483648.0 && rounded <= 4294967295.0) return static_cast<uint32_t>(rounded);
  const std::optional<int32_t> signedValue = ToInt32(*number);
  if (!signedValue) return std::nullopt;
  return static_cast<uint32_t>(*signedValue);
}
