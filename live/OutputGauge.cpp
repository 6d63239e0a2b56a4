/*
 * Maps an analogue output's live value to its gauge position; fixed-current outputs are answered
 * before the value is looked at.
 */
#include "live/OutputGauge.h"

#include <algorithm>
#include <cmath>

#include "base/VbNumber.h"
#include "configuration/AnalogueOutputSetup.h"

namespace {
constexpr int16_t kBelow = -1;
constexpr int16_t kAbove = 101;
constexpr double kFullScale = 100;
}  // namespace

bool OutputGaugeUnread(int16_t reg, const QVariant& value) {
  return reg > 0 && !FixedCurrentPercent(reg) && !ToDouble(value);
}

int16_t OutputGaugePercent(int16_t reg, const QVariant& value, float at4mA, float at20mA) {
  if (const std::optional<int16_t> fixed = FixedCurrentPercent(reg)) return *fixed;
  if (at20mA == at4mA || value.isNull()) return kBelow;
  const std::optional<double> v = ToDouble(value);
  if (!v || !std::isfinite(*v)) return kBelow;
  // Example: 4 mA at 0, 20 mA at 200 and a value of 50 give 25. nearbyint follows the current
  // rounding mode, which by default rounds halves to even.
  const double share = std::nearbyint((*v - at4mA) * kFullScale / (static_cast<double>(at20mA) - at4mA));
  if (!std::isfinite(share)) return kBelow;
  return static_cast<int16_t>(std::clamp<double>(share, kBelow, kAbove));
}
