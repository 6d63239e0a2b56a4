#include "calibration/FixBits.h"

#include <QVariant>

#include "base/VbNumber.h"
#include "calibration/UnitRegisters.h"

namespace FixBits {

std::optional<int16_t> Read() {
  // Past the register pool: the word is changed bit by bit, right after
  // writes, and a request bit is cleared by the unit itself.
  const std::optional<double> value = ToDouble(Calibration::Unit().GetValue(kRegister, true));
  if (!value) return std::nullopt;
  return ToInt16(*value);
}

bool Write(int16_t bits) { return Calibration::Unit().SetValue(kRegister, QVariant::fromValue<int32_t>(bits)); }

std::optional<int16_t> Change(int16_t bit, bool set) {
  const std::optional<int16_t> bits = Read();
  if (!bits) return std::nullopt;
  const auto changed = static_cast<int16_t>(set ? (*bits | bit) : (*bits & ~bit));
  Write(changed);
  return changed;
}

}  // namespace FixBits
