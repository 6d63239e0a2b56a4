/*
 * Decides what the live view shows for each analogue output: how many outputs there are, which
 * register each reads, and where its needle stands. ReadLiveOutput picks the register, reads it
 * and scatters the value in simulation, then passes it to LivePercent for the needle and formats
 * it for the label.
 */
#include "configuration/LiveOutputs.h"

#include <cmath>

#include "base/Conversions.h"
#include "base/Globals.h"
#include "base/VbNumber.h"
#include "configuration/AnalogueOutputSetup.h"
#include "device/CDatabase.h"

namespace {

constexpr int16_t kSecondOutputRegister = 11;
constexpr int16_t kLiveTemperatureRegister = 259;
constexpr int16_t kLiveValueFormat = 4;

}  // namespace

int16_t LiveOutputCount(bool dynamicWindow) {
  // The dynamic window offers a second output only when the unit supports register 11.
  if (dynamicWindow) return gDatabase().IsSupportedRegister(kSecondOutputRegister) ? 2 : 1;
  return static_cast<int16_t>(AnalogueOutputCount());
}

int16_t LivePercent(double value, double lo, double hi) {
  if (lo == hi) return -1;
  // Example: value 12 on 4 to 20 gives 8 / 16 * 100 = 50. Value 2 gives -12.5, which rounds to -12
  // and is then reported as -1.
  const double percent = RoundHalfEven((value - lo) / (hi - lo) * 100);
  if (std::isnan(percent) || percent < -1) return -1;
  if (percent > 101) return 101;
  return static_cast<int16_t>(percent);
}

LiveOutputShown ReadLiveOutput(int16_t code, float lo, float hi, bool dynamicWindow, int k,
                               const std::function<double()>& random) {
  if (const std::optional<int16_t> fixed = FixedCurrentPercent(code)) return {*fixed, QString()};
  if (code <= 0) return {0, QString()};
  const int16_t reg = dynamicWindow && k == 1 ? kLiveTemperatureRegister : code;
  QVariant value = gDatabase().GetValue(reg);
  if (gSimulationMode)
    if (const std::optional<double> v = ToDouble(value)) value = *v * ((99 + 3 * random()) / 100);
  const std::optional<double> number = ToDouble(value);
  if (!number) return {LiveOutputShown::kNoValue, QString()};
  // The label formats the value as read, including the scatter in simulation.
  return {LivePercent(*number, lo, hi), FormatNumberByCode(value, kLiveValueFormat)};
}
