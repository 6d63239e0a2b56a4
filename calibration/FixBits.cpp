#include "calibration/FixBits.h"

#include <QVariant>

#include "base/VbNumber.h"
#include "calibration/UnitRegisters.h"

namespace FixBits {

std::optional<int16_t> Read() {
  const std::optional<double> value = ToDouble(Calibration::Unit().GetValue(kRegister));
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
